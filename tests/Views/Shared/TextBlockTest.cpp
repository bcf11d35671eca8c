// A text block draws its document itself and lets a reader select and copy
// it: what it draws must be what the standard layout draws, a selection
// included, and the mouse and the keyboard must select what a reader of a
// text expects, while a block that is not selectable leaves both to the
// widget holding it.

#include "Views/Shared/TextBlock.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <memory>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

const QString text = u"Primeira linha do texto.\nSegunda parte, mais longa, com várias palavras que a quebram "
                     u"em mais de uma linha na largura do bloco."_s;

// Counts what reaches it past the block it holds.
class Holder : public QWidget {
public:
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    // Modifiers alone are not counted: a key click with them sends them too.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!QList { Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta }.contains(event->key()))
            ++keys;
    }
};

struct Shown {
    Holder holder;
    TextBlock* block = new TextBlock(TextBlock::Kind::plain, &holder);

    explicit Shown(bool selectable)
    {
        block->setContent(text, { Theme::text(17), Theme::ink, 0, 1 });
        block->setSelectable(selectable);
        block->setGeometry(0, 0, 300, block->heightForWidth(300));
        holder.resize(300, block->height());
        holder.show();
    }

    // Where the caret before `position` stands, on its line.
    QPoint at(int position) const
    {
        QTextCursor cursor(block->document());
        cursor.setPosition(position);
        const QRect caret = block->cursorRect(cursor);
        return QPoint(caret.x(), caret.center().y());
    }

    QString selected() const { return block->textCursor().selection().toPlainText(); }
};

void send(QWidget* widget, QEvent::Type type, QPoint point, ulong timestamp, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held, modifiers);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

enum class Gesture { drag, doubleClick, doubleClickAndDrag, tripleClick, shiftClick };

} // namespace

Q_DECLARE_METATYPE(Gesture)

class TextBlockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // Drawn with a selection, in the colours of a block that does not hold
    // the keyboard, the block looks as the standard layout draws the text.
    void drawsAsTheStandardLayout_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("no selection") << 0 << 0;
        QTest::newRow("inside a line") << 3 << 20;
        QTest::newRow("across paragraphs") << 10 << int(text.indexOf(u"mais longa"_s));
    }
    void drawsAsTheStandardLayout()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Shown shown(true);
        QPalette colours = shown.block->palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
        colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::blue);
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
        shown.block->setPalette(colours);
        QTextCursor selection(shown.block->document());
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        shown.block->setTextCursor(selection);

        // On white paper, as a page holds it.
        const QSize size = shown.block->size();
        QPalette paper = shown.holder.palette();
        paper.setColor(QPalette::Window, Qt::white);
        shown.holder.setPalette(paper);
        shown.holder.setAutoFillBackground(true);
        QImage block(size, QImage::Format_ARGB32_Premultiplied);
        shown.holder.render(&block);

        std::unique_ptr<QTextDocument> twin(shown.block->document()->clone());
        twin->setDocumentLayout(nullptr);
        twin->setDefaultFont(shown.block->document()->defaultFont());
        twin->setDefaultTextOption(shown.block->document()->defaultTextOption());
        twin->setDocumentMargin(0);
        twin->setTextWidth(size.width());
        QAbstractTextDocumentLayout::PaintContext context;
        if (from != to) {
            QTextCursor twinSelection(twin.get());
            twinSelection.setPosition(from);
            twinSelection.setPosition(to, QTextCursor::KeepAnchor);
            QAbstractTextDocumentLayout::Selection drawn { twinSelection, {} };
            drawn.format.setBackground(Qt::blue);
            drawn.format.setForeground(Qt::white);
            context.selections.append(drawn);
        }
        QImage standard(size, QImage::Format_ARGB32_Premultiplied);
        standard.fill(Qt::white);
        QPainter painter(&standard);
        twin->documentLayout()->draw(&painter, context);
        painter.end();
        QVERIFY(block == standard);
    }

    void theMouseSelects_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        const int line = int(text.indexOf(u"linha"_s));
        const int second = int(text.indexOf(u"Segunda"_s));
        QTest::newRow("drag") << Gesture::drag << 0 << line + 5 << u"Primeira linha"_s;
        QTest::newRow("drag backwards") << Gesture::drag << line + 5 << 0 << u"Primeira linha"_s;
        QTest::newRow("drag across paragraphs")
            << Gesture::drag << line + 9 << second + 7 << u"texto.\nSegunda"_s;
        QTest::newRow("double click takes the word") << Gesture::doubleClick << line + 2 << line + 2 << u"linha"_s;
        QTest::newRow("double click, then drag by words")
            << Gesture::doubleClickAndDrag << 3 << line + 11 << u"Primeira linha do texto"_s;
        QTest::newRow("double click, then drag back by words")
            << Gesture::doubleClickAndDrag << line + 11 << line + 2 << u"linha do texto"_s;
        QTest::newRow("triple click takes the paragraph")
            << Gesture::tripleClick << second + 20 << second + 20 << text.mid(second);
        QTest::newRow("shift click extends") << Gesture::shiftClick << second << second + 13 << u"Segunda parte"_s;
    }
    void theMouseSelects()
    {
        QFETCH(Gesture, gesture);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        Shown shown(true);
        TextBlock* block = shown.block;
        const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        ulong time = 1'000'000;
        const auto doubleClick = [&](QPoint point) {
            send(block, QEvent::MouseButtonPress, point, time += 10);
            send(block, QEvent::MouseButtonRelease, point, time += 10);
            send(block, QEvent::MouseButtonPress, point, time += 10);
            send(block, QEvent::MouseButtonDblClick, point, time);
        };
        switch (gesture) {
        case Gesture::drag:
            send(block, QEvent::MouseButtonPress, shown.at(from), time += 10);
            send(block, QEvent::MouseMove, shown.at((from + to) / 2), time += 10);
            send(block, QEvent::MouseMove, shown.at(to), time += 10);
            break;
        case Gesture::doubleClick:
            doubleClick(shown.at(from));
            break;
        case Gesture::doubleClickAndDrag:
            doubleClick(shown.at(from));
            send(block, QEvent::MouseMove, shown.at(to), time += 10);
            break;
        case Gesture::tripleClick:
            doubleClick(shown.at(from));
            send(block, QEvent::MouseButtonRelease, shown.at(from), time += 10);
            send(block, QEvent::MouseButtonPress, shown.at(from), time += 10);
            break;
        case Gesture::shiftClick:
            send(block, QEvent::MouseButtonPress, shown.at(from), time += 10);
            send(block, QEvent::MouseButtonRelease, shown.at(from), time += 10);
            send(block, QEvent::MouseButtonPress, shown.at(to), time += interval * 2, Qt::ShiftModifier);
            break;
        }
        send(block, QEvent::MouseButtonRelease, shown.at(to), time += 10);
        QCOMPARE(shown.selected(), expected);
        // The selection is the desktop's too, where it has one.
        if (QApplication::clipboard()->supportsSelection())
            QCOMPARE(QApplication::clipboard()->text(QClipboard::Selection), expected);
        QCOMPARE(shown.holder.presses, 0);
    }

    // A press after a double click, but later than a double click's time,
    // starts a new selection rather than taking the paragraph.
    void aLatePressIsNotATripleClick()
    {
        Shown shown(true);
        const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPoint word = shown.at(3);
        send(shown.block, QEvent::MouseButtonPress, word, 100);
        send(shown.block, QEvent::MouseButtonRelease, word, 110);
        send(shown.block, QEvent::MouseButtonPress, word, 120);
        send(shown.block, QEvent::MouseButtonDblClick, word, 120);
        send(shown.block, QEvent::MouseButtonRelease, word, 130);
        QCOMPARE(shown.selected(), u"Primeira"_s);
        send(shown.block, QEvent::MouseButtonPress, word, 120 + interval + 1);
        send(shown.block, QEvent::MouseButtonRelease, word, 130 + interval + 1);
        QVERIFY(!shown.block->textCursor().hasSelection());
        QCOMPARE(shown.block->textCursor().position(), 3);
    }

    // Held by the keyboard, the block selects with the standard keys and
    // copies the text as it reads, one paragraph a line.
    void theKeyboardSelectsAndCopies()
    {
        Shown shown(true);
        TextBlock* block = shown.block;
        QCOMPARE(block->focusPolicy(), Qt::ClickFocus);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(block, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(shown.selected(), u"Primeira"_s);
        QTest::keyClick(block, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(shown.selected(), u"Primeira "_s);
        QTest::keyClick(block, Qt::Key_Right);
        QVERIFY(!block->textCursor().hasSelection());
        QTest::keyClick(block, Qt::Key_Down, Qt::ShiftModifier);
        // Down from the end of that selection, into the line below.
        QVERIFY2(shown.selected().startsWith(u"linha do texto.\nSegu"_s), qPrintable(shown.selected()));
        QCOMPARE(block->textCursor().block().blockNumber(), 1);

        QApplication::clipboard()->clear();
        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(block, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QCOMPARE(shown.holder.keys, 0);
        // A key the block has no use for goes on to its holder.
        QTest::keyClick(block, Qt::Key_Space);
        QCOMPARE(shown.holder.keys, 1);
    }

    // Not selectable, the block takes neither the mouse nor the keyboard:
    // a row holding it gets the press, as if the text were painted on it.
    void aBlockNotSelectableLeavesThemToItsHolder()
    {
        Shown shown(false);
        TextBlock* block = shown.block;
        QCOMPARE(block->focusPolicy(), Qt::NoFocus);
        QTest::mousePress(block, Qt::LeftButton, {}, shown.at(0));
        QTest::mouseMove(block, shown.at(12));
        QTest::mouseRelease(block, Qt::LeftButton, {}, shown.at(12));
        QTest::mouseDClick(block, Qt::LeftButton, {}, shown.at(3));
        QVERIFY(shown.holder.presses >= 2);
        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(shown.holder.keys, 1);
        QVERIFY(!block->textCursor().hasSelection());

        // Made unselectable, a block lets its selection go.
        Shown selectable(true);
        QTest::keyClick(selectable.block, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(selectable.block->textCursor().hasSelection());
        selectable.block->setSelectable(false);
        QVERIFY(!selectable.block->textCursor().hasSelection());
    }

    // A new text drops the selection made in the old one.
    void aNewTextDropsTheSelection()
    {
        Shown shown(true);
        QTest::keyClick(shown.block, Qt::Key_A, Qt::ControlModifier);
        shown.block->setText(u"Outro texto"_s);
        QVERIFY(!shown.block->textCursor().hasSelection());
        QCOMPARE(shown.block->textCursor().document(), shown.block->document());
        QTest::keyClick(shown.block, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(shown.selected(), u"Outro texto"_s);
    }
};

QTEST_MAIN(TextBlockTest)
#include "TextBlockTest.moc"
