// Where a conversation opens: at its true end, however long its last answer,
// kept there while the answer settles, and left where the user scrolls to.

#include "Look/ReporterLayout.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/CitationChip.h"

#include <QScrollBar>
#include <QWheelEvent>

using namespace ChatFixture;

// The chat pane on a model connected to the fake service, a long answer
// chosen as the user chooses it.
class ConversationEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/spinner.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // A conversation opens at its true end, whatever its length: the list
    // scrolls to the answer's bottom while most of its text is still
    // measured by estimate, and keeps it at the bottom of the view while
    // the text is laid out and the chips in sight widen with their
    // passages, so that at rest the last chip is on screen. The 200 KB
    // answer once came to rest a screen short of its end, its chips from
    // about 404 to 483 in sight.
    void aConversationOpensAtItsEnd_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("citations");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("2 KB, 5 citations") << 2'000 << 5 << 1.0;
        QTest::newRow("30 KB, 75 citations") << 30'000 << 75 << 1.0;
        QTest::newRow("200 KB, 500 citations") << 200'000 << 500 << 1.0;
        QTest::newRow("200 KB, 500 citations, smallest window") << 200'000 << 500 << smallestScale;
    }
    void aConversationOpensAtItsEnd()
    {
        QFETCH(int, bytes);
        QFETCH(int, citations);
        QFETCH(qreal, scale);
        Chat f;
        holdALongAnswer(f, bytes, citations);
        answerPassages(f);
        ConversationView& view = f.open(scale, ReporterLayout::paper.size());
        RowActivity activity(view.messageList());
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        const ParagraphLayout* layout = textLayout(row);
        QTRY_VERIFY2_WITH_TIMEOUT(
            layout->isExact() && activity.sinceLast.elapsed() >= 300, "the answer never came to rest", 20000);

        QVERIFY(view.scrollArea()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(lastRowAgainstView(view), 0);
        const QString last = u"p-"_s + QString::number(citations);
        QVERIFY2(chipsOnScreen(view).contains(last),
            qPrintable(u"chips in sight: "_s + QStringList(chipsOnScreen(view).values()).join(u' ')));
        const CitationChip* lastChip = row->chips().constLast();
        QCOMPARE(lastChip->citation().passageId, last);
        // Its passage comes from the service, which a loaded machine may
        // answer after the text came to rest.
        QTRY_VERIFY_WITH_TIMEOUT(lastChip->passage(), 20000);
    }

    // Scrolled away from the end while the answer settles, the list stays
    // where the user put it: with the keys, and with the wheel. Several
    // pages up, so that the answer growing shorter as it is laid out cannot
    // bring its end back into sight.
    void theUserScrollsAwayFromTheEnd_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::newRow("Page Up") << false;
        QTest::newRow("wheel") << true;
    }
    void theUserScrollsAwayFromTheEnd()
    {
        QFETCH(bool, wheel);
        Chat f;
        holdALongAnswer(f, 200'000, 500);
        answerPassages(f);
        ConversationView& view = f.open(1, ReporterLayout::paper.size());
        RowActivity activity(view.messageList());
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        QTRY_VERIFY2(bar->value() > 0 && std::abs(lastRowAgainstView(view)) <= 1, "the list never reached its end");
        const int before = bar->value();
        for (int page = 0; page < 8; ++page) {
            if (wheel) {
                QWidget* viewport = view.scrollArea()->viewport();
                const QPointF at = QRectF(viewport->rect()).center();
                QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 12 * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(viewport, &up);
            } else {
                QTest::keyClick(view.scrollArea(), Qt::Key_PageUp);
            }
        }
        const int moved = bar->value();
        QVERIFY2(moved < before - 4 * bar->pageStep(), qPrintable(u"%1 -> %2"_s.arg(before).arg(moved)));

        QTRY_VERIFY2_WITH_TIMEOUT(
            textLayout(row)->isExact() && activity.sinceLast.elapsed() >= 300, "the answer never came to rest", 20000);
        QCOMPARE(bar->value(), moved);
        QVERIFY(lastRowAgainstView(view) > 0);
    }
};

QTEST_MAIN(ConversationEndTest)
#include "ConversationEndTest.moc"
