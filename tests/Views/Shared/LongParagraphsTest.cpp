#include "Views/Shared/LongParagraphs.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/TextBlock.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

const QString words = u"A assembleia aprovou o orçamento do ano com duas abstenções. "_s;

// `text` written in a document and cut.
struct Cut {
    explicit Cut(const QString& text)
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.insertText(text);
        breaks = LongParagraphs::cut(cursor);
        cursor.endEditBlock();
    }

    QTextDocument document;
    QList<int> breaks;
};

void send(QWidget* widget, QEvent::Type type, QPoint point, ulong timestamp)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held, {});
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class LongParagraphsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // A paragraph longer than the longest left whole is cut into pieces no
    // longer than a piece, after a blank where there are any, else between
    // two characters as the user sees them, never inside a character
    // written in two units; every character stays, and stands where the
    // breaks put it.
    void cutsIntoPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("afterBlanks");
        QTest::addColumn<int>("pieces");
        QTest::newRow("words") << words.repeated(100) << true << 7;
        QTest::newRow("paragraphs no longer than the longest")
            << (words.repeated(70).left(LongParagraphs::longest) + u'\n').repeated(3) << true << 4;
        QTest::newRow("letters with marks, no blank")
            << (u"a"_s + QChar(0x0301) + QChar(0x0302) + QChar(0x0303) + QChar(0x05D1)).repeated(1000) << false << 5;
        // Their halves fall on either side of every thousandth unit.
        QTest::newRow("letters beyond the basic plane") << u"x"_s + u"\U0001D400"_s.repeated(3000) << false << 7;
    }
    void cutsIntoPieces()
    {
        QFETCH(QString, text);
        QFETCH(bool, afterBlanks);
        QFETCH(int, pieces);
        Cut cut(text);
        QCOMPARE(cut.document.blockCount(), pieces);
        QTextCursor all(&cut.document);
        all.select(QTextCursor::Document);
        QCOMPARE(LongParagraphs::selected(all), text);
        // A document keeps its paragraphs' breaks as paragraph separators.
        for (int position = 0; position < text.size(); ++position) {
            const QChar written = text.at(position) == u'\n' ? QChar(QChar::ParagraphSeparator) : text.at(position);
            QCOMPARE(cut.document.characterAt(LongParagraphs::moved(cut.breaks, position)), written);
        }

        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        for (const int at : std::as_const(cut.breaks)) {
            clusters.setPosition(at);
            QVERIFY2(clusters.isAtBoundary(), qPrintable(QString::number(at)));
            if (afterBlanks)
                QVERIFY2(text.at(at - 1).isSpace() && !text.at(at).isSpace(), qPrintable(QString::number(at)));
        }
        for (QTextBlock block = cut.document.begin(); block.isValid(); block = block.next()) {
            const bool cutUp = LongParagraphs::continues(block) || LongParagraphs::continues(block.next());
            QVERIFY(block.length() - 1 <= (cutUp ? LongParagraphs::piece : LongParagraphs::longest));
        }
    }

    // Every piece reads in its paragraph's direction, not in that of its own
    // first strong letter: a Hebrew paragraph whose second piece starts with
    // Latin words stays right to left.
    void piecesReadInTheParagraphsDirection()
    {
        const QString hebrew = u"שלום לכולם ותודה "_s;
        const QString text = hebrew.repeated(LongParagraphs::piece / hebrew.size()) + words.repeated(70);
        Cut cut(text);
        const QTextBlock second = cut.document.begin().next();
        QVERIFY(LongParagraphs::continues(second));
        QCOMPARE(second.textDirection(), Qt::LeftToRight);
        QCOMPARE(LongParagraphs::direction(second), Qt::RightToLeft);
        QCOMPARE(LongParagraphs::direction(cut.document.begin()), Qt::RightToLeft);
    }

    // In a text block, a triple click takes the whole paragraph, all its
    // pieces, and a copy the text as written; the citation marks after the
    // breaks keep their look when the text is set at a new scale.
    void aBlockShowsThePiecesAsOneParagraph()
    {
        const QString paragraph = words.repeated(100) + u"como diz a ata [1] e mais [2]"_s;
        const QString text = u"Primeiro.\n"_s + paragraph + u"\nFim."_s;
        TextBlock block(TextBlock::Kind::answer);
        block.setSelectable(true);
        const TextBlock::Look look { Theme::text(14), Theme::ink, 4, 1 };
        block.setContent(text, look);
        block.resize(600, block.heightForWidth(600));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        QVERIFY(block.document()->blockCount() > 3);

        const QString shown = u"Primeiro.\n"_s + words.repeated(100) + u"como diz a ata [1] e mais [2]\nFim."_s;
        block.setFocus();
        QTest::keyClick(&block, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&block, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);

        // Three clicks on the last piece.
        QTextCursor last(block.document());
        last.movePosition(QTextCursor::End);
        last.movePosition(QTextCursor::PreviousBlock);
        last.movePosition(QTextCursor::StartOfBlock);
        const QRect caret = block.cursorRect(last);
        const QPoint point(caret.x() + 40, caret.center().y());
        ulong time = 1'000'000;
        send(block.viewport(), QEvent::MouseButtonPress, point, time += 10);
        send(block.viewport(), QEvent::MouseButtonRelease, point, time += 10);
        send(block.viewport(), QEvent::MouseButtonPress, point, time += 10);
        send(block.viewport(), QEvent::MouseButtonDblClick, point, time);
        send(block.viewport(), QEvent::MouseButtonRelease, point, time += 10);
        send(block.viewport(), QEvent::MouseButtonPress, point, time += 10);
        send(block.viewport(), QEvent::MouseButtonRelease, point, time += 10);
        QCOMPARE(LongParagraphs::selected(block.textCursor()), shown.section(u'\n', 1, 1));

        // The marks, at scale 1 and then 2.
        const auto markSize = [&](int fromEnd) {
            QTextCursor at(block.document());
            at.setPosition(block.document()->characterCount() - 1 - int(u"\nFim."_s.size()) - fromEnd);
            return at.charFormat().font().pixelSize();
        };
        QCOMPARE(markSize(0), 10);
        QCOMPARE(markSize(int(u" e mais [2]"_s.size())), 10);
        QCOMPARE(markSize(int(u"[2]"_s.size())), 14);
        block.setLook({ Theme::text(28), Theme::ink, 8, 2 });
        QCOMPARE(markSize(0), 20);
        QCOMPARE(markSize(int(u" e mais [2]"_s.size())), 20);
        QCOMPARE(markSize(int(u"[2]"_s.size())), 28);
    }
};

QTEST_MAIN(LongParagraphsTest)
#include "LongParagraphsTest.moc"
