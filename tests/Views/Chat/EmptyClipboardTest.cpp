// Paste into the program's multi-line fields when the clipboard's owner has
// gone: a program copied a text and was closed, and no clipboard manager
// kept what it held (as under openbox). On a real X server, with that owner a
// second X client that quits before the paste. Ctrl+V, Shift+Insert and a
// middle click then paste nothing: the draft stays as typed, and the
// program goes on. (Qt 6.4's own text control ends the program there: a
// bare QTextEdit is no row of this table.)

#include "DazizivTelemetry/TelemetryFeedbackView.h"
#include "Testing/RealDesktop.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Setup/GrowingTextField.h"

#include <QPlainTextEdit>
#include <QProcess>

using namespace ChatFixture;

namespace {

// What the user had typed before pasting.
const QString draft = u"rascunho da pergunta"_s;

enum class Field { composer, focus, feedback };

// The text a field holds, whichever kind of editor it is.
QString textOf(QWidget* editor)
{
    if (auto* rich = qobject_cast<QTextEdit*>(editor))
        return rich->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        return plain->toPlainText();
    return {};
}

// Makes a program own the clipboard and quit; why not, when it could not.
QString ownClipboardAndQuit()
{
    QProcess owner;
    owner.start(QStringLiteral(ZOZODADI_CLIPBOARD_OWNER), {});
    if (!owner.waitForFinished(10'000))
        return u"the clipboard owner did not end: "_s + owner.errorString();
    if (owner.exitStatus() != QProcess::NormalExit || owner.exitCode() != 0)
        return u"the clipboard owner failed: "_s + QString::fromLocal8Bit(owner.readAllStandardError());
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Field)

class EmptyClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void pasteWithNoOwnerPastesNothing_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("gesture");
        for (const QString& gesture : { u"Ctrl+V"_s, u"Shift+Insert"_s, u"middle click"_s }) {
            QTest::newRow(qPrintable(u"composer, "_s + gesture)) << Field::composer << gesture;
            QTest::newRow(qPrintable(u"focus, "_s + gesture)) << Field::focus << gesture;
            QTest::newRow(qPrintable(u"feedback message, "_s + gesture)) << Field::feedback << gesture;
        }
    }
    void pasteWithNoOwnerPastesNothing()
    {
        QFETCH(Field, field);
        QFETCH(QString, gesture);
        Chat f;
        std::unique_ptr<QWidget> window;
        QWidget* editor = nullptr;
        switch (field) {
        case Field::composer:
            f.open();
            editor = f.field();
            break;
        case Field::focus: {
            auto* focus = new GrowingTextField(2, 5);
            window.reset(focus);
            editor = focus->editor();
            break;
        }
        case Field::feedback: {
            auto* feedback = new DazizivTelemetry::TelemetryFeedbackView({}, u"Zozodadi"_s);
            window.reset(feedback);
            editor = feedback->findChild<QPlainTextEdit*>();
            break;
        }
        }
        QVERIFY(editor);
        if (window) {
            window->resize(480, 240);
            window->show();
        }
        QWidget* top = editor->window();
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(top));
        editor->setFocus();
        QTest::keyClicks(editor, draft);
        QCOMPARE(textOf(editor), draft);

        const QString failure = ownClipboardAndQuit();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        if (gesture == u"Ctrl+V")
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        else if (gesture == u"Shift+Insert")
            QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
        else if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(editor))
            QTest::mouseClick(scrolled->viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
        QCOMPARE(textOf(editor), draft);
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(EmptyClipboardTest)
#include "EmptyClipboardTest.moc"
