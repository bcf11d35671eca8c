#include "Look/BundledFonts.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/TextBlock.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <algorithm>

using namespace ChatFixture;

// The chat when the window changes size, and with it the scale of the
// design space the chat is drawn in.
class ChatScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // Rescaled, an answer keeps its document, restyled in its new look, and
    // is laid out once, in that look at its new width: not in its old look
    // at the new width (the pane's layout gives the list its new size
    // before the scale is read), nor in the new look first at the old width
    // or at widths only asked about (a size hint, the width before the
    // scroll bar has its new thickness). Laid out again at each, or written
    // anew at each scale, a long conversation stalls the window.
    void aRescaleLaysTheAnswerOutOnce_data() { scales(); }
    void aRescaleLaysTheAnswerOutOnce()
    {
        QFETCH(qreal, scale);
        Chat f;
        holdAnswer(f);
        ConversationView& view = f.open();
        QCOMPARE(rowsOf(view).size(), 2);
        MessageRow* answer = rowsOf(view).at(1);
        const ParagraphLayout* layout = textLayout(answer);
        const QTextDocument* document = layout->document();
        QVERIFY(document->characterCount() <= ParagraphLayout::wholeAtOnce);
        const auto* block = answer->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        const int laidOut = layout->paragraphsLaidOut();
        RowActivity activity(view.messageList());

        f.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        QTRY_VERIFY2(block->font().pixelSize() == qRound(13.5 * scale), "the answer never took its look at the new scale");
        // Drawn at the new scale, and nothing drawn since for a while.
        QTRY_VERIFY2_WITH_TIMEOUT(activity.paints > 0 && activity.sinceLast.elapsed() >= 300,
            "the rows never came to rest at the new scale", 20'000);

        QCOMPARE(textLayout(answer), layout);
        QCOMPARE(block->document(), document);
        QCOMPARE(layout->paragraphsLaidOut() - laidOut, document->blockCount());
        // And it stands as its new look sets it.
        QCOMPARE(block->height(), qCeil(layout->documentSize().height()));
        QCOMPARE(answer->height(), answer->heightForWidth(answer->width()));
    }

    // An answer restyled at a new scale looks as one written at that scale:
    // its text, its raised marks and their spacing, its chips.
    void aRescaledAnswerLooksAsOneWrittenAtItsScale_data() { scales(); }
    void aRescaledAnswerLooksAsOneWrittenAtItsScale()
    {
        QFETCH(qreal, scale);
        const QString name = u"chat-rescaled-"_s + QLatin1String(QTest::currentDataTag());
        QImage rescaled;
        {
            Chat f;
            holdAnswer(f);
            f.answerCitedPassages();
            ConversationView& view = f.open();
            MessageRow* answer = rowsOf(view).at(1);
            QTRY_VERIFY2(std::ranges::all_of(answer->chips(), [](auto* chip) { return chip->passage().has_value(); }),
                "the chips never received their passages");
            RowActivity activity(view.messageList());
            f.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
            QTRY_VERIFY2_WITH_TIMEOUT(activity.paints > 0 && activity.sinceLast.elapsed() >= 300,
                "the rows never came to rest at the new scale", 20'000);
            ReviewGrab::grabOnScreen(f.page->paper, name);
            rescaled = ReviewGrab::grabOnScreen(view.scrollArea()->viewport(), name + u"-list"_s);
        }
        Chat f;
        holdAnswer(f);
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        MessageRow* answer = rowsOf(view).at(1);
        QTRY_VERIFY2(std::ranges::all_of(answer->chips(), [](auto* chip) { return chip->passage().has_value(); }),
            "the chips never received their passages");
        RowActivity activity(view.messageList());
        QTRY_VERIFY2_WITH_TIMEOUT(activity.sinceLast.elapsed() >= 300, "the rows never came to rest", 20'000);
        ReviewGrab::grabOnScreen(f.page->paper, name + u"-written"_s);
        // The list alone: the composer's caret blinks on its own clock.
        const QImage written = ReviewGrab::grabOnScreen(view.scrollArea()->viewport(), name + u"-written-list"_s);
        QCOMPARE(rescaled.size(), written.size());
        const QRect differing = differences(rescaled, written);
        QVERIFY2(differing.isEmpty(),
            qPrintable(u"the rescaled answer differs from one written at its scale in %1,%2 %3x%4"_s.arg(differing.x())
                           .arg(differing.y())
                           .arg(differing.width())
                           .arg(differing.height())));
    }

private:
    // Where two images of one size differ, none when they do not.
    static QRect differences(const QImage& a, const QImage& b)
    {
        QRect found;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }

    static void scales()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("larger") << 1.25;
        QTest::newRow("smaller") << smallestScale;
    }

    // A question and an answer of a few paragraphs, each ending on a mark.
    static void holdAnswer(Chat& f)
    {
        const QString sentence = u"A tesouraria mostrou que as contas do semestre fecharam no azul, mas por pouco. "_s;
        QString text;
        for (int n = 1; n <= 5; ++n)
            text += sentence.repeated(3) + u"["_s + QString::number(n) + u"]\n\n"_s;
        QList<Citation> citations;
        for (int n = 1; n <= 5; ++n)
            citations.append({ n, u"p-"_s + QString::number(n) });
        f.hold(u"c-1"_s,
            { said(u"q-1"_s, u"c-1"_s, MessageRole::user, u"Como ficaram as contas?"_s),
                said(u"a-1"_s, u"c-1"_s, MessageRole::assistant, text.trimmed(), citations) });
    }
};

QTEST_MAIN(ChatScaleTest)
#include "ChatScaleTest.moc"
