// A text block is Qt's read-only text control under the paper's look: driven
// with the same keys and mouse as a plain read-only QTextEdit holding the
// same text, it must end with the same caret and selection, in text that
// reads left to right, right to left and both, and tell assistive tools the
// same lines, words and caret moves. What it adds stands beside: no caret
// drawn, the standard menu in Portuguese, one selection at a time among the
// blocks, a drag past the edge of the list scrolling it, and a block that is
// not selectable leaving the mouse and the keys to the row holding it.

#include "Views/Shared/TextBlock.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Testing/AccessibilityEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLibraryInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QVBoxLayout>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

const QString leftToRight = u"Primeira linha do texto.\nSegunda parte, mais longa, com várias palavras que a quebram "
                            u"em mais de uma linha na largura do bloco."_s;
const QString rightToLeft = u"שלום עולם, זה טקסט ארוך בעברית שנשבר לכמה שורות ברוחב הבלוק.\nפסקה שנייה."_s;
const QString mixed = u"O conselho votou שלום עולם em 2019, e depois ouviu as regiões מכל הארץ."_s;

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

constexpr int width = 300;

// A text block and, beside it, Qt's read-only text control holding the same
// text in the same face at the same width: the standard to match.
struct Pair {
    Holder holder;
    TextBlock* block = new TextBlock(TextBlock::Kind::plain, &holder);
    QTextEdit* standard = new QTextEdit(&holder);

    explicit Pair(const QString& text)
    {
        const QFont face = Theme::text(17);
        block->setContent(text, { face, Theme::ink, 0, 1 });
        block->setSelectable(true);
        block->setGeometry(0, 0, width, block->heightForWidth(width));
        TextBlock::bare(standard);
        standard->setFont(face);
        // The very text the block shows, its formats too, laid out by Qt.
        QTextDocument* copy = block->document()->clone(standard);
        copy->setDocumentLayout(nullptr);
        standard->setDocument(copy);
        standard->setReadOnly(true);
        standard->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        standard->setGeometry(0, block->height() + 10, width, block->height());
        holder.resize(width, 2 * block->height() + 10);
        holder.show();
    }

    // Where the caret before `position` stands in `edit`, on its line, in
    // its viewport.
    static QPoint at(QTextEdit* edit, int position)
    {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        const QRect caret = edit->cursorRect(cursor);
        return QPoint(caret.x(), caret.center().y());
    }
};

struct Step {
    enum Kind { key, press, move, release, doubleClick };
    Kind kind;
    // The key, or the position in the text the mouse goes to.
    int value;
    Qt::KeyboardModifiers modifiers = {};
};

void send(QWidget* widget, QEvent::Type type, QPoint point, ulong timestamp, Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held, modifiers);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

// Plays `steps` on `edit`, a click's gestures on its viewport, as the user
// gives them: the keyboard's to the widget that has the focus.
void play(QTextEdit* edit, const QList<Step>& steps)
{
    edit->setFocus();
    ulong time = 1'000'000;
    for (const Step& step : steps) {
        const QPoint point = step.kind == Step::key ? QPoint() : Pair::at(edit, step.value);
        switch (step.kind) {
        case Step::key:
            QTest::keyClick(edit, Qt::Key(step.value), step.modifiers);
            break;
        case Step::press:
            send(edit->viewport(), QEvent::MouseButtonPress, point, time += 10, step.modifiers);
            break;
        case Step::move:
            send(edit->viewport(), QEvent::MouseMove, point, time += 10, step.modifiers);
            break;
        case Step::release:
            send(edit->viewport(), QEvent::MouseButtonRelease, point, time += 10, step.modifiers);
            break;
        case Step::doubleClick:
            send(edit->viewport(), QEvent::MouseButtonPress, point, time += 10, step.modifiers);
            send(edit->viewport(), QEvent::MouseButtonRelease, point, time += 10, step.modifiers);
            send(edit->viewport(), QEvent::MouseButtonPress, point, time += 10, step.modifiers);
            send(edit->viewport(), QEvent::MouseButtonDblClick, point, time, step.modifiers);
            break;
        }
    }
}

// What a reader is told of `edit`'s text at `offset`: its line and word, and
// the attributes there, as assistive tools ask for them.
QStringList toldAt(QTextEdit* edit, int offset)
{
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit)->textInterface();
    QStringList told;
    for (const QAccessible::TextBoundaryType boundary : { QAccessible::CharBoundary, QAccessible::WordBoundary,
             QAccessible::LineBoundary, QAccessible::ParagraphBoundary }) {
        int start = -1, end = -1;
        const QString piece = text->textAtOffset(offset, boundary, &start, &end);
        told << u"%1 [%2,%3)"_s.arg(piece).arg(start).arg(end);
    }
    int start = -1, end = -1;
    told << text->attributes(offset, &start, &end) + u" [%1,%2)"_s.arg(start).arg(end);
    return told;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TextBlockTest : public QObject {
    Q_OBJECT

    QTranslator m_portuguese;

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // The program speaks Qt's own texts in Portuguese (App/QtTranslations).
        QVERIFY(m_portuguese.load(QLocale(QLocale::Portuguese, QLocale::Brazil), u"qt"_s, u"_"_s,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&m_portuguese);
    }

    // The same keys and the same gestures of the mouse leave the block and
    // Qt's control with the same caret and the same selection; the arrows
    // move as the text is seen, right to left included.
    void movesAndSelectsAsQtsControl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Step>>("steps");
        const int second = int(leftToRight.indexOf(u"Segunda"_s));
        const int rtlWord = int(rightToLeft.indexOf(u"עולם"_s));
        const int mixedHebrew = int(mixed.indexOf(u"שלום"_s));
        const auto keys = [](std::initializer_list<std::pair<int, Qt::KeyboardModifiers>> pressed) {
            QList<Step> steps { { Step::press, 3 }, { Step::release, 3 } };
            for (const auto& [key, modifiers] : pressed)
                steps.append({ Step::key, key, modifiers });
            return steps;
        };
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers word = Qt::ShiftModifier | Qt::ControlModifier;
        for (const auto& [name, text] : { std::pair { u"left to right"_s, leftToRight },
                 std::pair { u"right to left"_s, rightToLeft }, std::pair { u"mixed"_s, mixed } }) {
            const auto row = [&](const QString& what) { return qPrintable(name + u", "_s + what); };
            QTest::newRow(row(u"Right"_s)) << text << keys({ { Qt::Key_Right, none } });
            QTest::newRow(row(u"Left"_s)) << text << keys({ { Qt::Key_Left, none } });
            QTest::newRow(row(u"Shift+Right ×3"_s))
                << text << keys({ { Qt::Key_Right, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, shift } });
            QTest::newRow(row(u"Shift+Left ×2"_s))
                << text << keys({ { Qt::Key_Left, shift }, { Qt::Key_Left, shift } });
            QTest::newRow(row(u"Ctrl+Shift+Right"_s)) << text << keys({ { Qt::Key_Right, word } });
            QTest::newRow(row(u"Shift+End, Shift+Down"_s))
                << text << keys({ { Qt::Key_End, shift }, { Qt::Key_Down, shift } });
            QTest::newRow(row(u"Home, Shift+Down"_s))
                << text << keys({ { Qt::Key_Home, none }, { Qt::Key_Down, shift } });
            QTest::newRow(row(u"Ctrl+A"_s)) << text << keys({ { Qt::Key_A, Qt::ControlModifier } });
            QTest::newRow(row(u"drag"_s))
                << text
                << QList<Step> { { Step::press, 2 }, { Step::move, 10 }, { Step::move, 30 }, { Step::release, 30 } };
            QTest::newRow(row(u"drag backwards"_s))
                << text << QList<Step> { { Step::press, 30 }, { Step::move, 12 }, { Step::release, 12 } };
            QTest::newRow(row(u"double click"_s))
                << text << QList<Step> { { Step::doubleClick, 6 }, { Step::release, 6 } };
            QTest::newRow(row(u"shift click"_s)) << text
                                                 << QList<Step> { { Step::press, 4 }, { Step::release, 4 },
                                                        { Step::press, 25, shift }, { Step::release, 25, shift } };
        }
        QTest::newRow("left to right, drag across paragraphs")
            << leftToRight
            << QList<Step> { { Step::press, 9 }, { Step::move, second + 7 }, { Step::release, second + 7 } };
        QTest::newRow("right to left, from the second word")
            << rightToLeft
            << QList<Step> { { Step::press, rtlWord }, { Step::release, rtlWord }, { Step::key, Qt::Key_Right },
                   { Step::key, Qt::Key_Right, shift } };
        QTest::newRow("mixed, into the Hebrew")
            << mixed
            << QList<Step> { { Step::press, mixedHebrew - 1 }, { Step::release, mixedHebrew - 1 },
                   { Step::key, Qt::Key_Right }, { Step::key, Qt::Key_Right }, { Step::key, Qt::Key_Right, shift } };
    }
    void movesAndSelectsAsQtsControl()
    {
        QFETCH(QString, text);
        QFETCH(QList<Step>, steps);
        Pair pair(text);
        play(pair.block, steps);
        play(pair.standard, steps);
        const QTextCursor ours = pair.block->textCursor();
        const QTextCursor theirs = pair.standard->textCursor();
        QCOMPARE(ours.position(), theirs.position());
        QCOMPARE(ours.anchor(), theirs.anchor());
        QCOMPARE(ours.selectedText(), theirs.selectedText());
        QCOMPARE(pair.holder.presses, 0);
        QCOMPARE(pair.holder.keys, 0);
    }

    // In text that reads right to left, Right moves the caret to the right,
    // as the text is seen: back in the text.
    void rightMovesLeftInHebrew()
    {
        Pair pair(rightToLeft);
        QTextCursor cursor = pair.block->textCursor();
        cursor.setPosition(3);
        pair.block->setTextCursor(cursor);
        pair.block->setFocus();
        const int before = pair.block->cursorRect().x();
        QTest::keyClick(pair.block, Qt::Key_Right);
        QCOMPARE(pair.block->textCursor().position(), 2);
        QVERIFY(pair.block->cursorRect().x() > before);
    }

    // Assistive tools are told the same lines, words and attributes of the
    // block as of Qt's control, at every kind of offset, and hear the same
    // caret move at every key and a new text when it changes.
    void toldAsQtsControl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("left to right") << leftToRight;
        QTest::newRow("right to left") << rightToLeft;
        QTest::newRow("mixed") << mixed;
    }
    void toldAsQtsControl()
    {
        QFETCH(QString, text);
        AccessibilityEvents heard;
        Pair pair(text);
        for (int offset = 0; offset < text.size(); offset += 7)
            QCOMPARE(toldAt(pair.block, offset), toldAt(pair.standard, offset));

        const auto moves = [&](QTextEdit* edit) {
            QList<int> told;
            for (const AccessibilityEvents::Event& event : heard.events()) {
                if (event.type == QAccessible::TextCaretMoved && event.object == edit)
                    told << QAccessible::queryAccessibleInterface(edit)->textInterface()->cursorPosition();
            }
            return told;
        };
        heard.clear();
        const QList<Step> keys { { Step::press, 1 }, { Step::release, 1 }, { Step::key, Qt::Key_Right },
            { Step::key, Qt::Key_Right }, { Step::key, Qt::Key_End }, { Step::key, Qt::Key_Left, Qt::ShiftModifier } };
        play(pair.block, keys);
        play(pair.standard, keys);
        QVERIFY(!moves(pair.block).isEmpty());
        QCOMPARE(moves(pair.block).size(), moves(pair.standard).size());

        heard.clear();
        pair.block->setText(u"Outro texto"_s);
        QVERIFY(!heard.of(QAccessible::TextUpdated, pair.block).isEmpty()
            || !heard.of(QAccessible::TextInserted, pair.block).isEmpty());
    }

    // A block shows no caret, as no read-only text does; the keys still
    // move from where it stands.
    void noCaretIsDrawn()
    {
        Pair pair(leftToRight);
        // A new text comes in a document of its own: it draws no caret
        // either.
        pair.block->setContent(leftToRight + u" de novo"_s, pair.block->look());
        QCOMPARE(pair.block->cursorWidth(), 0);
        play(pair.block, { { Step::press, 3 }, { Step::release, 3 }, { Step::key, Qt::Key_Right } });
        QCOMPARE(pair.block->textCursor().position(), 4);
        // Drawn with the focus, just after a key (the caret's blink on), as
        // without it.
        QTRY_VERIFY(pair.block->hasFocus());
        QTest::keyClick(pair.block, Qt::Key_Left);
        const QImage focused = pair.block->viewport()->grab().toImage();
        pair.block->clearFocus();
        QCOMPARE(pair.block->viewport()->grab().toImage(), focused);
    }

    // The right button gives the standard menu, in Portuguese: copy and
    // select all.
    void theMenuIsTheStandardOneInPortuguese()
    {
        Pair pair(leftToRight);
        QCOMPARE(pair.block->contextMenuPolicy(), Qt::DefaultContextMenu);
        play(pair.block, { { Step::doubleClick, 3 }, { Step::release, 3 } });
        std::unique_ptr<QMenu> menu(pair.block->createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible())
                entries << action->text().remove(u'&').section(u'\t', 0, 0)
                        + (action->isEnabled() ? QString() : u" (off)"_s);
        }
        QVERIFY2(entries.contains(u"Copiar"_s), qPrintable(entries.join(u", "_s)));
        QVERIFY2(entries.contains(u"Selecionar tudo"_s), qPrintable(entries.join(u", "_s)));
        QApplication::clipboard()->clear();
        for (QAction* action : menu->actions()) {
            if (action->text().remove(u'&').section(u'\t', 0, 0) == u"Copiar")
                action->trigger();
        }
        QCOMPARE(QApplication::clipboard()->text(), u"Primeira"_s);
    }

    // One selection stands at a time: starting one in another block lets
    // the old one go.
    void oneSelectionAtATime()
    {
        Holder holder;
        auto* layout = new QVBoxLayout(&holder);
        TextBlock* first = new TextBlock;
        TextBlock* second = new TextBlock;
        for (TextBlock* block : { first, second }) {
            block->setContent(leftToRight, { Theme::text(17), Theme::ink, 0, 1 });
            block->setSelectable(true);
            layout->addWidget(block);
        }
        holder.resize(width, 600);
        holder.show();
        play(first, { { Step::doubleClick, 3 }, { Step::release, 3 } });
        QVERIFY(first->textCursor().hasSelection());
        play(second, { { Step::press, 2 }, { Step::move, 12 }, { Step::release, 12 } });
        QVERIFY(second->textCursor().hasSelection());
        QVERIFY(!first->textCursor().hasSelection());
    }

    // A selection dragged past the bottom of the list that holds the block
    // scrolls the list and grows into the lines it brings into view.
    void aDragPastTheEdgeScrollsTheList()
    {
        QScrollArea list;
        auto* page = new QWidget;
        auto* block = new TextBlock(TextBlock::Kind::plain, page);
        block->setContent((leftToRight + u'\n').repeated(8), { Theme::text(17), Theme::ink, 0, 1 });
        block->setSelectable(true);
        block->setGeometry(0, 0, width, block->heightForWidth(width));
        page->resize(width, block->height());
        list.setWidget(page);
        list.resize(width + 20, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* bar = list.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPoint start = Pair::at(block, 2);
        send(block->viewport(), QEvent::MouseButtonPress, start, 1000, {});
        // Below the list's bottom edge.
        const QPoint below = block->viewport()->mapFrom(list.viewport(), QPoint(40, list.viewport()->height() + 30));
        send(block->viewport(), QEvent::MouseMove, below, 1010, {});
        QTRY_VERIFY(bar->value() >= 60);
        const int shownEnd = block->textCursor().position();
        QTRY_VERIFY(block->textCursor().position() > shownEnd);
        send(block->viewport(), QEvent::MouseButtonRelease, below, 5000, {});
        const int stopped = bar->value();
        QTest::qWait(100);
        QCOMPARE(bar->value(), stopped);
    }

    // Not selectable, the block takes neither the mouse nor the keyboard:
    // a row holding it gets the press, as if the text were painted on it.
    void aBlockNotSelectableLeavesThemToItsHolder()
    {
        Pair pair(leftToRight);
        TextBlock* block = pair.block;
        block->setSelectable(false);
        QCOMPARE(block->focusPolicy(), Qt::NoFocus);
        QCOMPARE(block->contextMenuPolicy(), Qt::NoContextMenu);
        QTest::mousePress(block->viewport(), Qt::LeftButton, {}, Pair::at(block, 0));
        QTest::mouseRelease(block->viewport(), Qt::LeftButton, {}, Pair::at(block, 12));
        QTest::mouseDClick(block->viewport(), Qt::LeftButton, {}, Pair::at(block, 3));
        QVERIFY(pair.holder.presses >= 2);
        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!block->textCursor().hasSelection());
    }

    // A new text drops the selection made in the old one.
    void aNewTextDropsTheSelection()
    {
        Pair pair(leftToRight);
        pair.block->setFocus();
        QTest::keyClick(pair.block, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(pair.block->textCursor().hasSelection());
        pair.block->setText(u"Outro texto"_s);
        QVERIFY(!pair.block->textCursor().hasSelection());
        QTest::keyClick(pair.block, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(pair.block->textCursor().selectedText(), u"Outro texto"_s);
    }
};

QTEST_MAIN(TextBlockTest)
#include "TextBlockTest.moc"
