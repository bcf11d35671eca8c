/*
 * Checks the FormatKind catalogue: exactly eight cases in a fixed order, each with its id, label,
 * symbol, availability, single-voice flag and voice range. Ids must round-trip through
 * fromRawValue and fromProduction, and any other text must find nothing. roleLabels is checked per
 * format, podcast variant and voice count, including counts below and above a format's range. The
 * podcast's voice range must follow its variant, while the other formats ignore the variant. Each
 * symbol must also exist as an SVG in the source icons folder.
 */
#include "Desktop/Formats.h"

#include <QFile>
#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

class FormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogue_data()
    {
        // The position this format must hold in allCases().
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("singleVoice");
        // lower and upper form the VoiceRange expected under the conversa variant.
        QTest::addColumn<qint64>("lower");
        QTest::addColumn<qint64>("upper");
        // The podcast needs exactly two voices in a conversation and is not single-voice.
        QTest::newRow("podcast") << 0 << "podcast"
                                 << "Podcast"
                                 << "mic" << false << 2LL << 2LL;
        QTest::newRow("palestra") << 1 << "palestra"
                                  << "Palestra"
                                  << "person.wave.2" << true << 1LL << 1LL;
        QTest::newRow("monologo") << 2 << "monologo"
                                  << "Monólogo"
                                  << "theatermasks" << true << 1LL << 1LL;
        // Aula takes one or two voices, so it is not single-voice.
        QTest::newRow("aula") << 3 << "aula"
                              << "Aula"
                              << "graduationcap" << false << 1LL << 2LL;
        QTest::newRow("reflexao") << 4 << "reflexao"
                                  << "Reflexão"
                                  << "leaf" << true << 1LL << 1LL;
        QTest::newRow("discurso") << 5 << "discurso"
                                  << "Discurso"
                                  << "megaphone" << true << 1LL << 1LL;
        QTest::newRow("sermao") << 6 << "sermao"
                                << "Sermão"
                                << "book.closed" << true << 1LL << 1LL;
        // No voices at all, and still not a single-voice format.
        QTest::newRow("radedavu") << 7 << "radedavu"
                                  << "Radedavu"
                                  << "rectangle.on.rectangle" << false << 0LL << 0LL;
    }
    void catalogue()
    {
        QFETCH(int, order);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        QFETCH(bool, singleVoice);
        QFETCH(qint64, lower);
        QFETCH(qint64, upper);

        // The count is fixed at eight, so a new case fails every row until it gets a row here.
        QCOMPARE(FormatKind::allCases().size(), 8);
        // Indexing by order checks the case's position in the list, not only that it is present.
        const FormatKind format = FormatKind::allCases().at(order);
        QCOMPARE(format.rawValue(), id);
        QCOMPARE(format.id(), id);
        QCOMPARE(format.label(), label);
        QCOMPARE(format.symbol(), symbol);
        QVERIFY(format.available());
        QCOMPARE(format.singleVoice(), singleVoice);
        // The conversation's 2...2 for the podcast.
        QCOMPARE(format.voiceRange(PodcastVariant::conversa), (VoiceRange { lower, upper }));
        // Both lookups must map the id back to the same case.
        QCOMPARE(FormatKind::fromRawValue(id), format);
        QCOMPARE(FormatKind::fromProduction(id), format);
        // Every symbol is drawn by the bundle's icons.
        QVERIFY(QFile::exists(QStringLiteral(ZOZODADI_SOURCE_ICONS "/") + symbol + QStringLiteral(".svg")));
    }

    void unknownIDs_data()
    {
        QTest::addColumn<QString>("id");
        // Lookups match the id exactly: a label, a different case, padding, an empty string or an
        // accented label all miss.
        QTest::newRow("other") << "other";
        QTest::newRow("label, not id") << "Podcast";
        QTest::newRow("upper case") << "PODCAST";
        QTest::newRow("padded") << "aula ";
        QTest::newRow("empty") << "";
        QTest::newRow("accented label") << "Reflexão";
    }
    void unknownIDs()
    {
        QFETCH(QString, id);
        // Both lookups must miss for every row.
        QCOMPARE(FormatKind::fromRawValue(id), std::nullopt);
        QCOMPARE(FormatKind::fromProduction(id), std::nullopt);
    }

    void roleLabels_data()
    {
        // Format and variant are stored as ints and cast back to FormatKind::Case and
        // PodcastVariant in roleLabels().
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("variant");
        QTest::addColumn<qint64>("voices");
        QTest::addColumn<QStringList>("labels");
        const auto debate = int(PodcastVariant::debate);
        const auto conversa = int(PodcastVariant::conversa);
        QTest::newRow("aula, none") << int(FormatKind::aula) << conversa << 0LL << QStringList();
        QTest::newRow("aula, one") << int(FormatKind::aula) << conversa << 1LL << QStringList { u"professor"_s };
        QTest::newRow("aula, two") << int(FormatKind::aula) << conversa << 2LL
                                   << QStringList { u"professor"_s, u"aluno"_s };
        // A count above the top of the range is capped at two labels.
        QTest::newRow("aula, three: never more than two")
            << int(FormatKind::aula) << conversa << 3LL << QStringList { u"professor"_s, u"aluno"_s };
        // A negative count gives no labels.
        QTest::newRow("aula, negative") << int(FormatKind::aula) << conversa << -1LL << QStringList();
        // Single-voice formats give their one label whatever the count, even zero for monologo.
        QTest::newRow("palestra, two: still one")
            << int(FormatKind::palestra) << conversa << 2LL << QStringList { u"palestrante"_s };
        QTest::newRow("monologo, none") << int(FormatKind::monologo) << conversa << 0LL
                                        << QStringList { u"narrador"_s };
        QTest::newRow("reflexao") << int(FormatKind::reflexao) << conversa << 1LL << QStringList { u"narrador"_s };
        QTest::newRow("discurso") << int(FormatKind::discurso) << conversa << 1LL << QStringList { u"orador"_s };
        QTest::newRow("sermao") << int(FormatKind::sermao) << conversa << 1LL << QStringList { u"pregador"_s };
        // Radedavu has no roles, whatever the count.
        QTest::newRow("radedavu, any number") << int(FormatKind::radedavu) << conversa << 3LL << QStringList();
        // The podcast asks its variant; the variant does not matter elsewhere.
        QTest::newRow("podcast, debate of three")
            << int(FormatKind::podcast) << debate << 3LL << QStringList { u"moderador"_s, u"tese A"_s, u"tese B"_s };
        // A conversation of two gives host and co-host.
        QTest::newRow("podcast, conversation")
            << int(FormatKind::podcast) << conversa << 2LL << QStringList { u"anfitrião"_s, u"coapresentador"_s };
        // Outside the podcast, the debate variant changes nothing.
        QTest::newRow("aula, debate variant")
            << int(FormatKind::aula) << debate << 2LL << QStringList { u"professor"_s, u"aluno"_s };
    }
    void roleLabels()
    {
        QFETCH(int, format);
        QFETCH(int, variant);
        QFETCH(qint64, voices);
        QFETCH(QStringList, labels);
        // The test builds the FormatKind from its raw Case value, as stored in the data.
        QCOMPARE(FormatKind(FormatKind::Case(format)).roleLabels(PodcastVariant(variant), voices), labels);
    }

    void podcastRangeFollowsVariant()
    {
        const FormatKind podcast = FormatKind::podcast;
        // For all four variants, the podcast's range must equal the free function
        // voiceRange(variant).
        for (const PodcastVariant variant : { PodcastVariant::conversa, PodcastVariant::entrevista,
                 PodcastVariant::debate, PodcastVariant::mesaRedonda })
            QCOMPARE(podcast.voiceRange(variant), voiceRange(variant));
        // Aula keeps 1 to 2 even under mesaRedonda.
        QCOMPARE(FormatKind(FormatKind::aula).voiceRange(PodcastVariant::mesaRedonda), (VoiceRange { 1, 2 }));
    }
};

QTEST_GUILESS_MAIN(FormatsTest)
#include "FormatsTest.moc"
