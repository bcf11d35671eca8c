// A text block as a screen reader on the desktop meets it: asked over a real
// accessibility bus, it gives its text, where each character stands and which
// character stands at a point, and its selection; a selection made with the
// mouse is heard, and one set by the reader is the block's.

#include "Views/Shared/TextBlock.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Testing/AccessibilityBus.h"
#include "Testing/RealDesktop.h"

#include <QApplication>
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

class TextBlockOnTheBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        m_listener = std::make_unique<AccessibilityBus::Listener>();
        QVERIFY2(m_listener->waitUntilHeard(), qPrintable(m_listener->failure()));
    }

    void cleanupTestCase() { m_listener.reset(); }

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

        QCOMPARE(m_listener->property(path, text, u"CharacterCount"_s).toInt(), shown.size());
        QCOMPARE(m_listener->ask(path, text, u"GetText"_s, { 0, -1 }).value(0).toString(), shown);
        QCOMPARE(m_listener->ask(path, text, u"GetText"_s, { 2, 10 }).value(0).toString(), shown.mid(2, 8));

        // Each character's box, on the screen, names that character again;
        // boxes on the second paragraph stand below those of the first.
        const int second = int(shown.indexOf(u"A votação"_s));
        int firstTop = -1;
        for (const int offset : { 0, 5, int(shown.indexOf(u"regiões"_s)) + 2, second, second + 4 }) {
            const QVariantList box = m_listener->ask(path, text, u"GetCharacterExtents"_s, { offset, 0u });
            QCOMPARE(box.size(), 4);
            const int x = box.at(0).toInt(), y = box.at(1).toInt(), w = box.at(2).toInt(), h = box.at(3).toInt();
            QVERIFY2(w > 0 && h > 0, qPrintable(u"%1: %2×%3"_s.arg(offset).arg(w).arg(h)));
            const QRect onScreen(block->mapToGlobal(QPoint(0, 0)), block->size());
            QVERIFY(onScreen.contains(QPoint(x + w / 2, y + h / 2)));
            QCOMPARE(
                m_listener->ask(path, text, u"GetOffsetAtPoint"_s, { x + w / 2, y + h / 2, 0u }).value(0).toInt(),
                offset);
            if (offset == 0)
                firstTop = y;
            if (offset >= second)
                QVERIFY(y > firstTop);
        }

        // A word taken by a double click is heard as a change of selection,
        // and read back as the selection.
        m_listener->clear();
        QTextCursor word(block->document());
        word.setPosition(int(shown.indexOf(u"aprovou"_s)) + 3);
        QTest::mouseDClick(block, Qt::LeftButton, {}, block->cursorRect(word).center());
        QCOMPARE(block->textCursor().selectedText(), u"aprovou"_s);
        QTRY_VERIFY(!m_listener->of(u"TextSelectionChanged"_s, path).isEmpty());
        QCOMPARE(m_listener->ask(path, text, u"GetNSelections"_s).value(0).toInt(), 1);
        const int start = int(shown.indexOf(u"aprovou"_s));
        QCOMPARE(m_listener->ask(path, text, u"GetSelection"_s, { 0 }), (QVariantList { start, start + 7 }));

        // A selection the reader sets is the block's, and drawn.
        QVERIFY(m_listener->ask(path, text, u"SetSelection"_s, { 0, second, second + 9 }).value(0).toBool());
        QCOMPARE(block->textCursor().selection().toPlainText(), u"A votação"_s);
        QVERIFY(m_listener->ask(path, text, u"RemoveSelection"_s, { 0 }).value(0).toBool());
        QVERIFY(!block->textCursor().hasSelection());
        QCOMPARE(m_listener->ask(path, text, u"GetNSelections"_s).value(0).toInt(), 0);
    }

private:
    std::unique_ptr<AccessibilityBus::Listener> m_listener;
};

// On a desktop of its own: Qt's bridge to the desktop's accessibility comes
// with its X11 platform only.
ZOZODADI_REAL_DESKTOP_MAIN(TextBlockOnTheBusTest)

#include "TextBlockOnTheBusTest.moc"
