// The secrets of the settings window, typed, pasted, deleted and cleared
// after saving, and a secret field's text replaced by the program, as they
// reach a screen reader: every event the program's accessibility bridge
// sends is heard on a real accessibility bus, and the fields are asked for
// their text over it. No character of a secret may be in any of it; a
// screen reader hears how many characters came and went, as a mask.

#include "Views/Settings/SettingsView.h"

#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/AccessibilityBus.h"
#include "Views/Settings/ElevenLabsSettings.h"
#include "Views/Shared/SecretField.h"
#include "Views/Shared/ViewFixture.h"

#include "Testing/RealDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using namespace DazizivUpdater;

using namespace ViewFixture;
using AccessibilityBus::Event;

namespace {

// The field under test and how it is saved.
enum class Secret { accessCode, elevenLabsKey };

// Characters no text of the window holds, so that any one of them heard
// anywhere can only have come from a secret.
const QString typed = u"sk-Æß9þ-teste"_s;
const QString pasted = u"ÐØ¥Þ"_s;
const QString replacement = u"¤"_s;
const QString marked = u"ÆßþÐØ¥Þ¤"_s;

// Types `text` into `field` a key at a time, as a keyboard of the
// characters' language would.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

bool tellsASecret(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return marked.contains(c); });
}

QString described(const Event& event)
{
    return u"%1 %2 (%3, %4) on %5: \"%6\" [%7]"_s.arg(event.member, event.kind)
        .arg(event.detail1)
        .arg(event.detail2)
        .arg(event.path, event.data.toString(), event.texts.join(u", "_s));
}

} // namespace

Q_DECLARE_METATYPE(Secret)

class SecretsOffTheBusTest : public AccessibilityBus::ListeningTest {
    Q_OBJECT
private Q_SLOTS:
    void typedPastedDeletedAndCleared_data()
    {
        QTest::addColumn<Secret>("secret");
        QTest::newRow("access code") << Secret::accessCode;
        QTest::newRow("ElevenLabs key") << Secret::elevenLabsKey;
    }
    void typedPastedDeletedAndCleared()
    {
        QFETCH(Secret, secret);
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        f.service.route("PUT", "/v1/settings/providers/elevenlabs",
            answer(ProviderStatus { .provider = u"elevenlabs"_s, .configured = true, .source = u"app"_s }));
        AppUpdater updater { u"zozodadi"_s, Zozodadi::makerHost() };
        SettingsView view(f.environment(), *f.tokens, f.telemetry, updater);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ElevenLabsSettings* keys = view.keySection();
        QVERIFY(keys);
        QLineEdit* field = secret == Secret::accessCode ? view.codeField() : keys->keyField();
        QVERIFY(qobject_cast<SecretField*>(field));
        const QString path = AccessibilityBus::Listener::pathOf(field);
        const QChar mask = static_cast<SecretField*>(field)->mask();
        listener().clear();

        field->setFocus();
        // The platform hands each key on through its queue: each step is
        // waited for.
        type(field, typed);
        QTRY_COMPARE(field->text(), typed);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(field->text(), typed + pasted);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTRY_COMPARE(field->text(), typed + pasted.chopped(1));
        // Two characters chosen and typed over, and the next one deleted.
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        type(field, replacement);
        QTest::keyClick(field, Qt::Key_Delete);
        const QString kept = replacement + typed.mid(3) + pasted.chopped(1);
        QTRY_COMPARE(field->text(), kept);
        const qsizetype held = kept.size();

        // What a screen reader asks the field, over the bus.
        const QString text = u"org.a11y.atspi.Text"_s;
        QStringList answers;
        answers << listener().ask(path, text, u"GetText"_s, { 0, -1 }).value(0).toString();
        for (int offset = 0; offset < held; ++offset) {
            const QVariantList at = listener().ask(path, text, u"GetTextAtOffset"_s, { offset, 0u });
            answers << at.value(0).toString();
            answers << QString(QChar(listener().ask(path, text, u"GetCharacterAtOffset"_s, { offset }).value(0).toInt()));
        }
        const QString accessible = u"org.a11y.atspi.Accessible"_s;
        answers << listener().property(path, accessible, u"Name"_s).toString()
                << listener().property(path, accessible, u"Description"_s).toString();
        for (const QString& said : answers)
            QVERIFY2(!tellsASecret(said), qPrintable(said));
        QCOMPARE(listener().property(path, text, u"CharacterCount"_s).toInt(), held);

        // Saved, the field is cleared.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(field->text().isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<Event> changes = listener().of(u"TextChanged"_s, path);
                return !changes.isEmpty() && changes.last().kind == u"delete"_s && changes.last().detail2 == held;
            }(),
            20000);

        // Every change of the field was told, each as a mask of its length.
        const QList<Event> changes = listener().of(u"TextChanged"_s, path);
        qsizetype inserted = 0, removed = 0;
        for (const Event& change : changes) {
            const QString data = change.data.toString();
            QVERIFY2(!data.isEmpty() && data == QString(data.size(), mask) && change.detail2 == data.size(),
                qPrintable(described(change)));
            (change.kind == u"insert"_s ? inserted : removed) += data.size();
        }
        QCOMPARE(inserted, typed.size() + pasted.size() + replacement.size());
        QCOMPARE(removed, 1 + 2 + 1 + held);
        // And no character of a secret is in anything heard, about any
        // element.
        for (const Event& event : listener().events()) {
            for (const QString& said : event.texts)
                QVERIFY2(!tellsASecret(said), qPrintable(described(event)));
        }
    }

    // Text the program puts in the field in place of what it held (setText)
    // is told as the typed is: what went and what came, each as a mask.
    void replacedTextIsMasked()
    {
        QWidget window;
        auto* field = new SecretField(&window);
        field->setText(typed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = AccessibilityBus::Listener::pathOf(field);
        const QChar mask = field->mask();
        listener().clear();

        field->setText(pasted);
        QTRY_COMPARE(listener().of(u"TextChanged"_s, path).size(), 2);
        const QList<Event> changes = listener().of(u"TextChanged"_s, path);
        QCOMPARE(changes.at(0).kind, u"delete"_s);
        QCOMPARE(changes.at(0).data.toString(), QString(typed.size(), mask));
        QCOMPARE(changes.at(1).kind, u"insert"_s);
        QCOMPARE(changes.at(1).data.toString(), QString(pasted.size(), mask));
        for (const Event& event : listener().events()) {
            for (const QString& said : event.texts)
                QVERIFY2(!tellsASecret(said), qPrintable(described(event)));
        }
    }
};

// On a desktop of its own: Qt's bridge to the desktop's accessibility comes
// with its X11 platform only.
ZOZODADI_REAL_DESKTOP_MAIN(SecretsOffTheBusTest)

#include "SecretsOffTheBusTest.moc"
