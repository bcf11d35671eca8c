#include "Look/BundledFonts.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/TextBlock.h"

#include <QSignalSpy>
#include <QTextDocument>

using namespace ChatFixture;

// The chat when the window changes size, and with it the scale of the
// design space the chat is drawn in.
class ChatScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // Rescaled, an answer is laid out once, in its new look at its new
    // width: not in its old look at the new width (the pane's layout gives
    // the list its new size before the scale is read), nor in the new look
    // first at the old width or at widths only asked about (a size hint,
    // the width before the scroll bar has its new thickness). Laid out
    // again at each, a long conversation stalls the window for every step.
    void aRescaleLaysTheAnswerOutOnce_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("larger") << 1.25;
        QTest::newRow("smaller") << smallestScale;
    }
    void aRescaleLaysTheAnswerOutOnce()
    {
        QFETCH(qreal, scale);
        const QString sentence = u"A tesouraria mostrou que as contas do semestre fecharam no azul, mas por pouco. "_s;
        QString text;
        for (int n = 1; n <= 5; ++n)
            text += sentence.repeated(3) + u"["_s + QString::number(n) + u"]\n\n"_s;
        QList<Citation> citations;
        for (int n = 1; n <= 5; ++n)
            citations.append({ n, u"p-"_s + QString::number(n) });
        Chat f;
        f.hold(u"c-1"_s,
            { said(u"q-1"_s, u"c-1"_s, MessageRole::user, u"Como ficaram as contas?"_s),
                said(u"a-1"_s, u"c-1"_s, MessageRole::assistant, text.trimmed(), citations) });
        ConversationView& view = f.open();
        QCOMPARE(rowsOf(view).size(), 2);
        MessageRow* answer = rowsOf(view).at(1);
        const ParagraphLayout* before = textLayout(answer);
        QVERIFY(before->document()->characterCount() <= ParagraphLayout::wholeAtOnce);
        QSignalSpy oldDrawn(before, &QAbstractTextDocumentLayout::update);
        QSignalSpy oldHeights(before, &QAbstractTextDocumentLayout::documentSizeChanged);
        RowActivity activity(view.messageList());

        f.page->canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        QTRY_VERIFY2(textLayout(answer) != before, "the answer never took its look at the new scale");
        // Drawn at the new scale, and nothing drawn since for a while.
        QTRY_VERIFY2_WITH_TIMEOUT(activity.paints > 0 && activity.sinceLast.elapsed() >= 300,
            "the rows never came to rest at the new scale", 20'000);

        const ParagraphLayout* after = textLayout(answer);
        QCOMPARE(after->paragraphsLaidOut(), after->document()->blockCount());
        QCOMPARE(oldDrawn.count(), 0);
        QCOMPARE(oldHeights.count(), 0);
        // And it stands as its new look sets it.
        const auto* block = answer->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(block->font().pixelSize(), qRound(13.5 * scale));
        QCOMPARE(block->height(), qCeil(after->documentSize().height()));
        QCOMPARE(answer->height(), answer->heightForWidth(answer->width()));
    }
};

QTEST_MAIN(ChatScaleTest)
#include "ChatScaleTest.moc"
