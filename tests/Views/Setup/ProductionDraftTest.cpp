/*
 * Checks ProductionDraft with Qt Test's data-driven slots: each *_data slot builds a table, and
 * the slot of the same name fetches one row, drives a new draft and compares what it reports. The
 * helpers in the anonymous namespace build notebooks, sources and personas with only the fields
 * these tests set. run() replays a script of format, variant and toggle steps, so choice sequences
 * read as table rows. The checks cover the blocking reason and its precedence, voice ranges and
 * role labels, how the choice reacts to toggles and cuts, the duration knob's mapping and clamps,
 * and the encoded request.
 */
#include "Views/Setup/ProductionDraft.h"

#include "Models/Contracts/ContractCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

// The permission rows vary only externalProcessing; id and title stay fixed.
Notebook notebook(bool allowed)
{
    Notebook made;
    made.id = u"nb-1"_s;
    made.title = u"Caderno"_s;
    made.externalProcessing = allowed;
    return made;
}

// The id is "s-" plus the status's integer value, so two sources with the same status share an id;
// the blocker rows vary only the status.
Source source(SourceStatus status)
{
    Source made;
    made.id = u"s-"_s + QString::number(int(status));
    made.status = status;
    return made;
}

// Name copies the id, so a persona differs from another only by its id.
Voice persona(const QString& id)
{
    Voice made;
    made.id = id;
    made.name = id;
    return made;
}

// Runs steps on a draft: "format:<id>", "variant:<id>" or "toggle:<voice>".
void run(ProductionDraft& draft, const QStringList& steps)
{
    for (const QString& step : steps) {
        // section(u':', 1) keeps everything after the first colon, so a value with colons stays
        // whole; a step without a colon gets an empty value.
        const QString what = step.section(u':', 0, 0), value = step.section(u':', 1);
        // An unknown action reaches QFAIL, which records the failure and returns from run, so the
        // remaining steps are skipped.
        if (what == u"format")
            draft.setFormat(*FormatKind::fromRawValue(value));
        else if (what == u"variant")
            draft.setVariant(*ContractCoding::fromWireName<PodcastVariant>(value));
        else if (what == u"toggle")
            draft.toggle(value);
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

} // namespace

// Registers std::optional<QString> as a metatype so it can be an addColumn and QFETCH column type.
Q_DECLARE_METATYPE(std::optional<QString>)

// The production form's rules: its first blocking reason, the voice range
// and roles, the choice of voices as it is toggled and cut, the duration
// knob, and the request it sends.
class ProductionDraftTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The reason under the button, the range beside "Vozes" and the button's
    // title, per format, variant and number of voices chosen.
    void blockerAndRange_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("voices");
        QTest::addColumn<QString>("range");
        QTest::addColumn<std::optional<QString>>("blocker");
        QTest::addColumn<QString>("title");
        // none means the button is not blocked. plural builds the multi-voice message from the
        // range text, so each row's range and message must agree.
        const std::optional<QString> none;
        const auto plural = [](const QString& range) {
            return std::optional(u"Escolha "_s + range + u" vozes, na ordem dos papéis."_s);
        };
        // Formats with a range of "1" expect this fixed message instead of one built from the
        // range.
        const std::optional<QString> single = u"Escolha a voz."_s;
        // Range "2" means exactly two, so conversa blocks with zero or one voice and clears at
        // two.
        QTest::newRow("conversa, none") << u"podcast"_s << u"conversa"_s << 0 << u"2"_s << plural(u"2"_s)
                                        << u"Produzir podcast"_s;
        QTest::newRow("conversa, one") << u"podcast"_s << u"conversa"_s << 1 << u"2"_s << plural(u"2"_s)
                                       << u"Produzir podcast"_s;
        QTest::newRow("conversa, two") << u"podcast"_s << u"conversa"_s << 2 << u"2"_s << none << u"Produzir podcast"_s;
        QTest::newRow("entrevista, one") << u"podcast"_s << u"entrevista"_s << 1 << u"2"_s << plural(u"2"_s)
                                         << u"Produzir podcast"_s;
        // Debate accepts 2 to 4 voices, so one voice blocks and four clears.
        QTest::newRow("debate, one") << u"podcast"_s << u"debate"_s << 1 << u"2 a 4"_s << plural(u"2 a 4"_s)
                                     << u"Produzir podcast"_s;
        QTest::newRow("debate, four") << u"podcast"_s << u"debate"_s << 4 << u"2 a 4"_s << none
                                      << u"Produzir podcast"_s;
        // Mesa redonda needs at least three, so two voices still block.
        QTest::newRow("mesa redonda, two")
            << u"podcast"_s << u"mesa_redonda"_s << 2 << u"3 a 4"_s << plural(u"3 a 4"_s) << u"Produzir podcast"_s;
        QTest::newRow("mesa redonda, three")
            << u"podcast"_s << u"mesa_redonda"_s << 3 << u"3 a 4"_s << none << u"Produzir podcast"_s;
        // Outside podcast the range here follows the format. For example, sermão with variant
        // debate still shows "1".
        QTest::newRow("aula, none") << u"aula"_s << u"conversa"_s << 0 << u"1 a 2"_s << plural(u"1 a 2"_s)
                                    << u"Produzir aula"_s;
        QTest::newRow("aula, one") << u"aula"_s << u"conversa"_s << 1 << u"1 a 2"_s << none << u"Produzir aula"_s;
        QTest::newRow("monólogo, none") << u"monologo"_s << u"conversa"_s << 0 << u"1"_s << single
                                        << u"Produzir monólogo"_s;
        QTest::newRow("sermão, one") << u"sermao"_s << u"debate"_s << 1 << u"1"_s << none << u"Produzir sermão"_s;
        QTest::newRow("reflexão, none") << u"reflexao"_s << u"conversa"_s << 0 << u"1"_s << single
                                        << u"Produzir reflexão"_s;
        // Radedavu's range is "0", so it needs no voice and has no blocker with none chosen.
        QTest::newRow("radedavu") << u"radedavu"_s << u"conversa"_s << 0 << u"0"_s << none << u"Produzir radedavu"_s;
    }
    void blockerAndRange()
    {
        QFETCH(QString, format);
        QFETCH(QString, variant);
        QFETCH(int, voices);
        QFETCH(QString, range);
        QFETCH(std::optional<QString>, blocker);
        QFETCH(QString, title);
        // The variant is set before any toggle because the caps depend on it. Under the default
        // conversa, the third and fourth toggles of "debate, four" would be refused and the size
        // check would fail.
        ProductionDraft draft(*FormatKind::fromRawValue(format));
        draft.setVariant(*ContractCoding::fromWireName<PodcastVariant>(variant));
        // Ids run v-1 to v-voices. The size check proves every toggle was taken, so each row stays
        // within its format's maximum.
        for (int i = 1; i <= voices; ++i)
            draft.toggle(u"v-"_s + QString::number(i));
        QCOMPARE(draft.chosen().size(), voices);
        QCOMPARE(draft.rangeText(), range);
        QCOMPARE(draft.produceTitle(), title);
        // Permission is granted and one of the two sources is ready, so only the voice rule can
        // produce a blocker.
        const QList<Source> ready { source(SourceStatus::processing), source(SourceStatus::ready) };
        QCOMPARE(draft.blocker(notebook(true), ready), blocker);
        // With the connection up, canProduce is true exactly when blocker is empty.
        QCOMPARE(draft.canProduce(notebook(true), ready, true), !blocker);
        // A connection that is down blocks without a reason.
        QVERIFY(!draft.canProduce(notebook(true), ready, false));
    }

    // The permission comes first, then a ready source, whatever the voices.
    void permissionAndSourcesComeFirst_data()
    {
        // Precedence rows: without permission the permission message wins even when no source
        // exists. With permission, a list with no ready source (empty, or processing and failed)
        // gives the source message.
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QList<SourceStatus>>("sources");
        QTest::addColumn<std::optional<QString>>("blocker");
        const std::optional<QString> permission = u"Permita o processamento externo do caderno para produzir."_s;
        const std::optional<QString> noSource = u"Adicione uma fonte ao caderno."_s;
        QTest::newRow("forbidden, ready") << false << QList { SourceStatus::ready } << permission;
        QTest::newRow("forbidden, none") << false << QList<SourceStatus> {} << permission;
        QTest::newRow("no sources") << true << QList<SourceStatus> {} << noSource;
        QTest::newRow("processing and failed")
            << true << QList { SourceStatus::processing, SourceStatus::failed } << noSource;
        QTest::newRow("one ready") << true << QList { SourceStatus::failed, SourceStatus::ready }
                                   << std::optional<QString>();
    }
    void permissionAndSourcesComeFirst()
    {
        QFETCH(bool, allowed);
        QFETCH(QList<SourceStatus>, sources);
        QFETCH(std::optional<QString>, blocker);
        QList<Source> listed;
        for (const SourceStatus status : sources)
            listed << source(status);
        // Palestra with one voice and radedavu with any count have no voice blocker, as the "one
        // ready" row's empty result shows. So only permission and sources decide, for both
        // formats.
        for (const QString& format : { u"palestra"_s, u"radedavu"_s }) {
            ProductionDraft draft(*FormatKind::fromRawValue(format));
            draft.toggle(u"v-1"_s);
            QCOMPARE(draft.blocker(notebook(allowed), listed), blocker);
        }
    }

    // The choice as voices are toggled and the format or variant changes:
    // the ids in role order and the roles they speak.
    void choiceSequences_data()
    {
        // Roles can be longer than chosen, because labels follow the variant's minimum, as in the
        // mesa redonda row.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("variant");
        // The default variant conversa holds two voices, so the third toggle is refused, not
        // swapped in.
        QTest::newRow("conversa takes two")
            << QStringList { u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s } << QStringList { u"a"_s, u"b"_s }
            << QStringList { u"anfitrião"_s, u"coapresentador"_s } << u"conversa"_s;
        QTest::newRow("debate two") << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s }
                                    << QStringList { u"a"_s, u"b"_s } << QStringList { u"tese A"_s, u"tese B"_s }
                                    << u"debate"_s;
        // Labels depend on the count. Two debaters are tese A and tese B; a third adds moderador
        // in front, and the earlier voices take the next roles in order.
        QTest::newRow("debate relabels with a third")
            << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s }
            << QStringList { u"a"_s, u"b"_s, u"c"_s } << QStringList { u"moderador"_s, u"tese A"_s, u"tese B"_s }
            << u"debate"_s;
        // Toggling a again removes it. b and c move to positions 0 and 1, and the labels fall back
        // to the two-voice set.
        QTest::newRow("debate removal moves the rest up")
            << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s, u"toggle:a"_s }
            << QStringList { u"b"_s, u"c"_s } << QStringList { u"tese A"_s, u"tese B"_s } << u"debate"_s;
        // Debate stops at four, so e is refused and the first four stay.
        QTest::newRow("debate 4, fifth refused")
            << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s, u"toggle:d"_s,
                   u"toggle:e"_s }
            << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s }
            << QStringList { u"moderador"_s, u"tese A"_s, u"tese B"_s, u"tese C"_s } << u"debate"_s;
        // Switching to conversa cuts the choice to its first two voices.
        QTest::newRow("debate 4 then conversa")
            << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s, u"toggle:d"_s,
                   u"variant:conversa"_s }
            << QStringList { u"a"_s, u"b"_s } << QStringList { u"anfitrião"_s, u"coapresentador"_s } << u"conversa"_s;
        // Radedavu empties the choice and has no roles, while the variant stays conversa.
        QTest::newRow("debate 4, conversa, radedavu") << QStringList { u"variant:debate"_s, u"toggle:a"_s,
            u"toggle:b"_s, u"toggle:c"_s, u"toggle:d"_s, u"variant:conversa"_s, u"format:radedavu"_s }
                                                      << QStringList {} << QStringList {} << u"conversa"_s;
        // Returning to podcast does not restore the cleared voices, but conversa's role labels
        // come back.
        QTest::newRow("debate 4, conversa, radedavu, podcast")
            << QStringList { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s, u"toggle:d"_s,
                   u"variant:conversa"_s, u"format:radedavu"_s, u"format:podcast"_s }
            << QStringList {} << QStringList { u"anfitrião"_s, u"coapresentador"_s } << u"conversa"_s;
        // With one voice of the three required, all three minimum labels are still listed.
        QTest::newRow("mesa redonda labels its fewest")
            << QStringList { u"variant:mesa_redonda"_s, u"toggle:a"_s } << QStringList { u"a"_s }
            << QStringList { u"moderador"_s, u"debatedor"_s, u"debatedor"_s } << u"mesa_redonda"_s;
        // In a single-voice format a new toggle replaces the voice instead of being refused.
        QTest::newRow("single voice replaces")
            << QStringList { u"format:palestra"_s, u"toggle:a"_s, u"toggle:b"_s } << QStringList { u"b"_s }
            << QStringList { u"palestrante"_s } << u"conversa"_s;
        // Toggling the same id twice empties the choice, yet the format's one role label remains.
        QTest::newRow("single voice emptied") << QStringList { u"format:sermao"_s, u"toggle:a"_s, u"toggle:a"_s }
                                              << QStringList {} << QStringList { u"pregador"_s } << u"conversa"_s;
        // Moving from two voices to a single-voice format keeps only the first.
        QTest::newRow("podcast to a single voice keeps the first")
            << QStringList { u"toggle:a"_s, u"toggle:b"_s, u"format:discurso"_s } << QStringList { u"a"_s }
            << QStringList { u"orador"_s } << u"conversa"_s;
        QTest::newRow("aula full") << QStringList { u"format:aula"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s }
                                   << QStringList { u"a"_s, u"b"_s } << QStringList { u"professor"_s, u"aluno"_s }
                                   << u"conversa"_s;
        // Format changes do not reset the variant, so podcast resumes with entrevista's roles.
        QTest::newRow("variant kept through formats")
            << QStringList { u"variant:entrevista"_s, u"format:aula"_s, u"format:podcast"_s, u"toggle:a"_s }
            << QStringList { u"a"_s } << QStringList { u"entrevistador"_s, u"entrevistado"_s } << u"entrevista"_s;
    }
    void choiceSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, roles);
        QFETCH(QString, variant);
        // A default draft is a podcast with variant conversa; rows without format or variant steps
        // rely on this.
        ProductionDraft draft;
        run(draft, steps);
        QCOMPARE(draft.chosen(), chosen);
        QCOMPARE(draft.roleLabels(), roles);
        QCOMPARE(ContractCoding::wireName(draft.variant()), variant);
        // position gives each id's index in the choice, and an id never chosen gives nullopt.
        for (qsizetype i = 0; i < chosen.size(); ++i)
            QCOMPARE(draft.position(chosen[i]), std::optional(int(i)));
        QCOMPARE(draft.position(u"z"_s), std::nullopt);
    }

    // Personas that leave the account leave the choice; those after them
    // move up a place.
    void deletedPersonasLeaveTheChoice()
    {
        ProductionDraft draft;
        run(draft, { u"variant:debate"_s, u"toggle:a"_s, u"toggle:b"_s, u"toggle:c"_s });
        // Returns false when every chosen id is still among the personas, since nothing is cut.
        QVERIFY(!draft.keepOnly({ persona(u"a"_s), persona(u"b"_s), persona(u"c"_s), persona(u"d"_s) }));
        // The personas' order is ignored. The survivors keep their choice order, a then c, and are
        // relabelled as two debaters; true reports the cut.
        QVERIFY(draft.keepOnly({ persona(u"c"_s), persona(u"a"_s) }));
        QCOMPARE(draft.chosen(), QStringList({ u"a"_s, u"c"_s }));
        QCOMPARE(draft.roleLabels(), QStringList({ u"tese A"_s, u"tese B"_s }));
        // An empty persona list removes every voice.
        QVERIFY(draft.keepOnly({}));
        QVERIFY(draft.chosen().isEmpty());
    }

    // The knob's position and the minutes it gives: whole minutes from 3 to
    // 40, halves away from zero, out-of-range positions at the nearer end.
    void durationKnob_data()
    {
        // The rows fit minutes = 3 + round(position × 37) over [0, 1], giving 37 whole-minute
        // steps from 3 to 40.
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("minutes");
        QTest::newRow("start") << 0.0 << 3;
        QTest::newRow("end") << 1.0 << 40;
        QTest::newRow("initial") << ProductionDraft::knobValue(12) << 12;
        // 9.49/37 × 37 = 9.49, so 3 + 9 = 12 minutes.
        QTest::newRow("just under a half") << (9.49 / 37) << 12;
        // The tiny addition keeps the product above 9.5 despite floating-point error, so 3 + 10 =
        // 13.
        QTest::newRow("a half") << (9.5 / 37 + 1e-12) << 13;
        // Positions below 0 and NaN give the lower end, 3; those above 1 give 40.
        QTest::newRow("below") << -0.4 << 3;
        QTest::newRow("above") << 1.7 << 40;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3;
    }
    void durationKnob()
    {
        QFETCH(double, position);
        QFETCH(int, minutes);
        QCOMPARE(ProductionDraft::minutesAt(position), minutes);
        // Back and forth gives the same minutes.
        QCOMPARE(ProductionDraft::minutesAt(ProductionDraft::knobValue(minutes)), minutes);
    }

    void limits()
    {
        // Defaults: 12 minutes and 12 slides. knobValue(12) is (12 − 3)/37 = 9/37, compared
        // exactly.
        ProductionDraft draft;
        QCOMPARE(draft.minutes(), 12);
        QCOMPARE(draft.slideCount(), 12);
        QCOMPARE(ProductionDraft::knobValue(12), 9.0 / 37);
        // Slide counts clamp to 4–40, so 3 becomes 4 and 41 becomes 40. Minutes clamp at 3 from
        // below.
        draft.setSlideCount(3);
        QCOMPARE(draft.slideCount(), 4);
        draft.setSlideCount(41);
        QCOMPARE(draft.slideCount(), 40);
        draft.setMinutes(2);
        QCOMPARE(draft.minutes(), 3);
    }

    // The body the service gets, as JSON text, for a podcast and a deck.
    void request_data()
    {
        // slides is set on every row, but only the deck row's body expects slide_count.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<int>("slides");
        QTest::addColumn<QByteArray>("json");
        // voice_ids follow toggle order, v-2 then v-1, not sorted. Spaces in focus are sent
        // unchanged, a null audience is written as "", and the 20 slides are left out.
        QTest::newRow("podcast") << QStringList { u"variant:debate"_s, u"toggle:v-2"_s, u"toggle:v-1"_s }
                                 << u"  A máquina a vapor "_s << QString() << 20
                                 << QByteArray(R"({"format":"podcast","variant":"debate","voice_ids":["v-2","v-1"],)"
                                               R"("focus":"  A máquina a vapor ","audience":"","minutes":12})");
        // Radedavu sends an empty voice list but still carries the mesa_redonda variant and
        // slide_count.
        QTest::newRow("deck") << QStringList { u"variant:mesa_redonda"_s, u"toggle:v-1"_s, u"format:radedavu"_s }
                              << QString() << u"\tturma do 9º ano"_s << 40
                              << QByteArray(R"({"format":"radedavu","variant":"mesa_redonda","voice_ids":[],)"
                                            R"("focus":"","audience":"\tturma do 9º ano","minutes":12,)"
                                            R"("slide_count":40})");
        // A single-voice format still sends the kept variant, and the 4 slides are not sent.
        QTest::newRow("single voice keeps the variant")
            << QStringList { u"variant:entrevista"_s, u"format:reflexao"_s, u"toggle:v-3"_s } << u"x"_s << u"y"_s << 4
            << QByteArray(R"({"format":"reflexao","variant":"entrevista","voice_ids":["v-3"],)"
                          R"("focus":"x","audience":"y","minutes":12})");
    }
    void request()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, focus);
        QFETCH(QString, audience);
        QFETCH(int, slides);
        QFETCH(QByteArray, json);
        ProductionDraft draft;
        run(draft, steps);
        // focus and audience are plain public fields, not setters.
        draft.focus = focus;
        draft.audience = audience;
        draft.setSlideCount(slides);
        const QByteArray written = ContractCoding::encoder().encode(draft.request());
        // Comparing parsed objects ignores key order and spacing in the encoder's output.
        QCOMPARE(QJsonDocument::fromJson(written).object(), QJsonDocument::fromJson(json).object());
    }
};

// Builds a main with a QCoreApplication and no GUI, which is enough since the draft is tested
// without widgets.
QTEST_GUILESS_MAIN(ProductionDraftTest)
#include "ProductionDraftTest.moc"
