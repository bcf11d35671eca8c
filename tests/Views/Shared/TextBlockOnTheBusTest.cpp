// A text block as a screen reader on the desktop meets it: asked over a real
// accessibility bus, it gives its text, where each character stands and which
// character stands at a point, and its selection; a selection made with the
// mouse is heard, and one set by the reader is the block's; and it answers
// as Qt's own read-only text control answers.

#include "Look/Theme.h"
#include "Testing/AccessibilityBus.h"
#include "Testing/RealDesktop.h"
#include "Views/Shared/TextBlock.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

const QString answer = u"O conselho aprovou o plano[1] depois de ouvir as regiões.\n"
                       u"A votação foi unânime, com duas abstenções[2][3] registradas em ata."_s;
const QString text = u"org.a11y.atspi.Text"_s;

} // namespace

class TextBlockOnTheBusTest : public AccessibilityBus::ListeningTest {
    Q_OBJECT
private Q_SLOTS:
    void aReaderReadsAndSelectsTheText()
    {
        QWidget window;
        auto* block = new TextBlock(TextBlock::Kind::answer, &window);
        block->setContent(answer, { Theme::text(13.5), Theme::ink, 4, 1 });
        block->setSelectable(true);
        block->setGeometry(10, 10, 320, block->heightForWidth(320));
        window.resize(340, block->height() + 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = AccessibilityBus::Listener::pathOf(block);
        const QString shown = block->document()->toPlainText();

        QCOMPARE(listener().property(path, text, u"CharacterCount"_s).toInt(), shown.size());
        QCOMPARE(listener().ask(path, text, u"GetText"_s, { 0, -1 }).value(0).toString(), shown);
        QCOMPARE(listener().ask(path, text, u"GetText"_s, { 2, 10 }).value(0).toString(), shown.mid(2, 8));

        // Each character's box, on the screen, names that character again;
        // boxes on the second paragraph stand below those of the first.
        const int second = int(shown.indexOf(u"A votação"_s));
        int firstTop = -1;
        for (const int offset : { 0, 5, int(shown.indexOf(u"regiões"_s)) + 2, second, second + 4 }) {
            const QVariantList box = listener().ask(path, text, u"GetCharacterExtents"_s, { offset, 0u });
            QCOMPARE(box.size(), 4);
            const int x = box.at(0).toInt(), y = box.at(1).toInt(), w = box.at(2).toInt(), h = box.at(3).toInt();
            QVERIFY2(w > 0 && h > 0, qPrintable(u"%1: %2×%3"_s.arg(offset).arg(w).arg(h)));
            const QRect onScreen(block->mapToGlobal(QPoint(0, 0)), block->size());
            QVERIFY(onScreen.contains(QPoint(x + w / 2, y + h / 2)));
            QCOMPARE(listener().ask(path, text, u"GetOffsetAtPoint"_s, { x + w / 2, y + h / 2, 0u }).value(0).toInt(),
                offset);
            if (offset == 0)
                firstTop = y;
            if (offset >= second)
                QVERIFY(y > firstTop);
        }

        // A word taken by a double click is heard as a change of selection,
        // and read back as the selection.
        listener().clear();
        QTextCursor word(block->document());
        word.setPosition(int(shown.indexOf(u"aprovou"_s)) + 3);
        QTest::mouseDClick(block->viewport(), Qt::LeftButton, {}, block->cursorRect(word).center());
        QCOMPARE(block->textCursor().selectedText(), u"aprovou"_s);
        QTRY_VERIFY(!listener().of(u"TextSelectionChanged"_s, path).isEmpty());
        QCOMPARE(listener().ask(path, text, u"GetNSelections"_s).value(0).toInt(), 1);
        const int start = int(shown.indexOf(u"aprovou"_s));
        QCOMPARE(listener().ask(path, text, u"GetSelection"_s, { 0 }), (QVariantList { start, start + 7 }));

        // A selection the reader sets is the block's, and drawn.
        QVERIFY(listener().ask(path, text, u"SetSelection"_s, { 0, second, second + 9 }).value(0).toBool());
        QCOMPARE(block->textCursor().selection().toPlainText(), u"A votação"_s);
        QVERIFY(listener().ask(path, text, u"RemoveSelection"_s, { 0 }).value(0).toBool());
        QVERIFY(!block->textCursor().hasSelection());
        QCOMPARE(listener().ask(path, text, u"GetNSelections"_s).value(0).toInt(), 0);
    }

    // What a screen reader asks of a text block and of Qt's own read-only
    // text control holding the same text gets the same answers over the
    // bus: the line, the word and the sentence at each offset, the
    // attributes there, and a caret move heard at each key, in text that
    // reads left to right, right to left and both.
    void readAsQtsControl_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("left to right") << answer;
        QTest::newRow("right to left")
            << u"שלום עולם, זה טקסט ארוך בעברית שנשבר לכמה שורות ברוחב הבלוק.\nפסקה שנייה."_s;
        QTest::newRow("mixed") << u"O conselho votou שלום עולם em 2019 [1], e depois ouviu as regiões מכל הארץ."_s;
    }
    void readAsQtsControl()
    {
        QFETCH(QString, written);
        QWidget window;
        auto* block = new TextBlock(TextBlock::Kind::answer, &window);
        block->setContent(written, { Theme::text(13.5), Theme::ink, 4, 1 });
        block->setSelectable(true);
        block->setGeometry(10, 10, 320, block->heightForWidth(320));
        auto* standard = new QTextEdit(&window);
        TextBlock::bare(standard);
        standard->setFont(Theme::text(13.5));
        QTextDocument* copy = block->document()->clone(standard);
        copy->setDocumentLayout(nullptr);
        standard->setDocument(copy);
        standard->setReadOnly(true);
        standard->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        standard->setGeometry(10, block->height() + 20, 320, block->height());
        window.resize(340, 2 * block->height() + 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString ours = AccessibilityBus::Listener::pathOf(block);
        const QString theirs = AccessibilityBus::Listener::pathOf(standard);
        const int count = listener().property(ours, text, u"CharacterCount"_s).toInt();
        QCOMPARE(count, listener().property(theirs, text, u"CharacterCount"_s).toInt());
        // Boundaries as AT-SPI numbers them: word start, sentence start, line start.
        for (int offset = 0; offset < count; offset += 5) {
            for (const uint boundary : { 1u, 3u, 5u }) {
                QCOMPARE(listener().ask(ours, text, u"GetTextAtOffset"_s, { offset, boundary }),
                    listener().ask(theirs, text, u"GetTextAtOffset"_s, { offset, boundary }));
            }
            QCOMPARE(attributes(ours, offset), attributes(theirs, offset));
        }

        // The caret heard moving at each key, at the same offsets.
        const auto heardMoves = [&](QTextEdit* edit, const QString& path) {
            listener().clear();
            edit->setFocus();
            QTextCursor start(edit->document());
            start.setPosition(3);
            edit->setTextCursor(start);
            for (const auto& [key, modifiers] :
                { std::pair { Qt::Key_Right, Qt::NoModifier }, std::pair { Qt::Key_Right, Qt::NoModifier },
                    std::pair { Qt::Key_End, Qt::NoModifier }, std::pair { Qt::Key_Left, Qt::ShiftModifier } })
                QTest::keyClick(edit, key, modifiers);
            QList<int> moves;
            QTest::qWaitFor([&] { return listener().of(u"TextCaretMoved"_s, path).size() >= 4; }, 3000);
            for (const AccessibilityBus::Event& event : listener().of(u"TextCaretMoved"_s, path))
                moves << event.detail1;
            return moves;
        };
        const QList<int> ourMoves = heardMoves(block, ours);
        QVERIFY(ourMoves.size() >= 4);
        QCOMPARE(ourMoves, heardMoves(standard, theirs));
    }

private:
    // The attributes of the run at `offset` of the text at `path`, and where
    // the run starts and ends, as the bus gives them.
    QStringList attributes(const QString& path, int offset)
    {
        const QVariantList reply = listener().ask(path, text, u"GetAttributeRun"_s, { offset, false });
        if (reply.size() != 3)
            return { u"no reply"_s };
        QMap<QString, QString> map;
        reply.at(0).value<QDBusArgument>() >> map;
        QStringList told;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            told << it.key() + u'=' + it.value();
        told << u"[%1,%2)"_s.arg(reply.at(1).toInt()).arg(reply.at(2).toInt());
        return told;
    }
};

// On a desktop of its own: Qt's bridge to the desktop's accessibility comes
// with its X11 platform only.
ZOZODADI_REAL_DESKTOP_MAIN(TextBlockOnTheBusTest)

#include "TextBlockOnTheBusTest.moc"
