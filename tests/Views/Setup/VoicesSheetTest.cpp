#include "Views/Setup/VoicesSheet.h"

#include "Models/AccountVoiceSearch.h"
#include "Models/Audio/MediaModule.h"
#include "Models/VoicePreview.h"
#include "Testing/AccessibilityEvents.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"
#include "Views/Setup/AccountVoicePicker.h"
#include "Views/Setup/GrowingTextField.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/ProductionTesting.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PressButton.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace ProductionTesting;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

AccountVoice accountVoice(const QString& id, const QString& name, QMap<QString, QString> labels = {},
    std::optional<QString> description = std::nullopt, std::optional<QString> preview = std::nullopt)
{
    return { .voiceId = id,
        .name = name,
        .category = u"premade"_s,
        .description = std::move(description),
        .labels = std::move(labels),
        .previewUrl = std::move(preview) };
}

// The account of the picker tests, in the service's order.
QList<AccountVoice> elevenLabsAccount(const QString& previewBase = {})
{
    return {
        accountVoice(u"el-rachel"_s, u"Rachel"_s,
            { { u"accent"_s, u"american"_s }, { u"gender"_s, u"female"_s }, { u"use_case"_s, u"narration"_s } },
            u"Calm and clear"_s, previewBase.isEmpty() ? std::nullopt : std::optional(previewBase + u"/rachel.wav"_s)),
        accountVoice(u"el-joao"_s, u"João"_s, { { u"accent"_s, u"brazilian"_s }, { u"age"_s, u"middle_aged"_s } },
            std::nullopt, previewBase.isEmpty() ? std::nullopt : std::optional(previewBase + u"/joao.wav"_s)),
        accountVoice(u"el-ines"_s, u"Inês"_s, { { u"use_case"_s, u"social_media"_s } }, u"Voz de locução"_s,
            u"file:///etc/passwd"_s),
    };
}

// The list's row of a persona.
QListWidgetItem* row(QListWidget* list, const QString& name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void clickRow(QListWidget* list, const QString& name)
{
    QListWidgetItem* item = row(list, name);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// The picker's row of a voice, found by its spoken name.
QWidget* pickerRow(const AccountVoicePicker* picker, const QString& name)
{
    for (QWidget* found : picker->findChildren<QWidget*>())
        if (found->accessibleName() == name && found->isVisibleTo(picker->window()) && found->findChild<PressButton*>())
            return found;
    return nullptr;
}

PressButton* previewKey(const AccountVoicePicker* picker, const QString& name)
{
    return button<PressButton>(picker, u"Prévia de "_s + name);
}

QLineEdit* idField(const AccountVoicePicker* picker)
{
    for (QLineEdit* field : picker->findChildren<QLineEdit*>())
        if (field->placeholderText() == u"voice id")
            return field;
    return nullptr;
}

QLineEdit* searchField(const AccountVoicePicker* picker)
{
    for (QLineEdit* field : picker->findChildren<QLineEdit*>())
        if (field->placeholderText() != u"voice id")
            return field;
    return nullptr;
}

// The voice-persona sheet opened from the form's "Gerenciar".
struct Sheet : Setup {
    QList<AccountVoice> elevenLabs = elevenLabsAccount();

    VoicesSheet& open()
    {
        service.route("GET", "/v1/elevenlabs/voices", answer(elevenLabs));
        if (!model)
            connectService();
        show();
        click(button(view, u"Gerenciar"_s));
        VoicesSheet* sheet = nullptr;
        [&] {
            ProductionForm* form = view->form();
            QVERIFY(form);
            sheet = form->voicesSheet();
            QVERIFY(sheet);
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }();
        return *sheet;
    }

    // Opens the sheet as open() does, the window the keys go to.
    VoicesSheet& openForTheKeys()
    {
        VoicesSheet& sheet = open();
        sheet.activateWindow();
        [&] { QVERIFY(holdsTheKeyboard(&sheet)); }();
        return sheet;
    }

    static QListWidget* list(const VoicesSheet& sheet) { return sheet.findChild<QListWidget*>(); }

    // Opens the persona `name` in the editor and waits for the picker's
    // rows.
    static AccountVoicePicker* pickerFor(VoicesSheet& sheet, const QString& name)
    {
        clickRow(list(sheet), name);
        AccountVoicePicker* picker = sheet.picker();
        [&] {
            QVERIFY(picker);
            QTRY_VERIFY(pickerRow(picker, u"Rachel"_s));
        }();
        return picker;
    }
    static QLineEdit* name(const VoicesSheet& sheet)
    {
        for (QLineEdit* field : sheet.findChildren<QLineEdit*>())
            if (field->accessibleName() == u"Nome")
                return field;
        return nullptr;
    }
};

} // namespace

// The voice-persona sheet and its ElevenLabs voice picker, driven on the
// fake service: the rules of its save key and of the picker's search and
// previews, creating, editing and deleting personas, and previews that
// really play.
class VoicesSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A name, any name, and a voice id of four characters as seen.
    void saveNeedsANameAndFourCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("voiceId");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("filled") << u"Ana"_s << u"abcd"_s << false << true;
        QTest::newRow("no name") << QString() << u"abcd"_s << false << false;
        QTest::newRow("a space is a name") << u" "_s << u"abcd"_s << false << true;
        QTest::newRow("three") << u"Ana"_s << u"abc"_s << false << false;
        QTest::newRow("spaces count") << u"Ana"_s << u"  a "_s << false << true;
        QTest::newRow("three with a combining mark") << u"Ana"_s << u"abe\u0301"_s << false << false;
        QTest::newRow("four with a combining mark") << u"Ana"_s << u"abce\u0301"_s << false << true;
        QTest::newRow("a flag is one") << u"Ana"_s << u"\U0001F1E7\U0001F1F7ab"_s << false << false;
        QTest::newRow("while saving") << u"Ana"_s << u"abcd"_s << true << false;
    }
    void saveNeedsANameAndFourCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, voiceId);
        QFETCH(bool, saving);
        QFETCH(bool, enabled);
        VoiceCreate draft;
        draft.name = name;
        draft.voiceId = voiceId;
        QCOMPARE(VoicesSheet::canSave(draft, saving), enabled);
    }

    // The picker's search: trimmed of spaces and tabs only, lower-cased,
    // compared composed, accents kept apart, over name, summary and
    // description only, in the service's order.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QStringList all { u"el-rachel"_s, u"el-joao"_s, u"el-ines"_s };
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("only spaces and tabs") << u" \t  "_s << all;
        QTest::newRow("other case, padded") << u"  RACHEL\t"_s << QStringList { u"el-rachel"_s };
        QTest::newRow("a line break is kept") << u"rachel\n"_s << QStringList {};
        QTest::newRow("summary") << u"brazilian"_s << QStringList { u"el-joao"_s };
        QTest::newRow("a label's words with a space") << u"social media"_s << QStringList { u"el-ines"_s };
        QTest::newRow("a label's words as sent") << u"social_media"_s << QStringList {};
        QTest::newRow("middle aged") << u"middle aged"_s << QStringList { u"el-joao"_s };
        QTest::newRow("description") << u"calm and"_s << QStringList { u"el-rachel"_s };
        QTest::newRow("across name and summary") << u"rachel american"_s << QStringList { u"el-rachel"_s };
        QTest::newRow("voice id not searched") << u"el-"_s << QStringList {};
        QTest::newRow("category not searched") << u"premade"_s << QStringList {};
        QTest::newRow("label key not searched") << u"accent"_s << QStringList {};
        QTest::newRow("composed finds decomposed") << u"joa\u0303o"_s << QStringList { u"el-joao"_s };
        QTest::newRow("decomposed capital") << u"INE\u0302S"_s << QStringList { u"el-ines"_s };
        QTest::newRow("no folding of accents") << u"joao"_s << QStringList {};
        QTest::newRow("order kept") << u"a"_s << all;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QList<AccountVoice> voices = elevenLabsAccount();
        // The service may send names decomposed.
        voices[2].name = u"Ine\u0302s"_s;
        QStringList ids;
        for (const AccountVoice& voice : AccountVoiceSearch::filtered(voices, query))
            ids << voice.voiceId;
        QCOMPARE(ids, found);
    }

    // Only an http or https address with a host plays.
    void previewAddresses_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("plays");
        QTest::newRow("https") << std::optional(u"https://storage.example/v/rachel.mp3"_s) << true;
        QTest::newRow("http") << std::optional(u"http://127.0.0.1:8080/a.wav"_s) << true;
        QTest::newRow("upper-case scheme") << std::optional(u"HTTPS://storage.example/a.mp3"_s) << true;
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional(QString()) << false;
        QTest::newRow("file") << std::optional(u"file:///etc/passwd"_s) << false;
        QTest::newRow("ftp") << std::optional(u"ftp://example.com/a.mp3"_s) << false;
        QTest::newRow("data") << std::optional(u"data:audio/wav;base64,UklGRg=="_s) << false;
        QTest::newRow("relative") << std::optional(u"/v/rachel.mp3"_s) << false;
        QTest::newRow("no host") << std::optional(u"https:///a.mp3"_s) << false;
        QTest::newRow("broken") << std::optional(u"http://exa mple.com/a"_s) << false;
    }
    void previewAddresses()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, plays);
        QCOMPARE(VoicePreview::address(text).has_value(), plays);
    }

    // "Nova voz", the fields, a voice picked from the account, "Salvar": the
    // service gets the whole draft, and the new persona is selected and
    // loaded as the service returned it.
    void createSelectsTheNewPersona()
    {
        Sheet f;
        f.voices = {};
        f.connectService();
        VoicesSheet& sheet = f.open();
        QVERIFY(sheet.findChild<EmptyState*>()->isVisible());
        QCOMPARE(Sheet::list(sheet)->count(), 0);
        QCOMPARE(sheet.size(), QSize(720, 560));
        grabSettled(&sheet, u"voices-sheet-empty"_s);

        Voice created = voice(u"v-9"_s, u"Narradora"_s);
        created.about = u"Professora de história"_s;
        created.delivery = u"Pausada"_s;
        created.voiceId = u"el-rachel"_s;
        f.service.route("POST", "/v1/voices", answer(created));

        click(button(&sheet, u"Nova voz"_s));
        QVERIFY(!sheet.findChild<EmptyState*>()->isVisible());
        QVERIFY(!button(&sheet, u"Apagar voz"_s));
        QPushButton* save = button<QPushButton>(&sheet, u"Salvar"_s);
        QVERIFY(!save->isEnabled());
        type(Sheet::name(sheet), u"Narradora "_s);
        const QList<GrowingTextField*> texts = sheet.findChildren<GrowingTextField*>();
        type(texts.at(0)->editor(), u"Professora de história"_s);
        type(texts.at(1)->editor(), u"Pausada"_s);
        AccountVoicePicker* picker = sheet.picker();
        QTRY_VERIFY(pickerRow(picker, u"Rachel"_s));
        QVERIFY(!save->isEnabled());
        click(pickerRow(picker, u"Rachel"_s));
        QCOMPARE(idField(picker)->text(), u"el-rachel"_s);
        QVERIFY(save->isEnabled());

        click(save);
        QCOMPARE(save->text(), u"Salvando…"_s);
        QVERIFY(!save->isEnabled());
        QTRY_COMPARE(sheet.selection(), std::optional(u"v-9"_s));
        const std::optional<RecordedRequest> sent = lastTo(f.service, "POST", "/v1/voices");
        QVERIFY(sent);
        QCOMPARE(bodyOf(*sent),
            QJsonObject({ { u"name"_s, u"Narradora "_s }, { u"about"_s, u"Professora de história"_s },
                { u"delivery"_s, u"Pausada"_s }, { u"provider"_s, u"elevenlabs"_s },
                { u"voice_id"_s, u"el-rachel"_s } }));
        QVERIFY(!sheet.isCreating());
        QCOMPARE(save->text(), u"Salvar"_s);
        QVERIFY(row(Sheet::list(sheet), u"Narradora"_s)->isSelected());
        // Loaded back as the service has it.
        QCOMPARE(Sheet::name(sheet)->text(), u"Narradora"_s);
        QVERIFY(button(&sheet, u"Apagar voz"_s));
        // The form's keys follow at once.
        QVERIFY(button(f.view, u"Narradora"_s));
    }

    // Editing a persona sends no provider; the row shows the new name and
    // stays selected. A refusal shows the model's text and keeps the draft.
    void editSendsNoProvider()
    {
        Sheet f;
        f.connectService();
        VoicesSheet& sheet = f.open();
        clickRow(Sheet::list(sheet), u"Bruno"_s);
        QCOMPARE(sheet.selection(), std::optional(u"v-2"_s));
        QCOMPARE(Sheet::name(sheet)->text(), u"Bruno"_s);
        QCOMPARE(idField(sheet.picker())->text(), u"el-v-2"_s);

        f.service.route("PATCH", "/v1/voices/v-2", refusal(422, "voz recusada"));
        type(Sheet::name(sheet), u" Lima"_s);
        click(button(&sheet, u"Salvar"_s));
        QTRY_VERIFY(showsText(&sheet, refusalText(422, u"voz recusada"_s)));
        QCOMPARE(sheet.draft().name, u"Bruno Lima"_s);
        QVERIFY(button(&sheet, u"Salvar"_s)->isEnabled());
        // The voice id is edited by hand; one the account does not list marks
        // no row.
        QTRY_VERIFY(pickerRow(sheet.picker(), u"Rachel"_s));
        type(idField(sheet.picker()), u"x"_s);
        QCOMPARE(sheet.draft().voiceId, u"el-v-2x"_s);
        grabSettled(&sheet, u"voices-sheet-error"_s);

        Voice renamed = f.voices.at(1);
        renamed.name = u"Bruno Lima"_s;
        renamed.voiceId = u"el-v-2x"_s;
        f.service.route("PATCH", "/v1/voices/v-2", answer(renamed));
        click(button(&sheet, u"Salvar"_s));
        QTRY_VERIFY(row(Sheet::list(sheet), u"Bruno Lima"_s));
        QVERIFY(!showsText(&sheet, refusalText(422, u"voz recusada"_s)));
        const std::optional<RecordedRequest> sent = lastTo(f.service, "PATCH", "/v1/voices/v-2");
        QCOMPARE(bodyOf(*sent),
            QJsonObject({ { u"name"_s, u"Bruno Lima"_s }, { u"about"_s, u"sobre"_s }, { u"delivery"_s, u"calma"_s },
                { u"voice_id"_s, u"el-v-2x"_s } }));
        QCOMPARE(sheet.selection(), std::optional(u"v-2"_s));
        QVERIFY(row(Sheet::list(sheet), u"Bruno Lima"_s)->isSelected());

        // Another persona replaces the draft without asking; "Nova voz"
        // empties it and keeps the error text of the model.
        clickRow(Sheet::list(sheet), u"Clara"_s);
        QCOMPARE(Sheet::name(sheet)->text(), u"Clara"_s);
        click(button(&sheet, u"Nova voz"_s));
        QCOMPARE(sheet.selection(), std::nullopt);
        QVERIFY(Sheet::name(sheet)->text().isEmpty());
        QVERIFY(Sheet::list(sheet)->selectedItems().isEmpty());
    }

    // Deleting shows the empty state, whether the service deleted it or not;
    // a refusal's text shows the next time the editor opens.
    void deleteShowsTheEmptyState()
    {
        Sheet f;
        f.connectService();
        VoicesSheet& sheet = f.open();
        f.service.route("DELETE", "/v1/voices/v-1", QList { refusal(409, "em uso"), FakeResponse::empty(204) });

        clickRow(Sheet::list(sheet), u"Ana Luiza"_s);
        click(button(&sheet, u"Apagar voz"_s));
        QTRY_VERIFY(sheet.findChild<EmptyState*>()->isVisible());
        QVERIFY(row(Sheet::list(sheet), u"Ana Luiza"_s));
        clickRow(Sheet::list(sheet), u"Ana Luiza"_s);
        QVERIFY(showsText(&sheet, refusalText(409, u"em uso"_s)));

        click(button(&sheet, u"Apagar voz"_s));
        QTRY_VERIFY(!row(Sheet::list(sheet), u"Ana Luiza"_s));
        QVERIFY(sheet.findChild<EmptyState*>()->isVisible());
        QCOMPARE(sheet.selection(), std::nullopt);
        QCOMPARE(f.model->voices().size(), 2);
    }

    // Escape closes the sheet; a save still under way then ends in the
    // model alone.
    void escapeClosesAndASaveEndsInTheModel()
    {
        Sheet f;
        f.voices = {};
        f.connectService();
        VoicesSheet& opened = f.open();
        const QPointer<VoicesSheet> sheet(&opened);
        f.service.route("POST", "/v1/voices", FakeResponse::held(answer(voice(u"v-7"_s, u"Tarde"_s))));
        click(button(sheet, u"Nova voz"_s));
        type(Sheet::name(*sheet), u"Tarde"_s);
        type(idField(sheet->picker()), u"el-tarde"_s);
        click(button(sheet, u"Salvar"_s));
        QTRY_COMPARE(f.service.heldCount(), 1);

        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        f.service.releaseHeld();
        QTRY_COMPARE(f.model->voices().size(), 1);
        QVERIFY(button(f.view, u"Tarde"_s));
    }

    // The picker loads the account's voices once it shows, with the busy
    // indicator over the list meanwhile; a failure shows its text.
    void pickerLoads_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("listed") << false;
        QTest::newRow("refused") << true;
    }
    void pickerLoads()
    {
        QFETCH(bool, fails);
        Sheet f;
        f.connectService();
        VoicesSheet& sheet = f.open();
        f.service.route("GET", "/v1/elevenlabs/voices",
            FakeResponse::held(fails ? refusal(502, "ElevenLabs fora") : answer(f.elevenLabs)));
        clickRow(Sheet::list(sheet), u"Ana Luiza"_s);
        AccountVoicePicker* picker = sheet.picker();
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(picker->isLoading());
        QVERIFY(picker->findChild<Spinner*>()->isVisible());
        f.service.releaseHeld();
        QTRY_VERIFY(!picker->isLoading());
        QVERIFY(!picker->findChild<Spinner*>()->isVisible());
        if (fails) {
            QVERIFY(showsText(picker, refusalText(502, u"ElevenLabs fora"_s)));
            QVERIFY(!pickerRow(picker, u"Rachel"_s));
        } else {
            QTRY_VERIFY(pickerRow(picker, u"Rachel"_s));
            QVERIFY(pickerRow(picker, u"João"_s));
        }
        // One load while it shows: another persona keeps the picker.
        clickRow(Sheet::list(sheet), u"Bruno"_s);
        QCOMPARE(sheet.picker(), picker);
        settle();
        QCOMPARE(f.count(u"GET /v1/elevenlabs/voices"_s), 1);
        // The bearer token goes with the load.
        QCOMPARE(lastTo(f.service, "GET", "/v1/elevenlabs/voices")->header("authorization"), "Bearer token");
    }

    // The list's window shows whole rows only, at the sheet's own size and
    // at others: its height is a whole number of rows, inside the recess.
    void pickerShowsWholeRows()
    {
        Sheet f;
        for (int i = 0; i < 6; ++i)
            f.elevenLabs.append(accountVoice(u"el-extra-"_s + QString::number(i), u"Extra "_s + QString::number(i)));
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Ana Luiza"_s);
        settle();
        grabSettled(&sheet, u"voices-sheet-picker"_s);
        auto* scroll = picker->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const int row = pickerRow(picker, u"Rachel"_s)->height();
        QVERIFY(row > 0);
        const auto wholeRows = [&] {
            const int shown = scroll->viewport()->height();
            const QRect recess = scroll->parentWidget()->rect();
            QVERIFY2(shown % row == 0, qPrintable(QStringLiteral("%1 px for rows of %2").arg(shown).arg(row)));
            QVERIFY(shown >= row);
            QVERIFY(recess.contains(scroll->geometry()));
        };
        wholeRows();
        for (const int extra : { 1, row / 2, row - 1, row + 7 }) {
            QWidget* recess = scroll->parentWidget();
            recess->resize(recess->width(), row * 3 + extra);
            wholeRows();
        }
    }

    // After "Salvar" the focus stays with the action: it waits in the editor
    // while the save is under way (the key disabled) and comes back to the
    // key; after "Apagar voz" it goes to the list, which shows what is left.
    // It never runs on down the sheet.
    void saveAndDeleteKeepTheFocus()
    {
        Sheet f;
        VoicesSheet& sheet = f.openForTheKeys();
        if (QTest::currentTestFailed())
            return;
        clickRow(Sheet::list(sheet), u"Bruno"_s);
        Voice renamed = f.voices.at(1);
        renamed.name = u"Bruno Lima"_s;
        f.service.route("PATCH", "/v1/voices/v-2", FakeResponse::held(answer(renamed)));
        f.service.route("DELETE", "/v1/voices/v-2", FakeResponse::empty(204));
        type(Sheet::name(sheet), u" Lima"_s);

        auto* save = button<QPushButton>(&sheet, u"Salvar"_s);
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Return);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(!save->isEnabled());
        QWidget* waiting = QApplication::focusWidget();
        QVERIFY(waiting && waiting->isAncestorOf(save) && waiting->focusPolicy() == Qt::NoFocus);
        f.service.releaseHeld();
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(QApplication::focusWidget(), save);
        QTRY_VERIFY(row(Sheet::list(sheet), u"Bruno Lima"_s));

        QWidget* remove = button(&sheet, u"Apagar voz"_s);
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        QTRY_VERIFY(!row(Sheet::list(sheet), u"Bruno Lima"_s));
        QCOMPARE(QApplication::focusWidget(), Sheet::list(sheet));
    }

    // Each label of the editor names the field that takes the focus and is
    // that field's label to a screen reader, not the box round it; the voice
    // id field keeps its prompt and has a name of its own.
    void labelsNameTheirFields()
    {
        Sheet f;
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Ana Luiza"_s);
        const QList<GrowingTextField*> growing = sheet.findChildren<GrowingTextField*>();
        QCOMPARE(growing.size(), 2);
        const struct {
            QWidget* field;
            QString label;
        } fields[] = { { Sheet::name(sheet), u"Nome"_s }, { growing[0]->editor(), u"Quem é (vai para o roteirista)"_s },
            { growing[1]->editor(), u"Como soa (vira audio tags e ritmo)"_s } };
        for (const auto& each : fields) {
            QVERIFY(each.field);
            QCOMPARE(QAccessible::queryAccessibleInterface(each.field)->text(QAccessible::Name), each.label);
            QStringList labelledBy;
            for (SectionLabel* heading : sheet.findChildren<SectionLabel*>()) {
                const auto relations = QAccessible::queryAccessibleInterface(heading)->relations(QAccessible::Labelled);
                for (const auto& [other, relation] : relations)
                    if (other->object() == each.field)
                        labelledBy << heading->text();
            }
            QCOMPARE(labelledBy, QStringList { each.label.toUpper() });
        }
        for (GrowingTextField* box : growing)
            QVERIFY(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name).isEmpty());
        QLineEdit* id = idField(picker);
        QCOMPARE(id->placeholderText(), u"voice id"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(id)->text(QAccessible::Name), u"ID da voz na ElevenLabs"_s);
    }

    // The sheet opens on its personas with none chosen, and none looks it:
    // the empty state, no row selected and none current, so no row wears a
    // band, neither as the sheet opens nor when the keys come into the list
    // (its edge shows them there). The first arrow then chooses the first
    // persona. Written for review at one and at twice the density.
    void opensWithNothingChosen()
    {
        Sheet f;
        VoicesSheet& sheet = f.openForTheKeys();
        if (QTest::currentTestFailed())
            return;
        QListWidget* list = Sheet::list(sheet);
        QCOMPARE(list->count(), 3);
        const auto nothingChosen = [&](const QString& name) {
            QVERIFY(sheet.findChild<EmptyState*>()->isVisible());
            QCOMPARE(sheet.selection(), std::nullopt);
            QCOMPARE(list->selectedItems().size(), 0);
            QCOMPARE(list->currentItem(), nullptr);
            settle(400);
            const QImage image = ReviewGrab::inUnits(ReviewGrab::grabOnScreen(&sheet, name), sheet.size());
            for (int i = 0; i < list->count(); ++i) {
                // The row's ground, right of its name: the panel's own colour.
                const QRect band = list->visualItemRect(list->item(i));
                const QPoint ground = list->viewport()->mapTo(&sheet, QPoint(band.right() - 6, band.center().y()));
                QVERIFY2(ReviewGrab::distance(image.pixelColor(ground), Theme::sidebar) <= 6,
                    qPrintable(list->item(i)->text() + u" in "_s + name));
            }
        };
        nothingChosen(u"voices-sheet-opened"_s);
        // Tab round from "Fechar", as the keys come into the list.
        QPushButton* close = button<QPushButton>(&sheet, u"Fechar"_s);
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(FocusEdge::shows(list));
        nothingChosen(u"voices-sheet-keys-in-the-list"_s);

        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sheet.selection(), std::optional(u"v-1"_s));
        QCOMPARE(Sheet::name(sheet)->text(), u"Ana Luiza"_s);
        QCOMPARE(list->currentItem(), list->item(0));
    }

    // The persona list from the keys: the arrows move its current row and
    // open it, and the row stays current to a screen reader as the editor
    // follows; the list is not made again under the keys.
    void personaListFromTheKeys()
    {
        Sheet f;
        VoicesSheet& sheet = f.openForTheKeys();
        if (QTest::currentTestFailed())
            return;
        QListWidget* list = Sheet::list(sheet);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(element->text(QAccessible::Name), u"Vozes"_s);
        list->setFocus(Qt::TabFocusReason);
        const QListWidgetItem* first = list->item(0);
        const struct {
            Qt::Key key;
            QString name;
            QString id;
        } steps[] = { { Qt::Key_Down, u"Ana Luiza"_s, u"v-1"_s }, { Qt::Key_Down, u"Bruno"_s, u"v-2"_s },
            { Qt::Key_Down, u"Clara"_s, u"v-3"_s }, { Qt::Key_Up, u"Bruno"_s, u"v-2"_s },
            { Qt::Key_Up, u"Ana Luiza"_s, u"v-1"_s } };
        for (const auto& step : steps) {
            QTest::keyClick(list, step.key);
            QCOMPARE(sheet.selection(), std::optional(step.id));
            QCOMPARE(Sheet::name(sheet)->text(), step.name);
            QVERIFY(list->currentItem());
            QCOMPARE(list->currentItem()->text(), step.name);
            QAccessibleInterface* current = element->focusChild();
            QVERIFY2(current, qPrintable(step.name));
            QCOMPARE(current->text(QAccessible::Name), step.name);
            QVERIFY(current->state().selected);
        }
        QCOMPARE(list->item(0), first);

        // A saved name changes the list's row; the keys stay where they were.
        QTest::keyClick(list, Qt::Key_Down);
        Voice renamed = f.voices[1];
        renamed.name = u"Bruno Alves"_s;
        f.service.route("PATCH", "/v1/voices/v-2", answer(renamed));
        type(Sheet::name(sheet), u" Alves"_s);
        click(button(&sheet, u"Salvar"_s));
        QTRY_COMPARE(list->item(1)->text(), u"Bruno Alves"_s);
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(element->focusChild()->text(QAccessible::Name), u"Bruno Alves"_s);
    }

    // A label the service sends blank is no piece of what a screen reader
    // hears of a voice: no separator dangles or doubles.
    void blankLabelsAreNotSpoken()
    {
        Sheet f;
        f.elevenLabs = elevenLabsAccount();
        f.elevenLabs << accountVoice(u"el-davi"_s, u"Davi"_s, { { u"gender"_s, u"male"_s }, { u"age"_s, u""_s } })
                     << accountVoice(u"el-lia"_s, u"Lia"_s,
                            { { u"accent"_s, u""_s }, { u"gender"_s, u"female"_s }, { u"use_case"_s, u" "_s },
                                { u"language"_s, u"pt"_s } })
                     << accountVoice(u"el-rui"_s, u"Rui"_s, { { u"accent"_s, u""_s } });
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Ana Luiza"_s);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(picker->list());
        QTRY_COMPARE(element->childCount(), 6);
        QStringList rows;
        for (int i = 3; i < element->childCount(); ++i)
            rows << element->child(i)->text(QAccessible::Name) + u": "_s
                    + element->child(i)->text(QAccessible::Description);
        QCOMPARE(rows, QStringList({ u"Davi: male"_s, u"Lia: female · pt"_s, u"Rui: "_s }));
    }

    // The account's voices from the keys: the list is one stop, a list of
    // its rows to a screen reader, which is left on the current row as the
    // list takes the focus; the arrows move the current row (the chosen
    // voice's, when the keys arrive), telling each; Space and Return choose
    // it, which is told as the row's selection, and the current row's
    // preview key is the one stop after the list.
    void accountVoicesFromTheKeys()
    {
        Sheet f;
        f.elevenLabs = elevenLabsAccount(u"http://127.0.0.1:9/previews"_s);
        VoicesSheet& sheet = f.openForTheKeys();
        if (QTest::currentTestFailed())
            return;
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Ana Luiza"_s);
        QScrollArea* list = picker->list();
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(element->role(), QAccessible::List);
        QCOMPARE(element->text(QAccessible::Name), u"Vozes da conta na ElevenLabs"_s);
        QCOMPARE(element->childCount(), 3);
        QStringList rows;
        for (int i = 0; i < element->childCount(); ++i) {
            QAccessibleInterface* row = element->child(i);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->parent()->object(), list);
            QCOMPARE(element->indexOfChild(row), i);
            rows << row->text(QAccessible::Name) + u" · "_s + row->text(QAccessible::Description);
        }
        QCOMPARE(rows,
            QStringList({ u"Rachel · american · female · narration"_s, u"João · brazilian · middle aged"_s,
                u"Inês · social media"_s }));
        const auto previewStops = [&] {
            QStringList names;
            for (QWidget* stop : picker->tabStops())
                if (qobject_cast<PressButton*>(stop) && (stop->focusPolicy() & Qt::TabFocus))
                    names << stop->accessibleName();
            return names;
        };
        QCOMPARE(previewStops(), QStringList { u"Prévia de Rachel"_s });

        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        const auto lastFocus = [&] {
            const QList<AccessibilityEvents::Event> told = heard.of(QAccessible::Focus);
            return told.isEmpty() ? u"(none)"_s : told.last().name;
        };
        idField(picker)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(idField(picker), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(element->focusChild()->text(QAccessible::Name), u"Rachel"_s);
        QTRY_COMPARE(lastFocus(), u"Rachel"_s);
        settle();
        QCOMPARE(lastFocus(), u"Rachel"_s);
        for (const QString& name : { u"João"_s, u"Inês"_s, u"Inês"_s }) {
            QTest::keyClick(list, Qt::Key_Down);
            QAccessibleInterface* current = element->focusChild();
            QVERIFY(current);
            QCOMPARE(current->text(QAccessible::Name), name);
            QVERIFY(current->state().focused);
            QCOMPARE(previewStops(), QStringList { u"Prévia de "_s + name });
        }
        QTest::keyClick(list, Qt::Key_Up);
        heard.clear();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(sheet.draft().voiceId, u"el-joao"_s);
        const QList<AccessibilityEvents::Event> chosen = heard.of(QAccessible::SelectionAdd);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].name, u"João"_s);
        QVERIFY(chosen[0].selected);
        QCOMPARE(idField(picker)->text(), u"el-joao"_s);
        QVERIFY(element->child(1)->state().selected);
        QVERIFY(!element->child(0)->state().selected);
        // Tab goes on to the current row's preview, then out of the picker.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), previewKey(picker, u"João"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(&sheet, u"Apagar voz"_s));

        // A narrower search starts again from the chosen voice's row; with
        // no row left the list is no stop.
        type(searchField(picker), u"bra"_s);
        QTRY_COMPARE(element->childCount(), 1);
        QCOMPARE(previewStops(), QStringList { u"Prévia de João"_s });
        type(searchField(picker), u"zzz"_s);
        QTRY_COMPARE(element->childCount(), 0);
        QCOMPARE(list->focusPolicy(), Qt::NoFocus);
    }

    // A row chooses its voice and nothing else; the search narrows the list
    // and keeps the mark; an id typed by hand marks its row.
    void pickerChoosesByRowAndById()
    {
        Sheet f;
        f.elevenLabs.append(accountVoice(u"el-v-1"_s, u"Própria"_s));
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Ana Luiza"_s);
        QVERIFY(pickerRow(picker, u"Própria"_s));
        QCOMPARE(picker->voiceId(), u"el-v-1"_s);

        click(pickerRow(picker, u"João"_s), QPoint(pickerRow(picker, u"João"_s)->width() - 30, 10));
        QCOMPARE(sheet.draft().voiceId, u"el-joao"_s);
        QCOMPARE(sheet.draft().name, u"Ana Luiza"_s);
        QCOMPARE(idField(picker)->text(), u"el-joao"_s);
        grabSettled(&sheet, u"voice-picker-checked"_s);

        type(searchField(picker), u"  BRAZ"_s);
        QTRY_VERIFY(pickerRow(picker, u"João"_s));
        QVERIFY(!pickerRow(picker, u"Rachel"_s));
        idField(picker)->clear();
        type(idField(picker), u"el-ra"_s);
        QCOMPARE(sheet.draft().voiceId, u"el-ra"_s);
        QTest::keyClick(searchField(picker), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(searchField(picker), Qt::Key_Backspace);
        QTRY_VERIFY(pickerRow(picker, u"Rachel"_s));
        type(idField(picker), u"chel"_s);
        QCOMPARE(sheet.draft().voiceId, u"el-rachel"_s);
    }

    // A preview whose host trickles it, a byte now and then, is let go of
    // once it falls behind its pace by more than its silence limit's worth;
    // one sent steadily, slower than the window, is fetched whole.
    void aTricklingPreviewIsLetGo_data()
    {
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<bool>("letGo");
        QTest::newRow("a byte at a time") << 1 << true;
        QTest::newRow("steadily") << 4096 << false;
    }
    void aTricklingPreviewIsLetGo()
    {
        QFETCH(int, pieceBytes);
        QFETCH(bool, letGo);
        FakeService service;
        FakeResponse trickle = FakeResponse::text(200, {}, "audio/wav");
        trickle.chunks = QList<QByteArray>(30, QByteArray(pieceBytes, 'w'));
        trickle.chunkDelayMs = 50;
        service.route("GET", "/previews/rachel.wav", trickle);
        QSignalSpy hungUp(&service, &FakeService::clientHungUp);
        QNetworkAccessManager network;
        // Windows of 300 ms, each to bring a kilobyte, and 600 ms of silence
        // allowed: the trickle falls that far behind in about 600 ms.
        VoicePreview preview(network, service.url(u"/previews/rachel.wav"_s), nullptr,
            { std::chrono::milliseconds(300), 1024, std::chrono::milliseconds(600) });
        QVERIFY(service.waitForRequests(1));
        if (letGo) {
            QTRY_COMPARE_WITH_TIMEOUT(hungUp.count(), 1, 1400);
        } else {
            // The whole piece, a second and a half long, and the connection
            // closed by the service at its end.
            settle(2000);
            QCOMPARE(hungUp.count(), 0);
        }
    }

    // A preview the test made, served by the fake service, plays into the
    // session's audio output with no token; its key stops it; another row's
    // preview takes its place; an address that is not http or https plays
    // nothing.
    void previewsPlay()
    {
        if (!MediaModule::serverAnswers(std::chrono::seconds(5)))
            QFAIL("needs a sound server (scripts/run-tests.sh starts one)");
        QTemporaryDir folder;
        const QString clip = folder.filePath(u"clip.wav"_s);
        QVERIFY(TestMedia::writeWav(clip, 22050, { TestMedia::sine(22050, 440, 0.3, 22050 * 3) }));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FakeResponse audio;
        audio.body = file.readAll();
        audio.header("Content-Type", "audio/wav");

        Sheet f;
        f.elevenLabs = elevenLabsAccount(f.address() + u"/previews"_s);
        f.service.route("GET", "/previews/rachel.wav", audio);
        f.service.route("GET", "/previews/joao.wav", audio);
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Clara"_s);

        click(previewKey(picker, u"Rachel"_s));
        QCOMPARE(picker->playing(), std::optional(u"el-rachel"_s));
        QCOMPARE(previewKey(picker, u"Rachel"_s)->symbol(), u"stop.circle"_s);
        SoundPlayer* first = picker->preview();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(first->isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(first->position() > 0.3, 5000);
        const std::optional<RecordedRequest> fetched = lastTo(f.service, "GET", "/previews/rachel.wav");
        QVERIFY(fetched);
        QVERIFY(!fetched->hasHeader("authorization"));
        grabSettled(&sheet, u"voice-picker-playing"_s);
        // Choosing a row leaves the preview playing.
        click(pickerRow(picker, u"João"_s), QPoint(pickerRow(picker, u"João"_s)->width() - 30, 10));
        QVERIFY(first->isPlaying());

        // Its key stops it.
        click(previewKey(picker, u"Rachel"_s));
        QCOMPARE(picker->playing(), std::nullopt);
        QVERIFY(!first->isPlaying());
        QCOMPARE(previewKey(picker, u"Rachel"_s)->symbol(), u"play.circle"_s);

        // Another preview replaces the first.
        click(previewKey(picker, u"Rachel"_s));
        click(previewKey(picker, u"João"_s));
        QCOMPARE(picker->playing(), std::optional(u"el-joao"_s));
        QCOMPARE(previewKey(picker, u"Rachel"_s)->symbol(), u"play.circle"_s);
        QCOMPARE(previewKey(picker, u"João"_s)->symbol(), u"stop.circle"_s);
        SoundPlayer* second = picker->preview();
        QTRY_VERIFY_WITH_TIMEOUT(second->position() > 0.3, 5000);

        // A file address: the playing preview pauses, nothing else happens.
        const int fetches = f.service.requestCount();
        click(previewKey(picker, u"Inês"_s));
        QCOMPARE(picker->preview(), second);
        QVERIFY(!second->isPlaying());
        QCOMPARE(picker->playing(), std::optional(u"el-joao"_s));
        settle(300);
        QVERIFY(!second->isPlaying());
        QCOMPARE(f.service.requestCount(), fetches);

        // Leaving the screen pauses.
        click(previewKey(picker, u"João"_s));
        click(previewKey(picker, u"João"_s));
        QTRY_VERIFY(picker->preview()->isPlaying());
        QPointer<SoundPlayer> last(picker->preview());
        sheet.hide();
        QVERIFY(!last || !last->isPlaying());
    }

    // A preview host that never answers holds nothing still: the press
    // returns at once, the window goes on answering, and the row shows the
    // preview as started.
    void aSilentPreviewHostHoldsNothing()
    {
        Sheet f;
        f.elevenLabs = elevenLabsAccount(f.address() + u"/previews"_s);
        f.service.route("GET", "/previews/rachel.wav", FakeResponse::stall());
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Clara"_s);

        click(previewKey(picker, u"Rachel"_s));
        QCOMPARE(picker->playing(), std::optional(u"el-rachel"_s));
        QTRY_VERIFY(lastTo(f.service, "GET", "/previews/rachel.wav"));
        click(pickerRow(picker, u"João"_s), QPoint(pickerRow(picker, u"João"_s)->width() - 30, 10));
        QCOMPARE(sheet.draft().voiceId, u"el-joao"_s);
        click(previewKey(picker, u"Rachel"_s));
        QCOMPARE(picker->playing(), std::nullopt);
        f.service.dropConnections();
    }

    // A voice without a preview address has its key disabled.
    void noPreviewNoKey()
    {
        Sheet f;
        f.connectService();
        VoicesSheet& sheet = f.open();
        AccountVoicePicker* picker = Sheet::pickerFor(sheet, u"Clara"_s);
        QVERIFY(!previewKey(picker, u"Rachel"_s)->isEnabled());
        QVERIFY(previewKey(picker, u"Inês"_s)->isEnabled());
        click(previewKey(picker, u"Inês"_s));
        QCOMPARE(picker->playing(), std::nullopt);
        QVERIFY(!picker->preview());
    }
};

ZOZODADI_SOUND_TEST_MAIN(VoicesSheetTest)
#include "VoicesSheetTest.moc"
