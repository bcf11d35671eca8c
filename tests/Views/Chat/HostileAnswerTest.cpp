#include "Look/ReporterLayout.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"
#include "Text/LayoutSafe.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/TextBlock.h"

#include <QClipboard>
#include <QTextDocument>

using namespace ChatFixture;

namespace {

const QChar rlo(0x202E), lri(0x2066);

// Three marks on a letter, then a right-to-left override and a
// left-to-right isolate around a Hebrew letter, neither closed: the answer
// that held the window for seconds, 280 000 characters in one paragraph.
QString hostileAnswer()
{
    const QString marks = QString(QChar(0x0301)) + QChar(0x0302) + QChar(0x0303);
    return (u"a"_s + marks + rlo + u"ב"_s + lri).repeated(40'000) + u" [1]"_s;
}

// The answer "a-long", citing p-1, to `question` in the conversation
// "c-long", and a conversation "c-short" shown first.
void holdTheAnswer(Chat& f, const QString& text, const QString& question = u"O que a assembleia decidiu?"_s)
{
    f.hold(u"c-long"_s,
        { said(u"q-long"_s, u"c-long"_s, MessageRole::user, question),
            said(u"a-long"_s, u"c-long"_s, MessageRole::assistant, text, { { 1, u"p-1"_s } }) });
    f.hold(u"c-short"_s, { said(u"q-short"_s, u"c-short"_s, MessageRole::user, u"Outra pergunta?"_s) });
}

} // namespace

class HostileAnswerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // An answer made to hold the window, and its marks and its controls each
    // alone, open without a long turn of the window's thread, from the
    // moment the conversation is chosen until the text is laid out whole and
    // drawn. Each turn is timed in the thread's own processor time, so a busy
    // machine does not stretch it; before, the first answer held the thread
    // for seconds, the others for a twentieth to a fifth of one. The first
    // asked as a question too: a question's bubble is as wide as its text
    // unbroken, which is laid out for it.
    void opensWithoutAStall_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        const QString question = u"O que a assembleia decidiu?"_s;
        QTest::newRow("marks and open controls on every letter") << hostileAnswer() << question;
        QTest::newRow("200 000 marks on one letter")
            << u"a"_s + QString(200'000, QChar(0x0301)) + u" [1]"_s << question;
        QTest::newRow("60 000 controls, none closed") << (QString(rlo) + lri).repeated(30'000) + u" [1]"_s << question;
        QTest::newRow("asked and answered") << hostileAnswer() << hostileAnswer();
    }
    void opensWithoutAStall()
    {
        QFETCH(QString, text);
        QFETCH(QString, question);
        Chat f;
        holdTheAnswer(f, text, question);
        answerPassages(f);
        ConversationView& view = f.open(1, ReporterLayout::paper.size());
        RowActivity activity(view.messageList());
        StallWatch stalls;
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        const ParagraphLayout* layout = textLayout(row);
        QTRY_VERIFY_WITH_TIMEOUT(layout->isExact() && activity.sinceLast.elapsed() >= 300, 30000);
        const qint64 longest = stalls.longest();
        qInfo("the event loop stood still for %lld ms at most", longest);
        QVERIFY_FIGURE(longest <= 50 * sanitizedSlowdown, qPrintable(QString::number(longest)));

        // The text stands whole above its chip, the row as tall as both.
        const auto* shown = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(shown->height(), qCeil(shown->document()->size().height()));
        QVERIFY(row->chipRect(0).top() > shown->geometry().bottom());
        QCOMPARE(row->geometry(), view.messageList()->rowRect(1));
    }

    // What is copied is what is shown: the answer made safe to lay out, its
    // mark's number without the brackets, the pieces a long paragraph is
    // laid out in joined again as written.
    void copiesWhatIsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("marks and open controls on every letter") << hostileAnswer();
        QTest::newRow("a long paragraph of words")
            << u"A assembleia aprovou o orçamento do ano com duas abstenções. "_s.repeated(2000) + u"[1]"_s;
    }
    void copiesWhatIsShown()
    {
        QFETCH(QString, text);
        Chat f;
        holdTheAnswer(f, text);
        answerPassages(f);
        f.open(1, ReporterLayout::paper.size());
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        auto* shown = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        QTRY_VERIFY_WITH_TIMEOUT(textLayout(row)->isExact(), 30000);
        QGuiApplication::clipboard()->clear();
        shown->setFocus();
        QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        const QString expected = LayoutSafe::text(text);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.size(), expected.size());
        QVERIFY(copied == expected);
    }
};

QTEST_MAIN(HostileAnswerTest)
#include "HostileAnswerTest.moc"
