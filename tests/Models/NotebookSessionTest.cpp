/*
 * Checks the session behind one open notebook against a fake service, a local archive of copies
 * and a switch that takes the client away. Each test builds a Fixture, routes the requests it
 * expects, opens a session with f.open() and drives it through focus changes, searches, list
 * reloads and source operations. It then compares the session's lists, focus and error texts, the
 * archive's contents, the analytics entries recorded and the exact requests the service saw.
 * Answers come asynchronously, so results are awaited with QTRY_ macros. Held answers let a test
 * choose when, and in which order, answers reach the session.
 */
#include "Models/SessionFixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <sys/stat.h>

using namespace SessionFixture;

// Registering both types with the meta-type system lets them serve as QTest data columns, fetched
// with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(Zozodadi::NotebookFocus)
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

// The same path serves for routing (as Latin-1 bytes), for matching request paths in the watch
// test, and, spelled out in full, in the expected request strings.
const QString sourcesPath = u"/v1/notebooks/nb-1/sources"_s;

// Collects the id of each record in order, so a comparison checks order as well as content; any
// range of records with an id member works, and an empty range gives an empty list.
QStringList ids(const auto& records)
{
    QStringList result;
    for (const auto& record : records)
        result << record.id;
    return result;
}

} // namespace

// The open notebook's state: creation from the local copies, the focus and
// what it loads, the lists, the job watchers and the source operations.
class NotebookSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows cross three conditions: whether a local production list exists, whether p-1's detail is
    // stored locally, and whether a client is connected; the disconnected row has both copies, so
    // only the missing client keeps the service out.
    void opensOnTheFirstLocalProduction_data()
    {
        QTest::addColumn<bool>("localList");
        QTest::addColumn<bool>("localDetail");
        QTest::addColumn<bool>("connected");
        QTest::newRow("no local list") << false << false << true;
        QTest::newRow("list without a local detail") << true << false << true;
        QTest::newRow("list with a local detail") << true << true << true;
        QTest::newRow("without a client") << true << true << false;
    }
    // With a local list the session opens focused on its first production, p-1 rather than p-2,
    // and shows any local detail at once; only a connected session then fetches the detail,
    // replacing both the shown detail and the archived copy.
    void opensOnTheFirstLocalProduction()
    {
        QFETCH(bool, localList);
        QFETCH(bool, localDetail);
        QFETCH(bool, connected);
        Fixture f;
        f.connected = connected;
        if (localList)
            f.archive.saveProductions({ production(u"p-1"_s), production(u"p-2"_s) }, notebookID);
        // The two details share the id and differ only in title, so each comparison tells which of
        // them the session holds.
        const ProductionDetail local = detail(u"p-1"_s, u"Cópia local"_s);
        const ProductionDetail fresh = detail(u"p-1"_s, u"Do serviço"_s);
        if (localDetail)
            f.archive.saveProduction(local);
        // The route is in place before opening, because the load of the first focus is already
        // queued by then.
        f.service.route("GET", "/v1/productions/p-1", answer(fresh));

        const auto session = f.open();
        // Creation reads local copies only; the load of its focus waits for
        // the event loop, so it finds the local detail already in place.
        QCOMPARE(f.clientCalls, 0);
        // Without a local list there is nothing to focus, so the focus stays at its default value,
        // which the other tests treat as a new conversation.
        QCOMPARE(session->focus(), localList ? NotebookFocus::production(u"p-1"_s) : NotebookFocus());
        QCOMPARE(ids(session->productions()), localList ? QStringList({ u"p-1"_s, u"p-2"_s }) : QStringList());
        QCOMPARE(session->productionDetail(), localDetail ? std::optional(local) : std::nullopt);

        // Only this case may reach the service: exactly one detail request, whose answer replaces
        // the local detail on screen and in the archive.
        if (localList && connected) {
            QTRY_COMPARE(session->productionDetail(), std::optional(fresh));
            QCOMPARE(f.archive.loadProduction(u"p-1"_s), std::optional(fresh));
            QCOMPARE(f.requests(), QStringList { u"GET /v1/productions/p-1"_s });
        } else {
            // Either no production was focused or there is no client; after settling, not a single
            // request went out and the local detail, if any, is still the one shown.
            settle();
            QCOMPARE(f.service.requestCount(), 0);
            QCOMPARE(session->productionDetail(), localDetail ? std::optional(local) : std::nullopt);
        }
        // Creation loads the production side only: messages, sources and the mission are all still
        // empty.
        QVERIFY(session->messages().isEmpty() && session->sources().isEmpty() && !session->mission());
    }

    // Setting a focus equal to the current one emits no focusChanged and sends no request; only a
    // different focus does both.
    void anEqualFocusLoadsNothing()
    {
        Fixture f;
        f.service.route("GET", "/v1/conversations/c-1/messages", answer(QList { message(u"m-1"_s, u"c-1"_s) }));
        f.service.route("GET", "/v1/conversations/c-2/messages", answer(QList { message(u"m-2"_s, u"c-2"_s) }));
        const auto session = f.open();
        // The spy is attached after opening, so any focus chosen during creation is not counted.
        QSignalSpy changed(session.get(), &NotebookSession::focusChanged);

        session->setFocus(NotebookFocus::conversation(u"c-1"_s));
        QTRY_COMPARE(ids(session->messages()), QStringList { u"m-1"_s });
        session->setFocus(NotebookFocus::conversation(u"c-1"_s));
        // Settling before counting gives a second request, if one were sent, time to reach the
        // service.
        settle();
        QCOMPARE(changed.count(), 1);
        // A single request: c-1's messages, asked once despite two identical focus changes.
        QCOMPARE(f.service.requestCount(), 1);

        session->setFocus(NotebookFocus::conversation(u"c-2"_s));
        QTRY_COMPARE(ids(session->messages()), QStringList { u"m-2"_s });
        QCOMPARE(changed.count(), 2);
    }

    // From a notebook showing conversation c-0's messages and source s-0's
    // passages, the focus moves to another item.
    void focusLoadsWhatItNeeds_data()
    {
        // Each row gives the new focus, the one request it should cause (empty for none), and the
        // message and passage ids held afterwards; starting from m-0 and q-0 shows which of the
        // two lists a move replaces, clears or keeps.
        QTest::addColumn<NotebookFocus>("focus");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("passages");
        const QStringList m0 { u"m-0"_s }, q0 { u"q-0"_s };
        QTest::newRow("conversation") << NotebookFocus::conversation(u"c-1"_s)
                                      << u"GET /v1/conversations/c-1/messages"_s << QStringList { u"m-1"_s } << q0;
        // A failed messages request empties the message list rather than keeping c-0's messages.
        QTest::newRow("conversation whose messages fail")
            << NotebookFocus::conversation(u"c-bad"_s) << u"GET /v1/conversations/c-bad/messages"_s << QStringList()
            << q0;
        // Passages are asked for with a page of at most 500 from the start, shown in the query.
        QTest::newRow("ready source") << NotebookFocus::source(u"s-1"_s)
                                      << u"GET /v1/sources/s-1/passages?limit=500&offset=0"_s << m0
                                      << QStringList { u"q-1"_s };
        // A source still processing, or one absent from the source list, clears the passages
        // without asking the service.
        QTest::newRow("processing source") << NotebookFocus::source(u"s-2"_s) << QString() << m0 << QStringList();
        QTest::newRow("source not listed") << NotebookFocus::source(u"s-9"_s) << QString() << m0 << QStringList();
        // Moving to a new conversation clears the messages but keeps the passages.
        QTest::newRow("new conversation") << NotebookFocus() << QString() << QStringList() << q0;
        QTest::newRow("production keeps both")
            << NotebookFocus::production(u"p-1"_s) << u"GET /v1/productions/p-1"_s << m0 << q0;
    }
    void focusLoadsWhatItNeeds()
    {
        QFETCH(NotebookFocus, focus);
        QFETCH(QString, request);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, passages);
        Fixture f;
        // The source list carries the statuses the session checks before loading passages: s-2 is
        // processing, s-0 and s-1 are ready.
        f.service.route("GET", sourcesPath.toLatin1(),
            answer(QList { source(u"s-0"_s, SourceStatus::ready), source(u"s-1"_s, SourceStatus::ready),
                source(u"s-2"_s, SourceStatus::processing) }));
        f.service.route("GET", "/v1/conversations/c-0/messages", answer(QList { message(u"m-0"_s, u"c-0"_s) }));
        f.service.route("GET", "/v1/conversations/c-1/messages", answer(QList { message(u"m-1"_s, u"c-1"_s) }));
        f.service.route("GET", "/v1/conversations/c-bad/messages", refusal(500));
        f.service.route("GET", "/v1/sources/s-0/passages", answer(QList { passage(u"q-0"_s, u"s-0"_s) }));
        f.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"q-1"_s, u"s-1"_s) }));
        f.service.route("GET", "/v1/productions/p-1", answer(detail(u"p-1"_s, u"Vapor"_s)));
        const auto session = f.open();
        // The sources are listed before any source focus, since the decision to load passages
        // depends on the listed status.
        runTask(session->reloadSources());
        session->setFocus(NotebookFocus::conversation(u"c-0"_s));
        QTRY_COMPARE(ids(session->messages()), QStringList { u"m-0"_s });
        session->setFocus(NotebookFocus::source(u"s-0"_s));
        QTRY_COMPARE(ids(session->passages()), QStringList { u"q-0"_s });
        // Clearing here leaves only the requests caused by the move under test.
        f.service.clearRequests();

        session->setFocus(focus);
        // With no request expected there is nothing to wait for, so the loop just runs; otherwise
        // the expected request is awaited.
        if (request.isEmpty())
            settle();
        else
            QTRY_COMPARE(f.requests(), QStringList { request });
        // The short extra settle lets a duplicate or second request show up before the exact list
        // is compared.
        settle(50);
        QCOMPARE(f.requests(), request.isEmpty() ? QStringList() : QStringList { request });
        QCOMPARE(ids(session->messages()), messages);
        QCOMPARE(ids(session->passages()), passages);
    }

    // Once the client is gone, focus changes ask the service nothing and leave the loaded messages
    // in place.
    void withoutAClientTheFocusLoadsNothing()
    {
        Fixture f;
        f.service.route("GET", "/v1/conversations/c-0/messages", answer(QList { message(u"m-0"_s, u"c-0"_s) }));
        const auto session = f.open();
        session->setFocus(NotebookFocus::conversation(u"c-0"_s));
        QTRY_COMPARE(ids(session->messages()), QStringList { u"m-0"_s });

        // Switching the flag after opening is enough: the session consults it at each load, not
        // only when created.
        f.connected = false;
        session->setFocus(NotebookFocus());
        // Passing through a new conversation, which clears messages when connected, leaves m-0
        // here too.
        session->setFocus(NotebookFocus::conversation(u"c-1"_s));
        settle();
        QCOMPARE(f.service.requestCount(), 1);
        QCOMPARE(ids(session->messages()), QStringList { u"m-0"_s });
    }

    // Every call of setConversationQuery lists conversations again, even with an unchanged query,
    // while the query and list signals fire only on actual change.
    void everyQueryWriteListsAgain()
    {
        Fixture f;
        // The handler picks the answer by query: "q=vapor" gets only c-2, any other query both
        // conversations.
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", [](const RecordedRequest& request) {
            return request.query() == "q=vapor" ? answer(QList { conversation(u"c-2"_s) })
                                                : answer(QList { conversation(u"c-1"_s), conversation(u"c-2"_s) });
        });
        const auto session = f.open();
        QSignalSpy queryChanged(session.get(), &NotebookSession::conversationQueryChanged);
        QSignalSpy listChanged(session.get(), &NotebookSession::conversationsChanged);

        session->setConversationQuery(u"vapor"_s);
        QTRY_COMPARE(ids(session->conversations()), QStringList { u"c-2"_s });
        session->setConversationQuery(u"vapor"_s);
        // Two exact requests with the same query prove the repeated write asked again.
        QTRY_COMPARE(f.count(u"GET /v1/notebooks/nb-1/conversations?q=vapor"_s), 2);
        settle();
        // The second answer equals the list held: nobody is told.
        QCOMPARE(queryChanged.count(), 1);
        QCOMPARE(listChanged.count(), 1);

        session->setConversationQuery(QString());
        QTRY_COMPARE(ids(session->conversations()), QStringList({ u"c-1"_s, u"c-2"_s }));
        // An empty query is still sent as a "q=" parameter with no value rather than left out.
        QCOMPARE(f.requests().constLast(), u"GET /v1/notebooks/nb-1/conversations?q="_s);
    }

    // Each list route answers first with data and then with a refusal; the test relies on the
    // initial load getting the data and the reload the refusal.
    void failedListsKeepWhatIsHeld()
    {
        Fixture f;
        f.service.route("GET", sourcesPath.toLatin1(),
            QList { answer(QList { source(u"s-0"_s, SourceStatus::ready) }), refusal(503, "fontes indisponíveis") });
        f.service.route("GET", "/v1/notebooks/nb-1/conversations",
            QList { answer(QList { conversation(u"c-0"_s) }), refusal(503, "conversas indisponíveis") });
        f.service.route(
            "GET", "/v1/notebooks/nb-1/productions", QList { answer(QList { production(u"p-0"_s) }), refusal(500) });
        const auto session = f.open();
        // One load lists sources, conversations and productions, and stores the production list in
        // the archive.
        runTask(session->load());
        QCOMPARE(f.archive.loadProductions(notebookID), QList { production(u"p-0"_s) });

        // A refused production reload is silent: no error text, and both the held list and the
        // archived copy stay as they were.
        runTask(session->reloadProductions());
        QCOMPARE(session->actionError(), std::nullopt);
        QCOMPARE(ids(session->productions()), QStringList { u"p-0"_s });
        QCOMPARE(f.archive.loadProductions(notebookID), QList { production(u"p-0"_s) });

        runTask(session->reloadSources());
        // Refused source and conversation reloads set the error text from the status and the
        // service's message, while the list on screen is kept.
        QCOMPARE(session->actionError(), refusalText(503, u"fontes indisponíveis"_s));
        QCOMPARE(ids(session->sources()), QStringList { u"s-0"_s });

        runTask(session->reloadConversations());
        QCOMPARE(session->actionError(), refusalText(503, u"conversas indisponíveis"_s));
        QCOMPARE(ids(session->conversations()), QStringList { u"c-0"_s });
    }

    // The local copies of the list of productions and of the detail shown
    // are written when the service's answer differs from what they hold,
    // and left as they are when it sends the same (every start, most
    // often), nor is the detail read from them again: a write replaces a
    // file, so it shows as a new one.
    void theLocalCopiesAreWrittenOnlyWhenTheyChange_data()
    {
        // Rows: the service sends what the copies hold (no file written), a changed detail (only
        // the detail file), or one more production (only the list file).
        QTest::addColumn<QList<Production>>("listed");
        QTest::addColumn<ProductionDetail>("sent");
        QTest::addColumn<bool>("listWritten");
        QTest::addColumn<bool>("detailWritten");
        const QList<Production> held { production(u"p-1"_s), production(u"p-2"_s) };
        const ProductionDetail kept = detail(u"p-1"_s, u"Cópia local"_s);
        QTest::newRow("what the copies hold") << held << kept << false << false;
        QTest::newRow("a new detail") << held << detail(u"p-1"_s, u"Do serviço"_s) << false << true;
        QTest::newRow("one more production")
            << QList { production(u"p-0"_s), production(u"p-1"_s), production(u"p-2"_s) } << kept << true << false;
    }
    void theLocalCopiesAreWrittenOnlyWhenTheyChange()
    {
        QFETCH(QList<Production>, listed);
        QFETCH(ProductionDetail, sent);
        QFETCH(bool, listWritten);
        QFETCH(bool, detailWritten);
        Fixture f;
        // Seeds the archive with the two copies whose files are watched.
        f.archive.saveProductions({ production(u"p-1"_s), production(u"p-2"_s) }, notebookID);
        f.archive.saveProduction(detail(u"p-1"_s, u"Cópia local"_s));
        // Each file of the copy by its inode.
        const auto files = [&] {
            QHash<QString, qint64> found;
            QDirIterator each(f.folder.path(), QDir::Files, QDirIterator::Subdirectories);
            while (each.hasNext()) {
                const QString path = each.next();
                // A file stat cannot read is left out, which would then break the key comparison
                // below.
                struct stat status {};
                if (::stat(QFile::encodeName(path).constData(), &status) == 0)
                    found.insert(QFileInfo(path).fileName(), qint64(status.st_ino));
            }
            return found;
        };
        const QHash<QString, qint64> before = files();
        // Exactly two files: the production list and p-1's detail.
        QCOMPARE(before.size(), 2);
        f.service.route("GET", "/v1/productions/p-1", answer(sent));
        f.service.route("GET", sourcesPath.toLatin1(), answer(QList<Source>()));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        f.service.route("GET", "/v1/notebooks/nb-1/productions", answer(listed));

        const auto session = f.open();
        // Waiting for the detail request orders it before the exchanges of the load below.
        QTRY_VERIFY(f.requests().contains(u"GET /v1/productions/p-1"_s));
        // Three exchanges, each asked after the detail was answered.
        runTask(session->load());
        QCOMPARE(session->productionDetail(), std::optional(sent));
        QCOMPARE(session->productions(), listed);
        QCOMPARE(f.archive.loadProduction(u"p-1"_s), std::optional(sent));
        QCOMPARE(f.archive.loadProductions(notebookID), listed);
        const QHash<QString, qint64> after = files();
        // The same names before and after: nothing was added or removed, only possibly replaced.
        QCOMPARE(after.keys(), before.keys());
        QStringList written;
        // Any name whose inode differs counts as written.
        for (auto file = before.cbegin(); file != before.cend(); ++file) {
            if (after.value(file.key()) != file.value())
                written << file.key();
        }
        // Sorting removes the hash's iteration order from the comparison.
        written.sort();
        QStringList expected;
        if (detailWritten)
            expected << u"p-1.json"_s;
        if (listWritten)
            expected << u"nb-1-producoes.json"_s;
        QCOMPARE(written, expected);
    }

    void loadPicksAFocusOnlyForANewConversation_data()
    {
        // Rows: with a new conversation in focus, load picks the first production, failing that
        // the first conversation, failing that nothing; a focus chosen before the load stays, even
        // on a source that is not listed.
        QTest::addColumn<QStringList>("productions");
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<NotebookFocus>("before");
        QTest::addColumn<NotebookFocus>("after");
        QTest::newRow("first production before first conversation")
            << QStringList { u"p-1"_s, u"p-2"_s } << QStringList { u"c-1"_s } << NotebookFocus()
            << NotebookFocus::production(u"p-1"_s);
        QTest::newRow("else the first conversation") << QStringList() << QStringList { u"c-1"_s, u"c-2"_s }
                                                     << NotebookFocus() << NotebookFocus::conversation(u"c-1"_s);
        QTest::newRow("else nothing") << QStringList() << QStringList() << NotebookFocus() << NotebookFocus();
        QTest::newRow("a chosen focus stays") << QStringList { u"p-1"_s } << QStringList { u"c-1"_s }
                                              << NotebookFocus::source(u"s-7"_s) << NotebookFocus::source(u"s-7"_s);
    }
    void loadPicksAFocusOnlyForANewConversation()
    {
        QFETCH(QStringList, productions);
        QFETCH(QStringList, conversations);
        QFETCH(NotebookFocus, before);
        QFETCH(NotebookFocus, after);
        Fixture f;
        // The routed lists keep the row's id order, which the session's lists must keep too.
        QList<Production> listed;
        for (const QString& id : productions)
            listed << production(id);
        QList<Conversation> chats;
        for (const QString& id : conversations)
            chats << conversation(id);
        f.service.route("GET", sourcesPath.toLatin1(), answer(QList<Source>()));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(chats));
        f.service.route("GET", "/v1/notebooks/nb-1/productions", answer(listed));
        const auto session = f.open();
        // For the new-conversation rows this equals the default focus and changes nothing.
        session->setFocus(before);

        runTask(session->load());
        QCOMPARE(session->focus(), after);
        QCOMPARE(ids(session->productions()), productions);
        QCOMPARE(ids(session->conversations()), conversations);
        QCOMPARE(f.archive.loadProductions(notebookID), listed);
    }

    // ---- job watchers ---------------------------------------------------------

    void oneWatcherPerProcessingSourceWithAJob()
    {
        // Only s-1 is processing with a job: s-2 has no job and s-3 is ready, so neither is
        // watched, and a second listing does not start a second watcher for j-1.
        Fixture f;
        f.service.route("GET", sourcesPath.toLatin1(),
            answer(QList { source(u"s-1"_s, SourceStatus::processing, u"j-1"_s),
                source(u"s-2"_s, SourceStatus::processing), source(u"s-3"_s, SourceStatus::ready, u"j-3"_s) }));
        // A stalled stream stays open, keeping the first watcher alive through the second listing.
        f.service.route("GET", "/v1/jobs/j-1/events", FakeResponse::stall());
        const auto session = f.open();

        runTask(session->reloadSources());
        runTask(session->reloadSources());
        QTRY_COMPARE(f.count(u"GET /v1/jobs/j-1/events"_s), 1);
        settle();
        QCOMPARE(f.count(u"GET /v1/notebooks/nb-1/sources"_s), 2);
        // Three requests in all: two listings and one events stream.
        QCOMPARE(f.service.requestCount(), 3);
    }

    void aWatcherFollowsItsSourceToReadyAndReloadsTheFocus()
    {
        Fixture f;
        // The listing answers in turn: processing first, then ready once the watcher lists again.
        f.service.route("GET", sourcesPath.toLatin1(),
            QList { answer(QList { source(u"s-1"_s, SourceStatus::processing, u"j-1"_s) }),
                answer(QList { source(u"s-1"_s, SourceStatus::ready, u"j-1"_s) }) });
        // The job's events run from started to completed, after which the watcher lists the
        // sources again.
        f.service.route("GET", "/v1/jobs/j-1/events",
            feed({ jobEvent(1, JobEventType::started, u"j-1"_s), jobEvent(2, JobEventType::completed, u"j-1"_s) }, 50));
        f.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"q-1"_s, u"s-1"_s) }));
        const auto session = f.open();
        // The focus is set before any listing, so the source is not yet known as ready.
        session->setFocus(NotebookFocus::source(u"s-1"_s));

        runTask(session->reloadSources());
        // Right after the first listing the source is still processing, so no passages are loaded.
        QCOMPARE(session->passages(), QList<Passage>());
        QTRY_COMPARE(ids(session->passages()), QStringList { u"q-1"_s });
        QCOMPARE(session->sources().constFirst().status, SourceStatus::ready);
        // The watcher's completion leads to a second listing, and the ready status then makes the
        // focused source's passages load.
        QCOMPARE(f.requests(),
            QStringList({ u"GET /v1/notebooks/nb-1/sources"_s, u"GET /v1/jobs/j-1/events"_s,
                u"GET /v1/notebooks/nb-1/sources"_s, u"GET /v1/sources/s-1/passages?limit=500&offset=0"_s }));
    }

    // The service keeps saying "processing" while every watch of the job
    // ends without the job's final event: each new watch waits longer than
    // the one before. A feed closed early is resumed first, as the stream
    // resumes it (three connections in all); a refused one is not.
    void aSourceWatchedAgainWaitsFirst_data()
    {
        // A closed empty feed is connected three times per watch; a refused one only once.
        QTest::addColumn<FakeResponse>("events");
        QTest::addColumn<int>("connections"); // of one watch
        // An event stream with no events closes without the job's final event.
        QTest::newRow("feed closed") << FakeResponse::eventStream({}) << 3;
        QTest::newRow("feed refused") << refusal(500) << 1;
    }
    void aSourceWatchedAgainWaitsFirst()
    {
        QFETCH(FakeResponse, events);
        QFETCH(int, connections);
        Fixture f;
        f.service.route(
            "GET", sourcesPath.toLatin1(), answer(QList { source(u"s-1"_s, SourceStatus::processing, u"j-1"_s) }));
        f.service.route("GET", "/v1/jobs/j-1/events", events);
        // Started only after opening, so the listings during creation are not timed.
        QElapsedTimer clock;
        // When each watch began: its first connection after a listing.
        QList<qint64> watches;
        // How many connections each watch made, in the order the watches began.
        QList<int> connected;
        // Time of the first listing after the clock starts; -1 until then.
        qint64 listed = -1;
        // True from a watch's first connection until the next listing, so reconnects count toward
        // the same watch.
        bool watching = false;
        // Goes before the figures it writes: the fixture's end still runs the
        // event loop, and a watch may connect again then.
        QObject listening;
        // Requests flagged repeated are left out of the counts.
        connect(&f.service, &FakeService::requestReceived, &listening, [&](const RecordedRequest& request) {
            // The first connection after a listing opens a new watch entry at the current time;
            // each later one in the same watch adds to its count.
            if (request.path() == "/v1/jobs/j-1/events" && !request.repeated) {
                if (!watching) {
                    watches << clock.elapsed();
                    connected << 0;
                }
                watching = true;
                ++connected.last();
            } else if (request.path() == sourcesPath.toLatin1()) {
                watching = false;
                if (clock.isValid() && listed < 0)
                    listed = clock.elapsed();
            }
        });
        const auto session = f.open();

        clock.start();
        runTask(session->reloadSources());
        // Up to 15 s for three watches, since the pauses between them grow.
        QTRY_COMPARE_WITH_TIMEOUT(watches.size(), 3, 15000);
        // The first watch follows the list without a pause.
        QVERIFY(listed >= 0);
        // The first watch must begin within 900 ms of the listing.
        QVERIFY2(watches.at(0) - listed < 900, qPrintable(QString::number(watches.at(0) - listed)));
        // About 1 s, then about 2 s: the pause is a coarse timer, which may
        // fire a little early.
        QVERIFY2(watches.at(1) - watches.at(0) >= 900, qPrintable(QString::number(watches.at(1) - watches.at(0))));
        QVERIFY2(watches.at(2) - watches.at(1) >= 1800, qPrintable(QString::number(watches.at(2) - watches.at(1))));
        // Each ended watch listed the sources once before the next began.
        QStringList order;
        for (const QString& request : f.requests()) {
            if (order.isEmpty() || order.constLast() != request)
                order << request;
        }
        QCOMPARE(order.mid(0, 6),
            QStringList({ u"GET /v1/notebooks/nb-1/sources"_s, u"GET /v1/jobs/j-1/events"_s,
                u"GET /v1/notebooks/nb-1/sources"_s, u"GET /v1/jobs/j-1/events"_s, u"GET /v1/notebooks/nb-1/sources"_s,
                u"GET /v1/jobs/j-1/events"_s }));
        // Only the first two watches are checked: the third is counted from its first connection
        // and may not have made all of them yet.
        QCOMPARE(connected.mid(0, 2), QList({ connections, connections }));
    }

    // Destroying the session while its watcher's stream is open ends the watch; no listing follows
    // when the stream closes.
    void aWatcherOfADroppedSessionStops()
    {
        Fixture f;
        f.service.route(
            "GET", sourcesPath.toLatin1(), answer(QList { source(u"s-1"_s, SourceStatus::processing, u"j-1"_s) }));
        f.service.route("GET", "/v1/jobs/j-1/events", FakeResponse::stall());
        auto session = f.open();
        runTask(session->reloadSources());
        // Two requests: the source listing and the watcher's events connection.
        QVERIFY(f.service.waitForRequests(2));

        // The watcher does not keep the session.
        QPointer<NotebookSession> watched(session.get());
        // The watched pointer turning null shows the session was destroyed by this reset.
        session.reset();
        QVERIFY(!watched);
        // From now on a reconnect would get a closed empty feed, and dropping the connections ends
        // the stalled stream, so a surviving watcher would list the sources again.
        f.service.route("GET", "/v1/jobs/j-1/events", FakeResponse::eventStream({}));
        f.service.dropConnections();
        settle(300);
        // Still a single listing, the one made before the session was dropped.
        QCOMPARE(f.count(u"GET /v1/notebooks/nb-1/sources"_s), 1);
    }

    // ---- late answers ---------------------------------------------------------

    // An answer held back by the service arrives after the user moved on.
    void lateAnswersAreDropped_data()
    {
        // Each kind names the question whose answer is held: messages, passages, a production's
        // detail, or a search that either succeeds or is refused.
        QTest::addColumn<QString>("kind");
        QTest::newRow("messages") << u"messages"_s;
        QTest::newRow("passages") << u"passages"_s;
        QTest::newRow("production detail") << u"detail"_s;
        QTest::newRow("conversation search") << u"search"_s;
        QTest::newRow("failed conversation search") << u"failed search"_s;
    }
    void lateAnswersAreDropped()
    {
        QFETCH(QString, kind);
        Fixture f;
        f.service.route("GET", sourcesPath.toLatin1(),
            answer(QList { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready) }));
        f.service.route(
            "GET", "/v1/conversations/c-1/messages", FakeResponse::held(answer(QList { message(u"m-1"_s, u"c-1"_s) })));
        f.service.route("GET", "/v1/conversations/c-2/messages", answer(QList { message(u"m-2"_s, u"c-2"_s) }));
        f.service.route(
            "GET", "/v1/sources/s-1/passages", FakeResponse::held(answer(QList { passage(u"q-1"_s, u"s-1"_s) })));
        f.service.route("GET", "/v1/sources/s-2/passages", answer(QList { passage(u"q-2"_s, u"s-2"_s) }));
        f.service.route("GET", "/v1/productions/p-1", FakeResponse::held(answer(detail(u"p-1"_s, u"Tarde"_s))));
        // Query "b" is answered at once; any other query is held, with a list for the search row
        // and a refusal otherwise.
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", [&](const RecordedRequest& request) {
            if (request.query() == "q=b")
                return answer(QList { conversation(u"c-b"_s) });
            return FakeResponse::held(
                kind == u"search" ? answer(QList { conversation(u"c-a"_s) }) : refusal(503, "tarde demais"));
        });
        const auto session = f.open();
        runTask(session->reloadSources());
        // Counted after the listing, so only the two questions below are measured.
        const int before = f.service.requestCount();

        // Ask, wait until the service holds the question, then move on.
        if (kind == u"messages" || kind == u"detail")
            session->setFocus(
                kind == u"messages" ? NotebookFocus::conversation(u"c-1"_s) : NotebookFocus::production(u"p-1"_s));
        else if (kind == u"passages")
            session->setFocus(NotebookFocus::source(u"s-1"_s));
        else
            session->setConversationQuery(u"a"_s);
        // One held question means the first question reached the service before the move.
        QTRY_COMPARE(f.service.heldCount(), 1);
        // The move goes to a second item answered at once: s-2's passages, c-2's messages (also
        // after a detail), or the search "b".
        if (kind == u"passages")
            session->setFocus(NotebookFocus::source(u"s-2"_s));
        else if (kind == u"messages" || kind == u"detail")
            session->setFocus(NotebookFocus::conversation(u"c-2"_s));
        else
            session->setConversationQuery(u"b"_s);
        // Both questions have reached the service.
        QTRY_COMPARE(f.service.requestCount(), before + 2);
        // The answer to the second question is in before the first comes.
        if (kind == u"passages")
            QTRY_COMPARE(ids(session->passages()), QStringList { u"q-2"_s });
        else if (kind == u"messages" || kind == u"detail")
            QTRY_COMPARE(ids(session->messages()), QStringList { u"m-2"_s });
        else
            QTRY_COMPARE(ids(session->conversations()), QStringList { u"c-b"_s });

        // The late one then changes nothing.
        f.service.releaseHeld();
        settle(300);
        if (kind == u"passages") {
            QCOMPARE(ids(session->passages()), QStringList { u"q-2"_s });
        } else if (kind == u"messages") {
            QCOMPARE(ids(session->messages()), QStringList { u"m-2"_s });
        } else if (kind == u"detail") {
            // The late detail is neither shown nor saved to the archive.
            QCOMPARE(session->productionDetail(), std::nullopt);
            QCOMPARE(f.archive.loadProduction(u"p-1"_s), std::nullopt);
        } else {
            QCOMPARE(ids(session->conversations()), QStringList { u"c-b"_s });
            // A late refusal sets no error text.
            QCOMPARE(session->actionError(), std::nullopt);
        }
    }

    // The user leaves an item and comes back to it (or types a search,
    // another, and the first again) while the first question is held back.
    // Every question about the first item is answered with its own number:
    // whichever order the answers come in, the screen ends on the answer to
    // the last question and never shows the first one's.
    void aReturnShowsTheLatestAnswerOnly_data()
    {
        // Every kind runs twice: with only the first answer held, and with both answers to item 1
        // held and released together.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("secondHeld");
        for (const char* kind : { "messages", "passages", "detail", "search" }) {
            QTest::addRow("%s, the first answer after the second", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, both answers late, in order", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void aReturnShowsTheLatestAnswerOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, secondHeld);
        Fixture f;
        f.service.route("GET", sourcesPath.toLatin1(),
            answer(QList { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready) }));
        // Counts the questions about item 1; each answer carries its number, and the first is
        // always held while the second is held only when secondHeld is set. Example: without
        // secondHeld, question 1 is held with ".1" and question 2 answered at once with ".2".
        int asked = 0;
        const auto numbered = [&](const auto& make) {
            const FakeResponse response = make(QString::number(++asked));
            return asked == 1 || secondHeld ? FakeResponse::held(response) : response;
        };
        f.service.route("GET", "/v1/conversations/c-1/messages", [&](const RecordedRequest&) {
            return numbered([](const QString& n) { return answer(QList { message(u"m-1."_s + n, u"c-1"_s) }); });
        });
        f.service.route("GET", "/v1/conversations/c-2/messages", answer(QList { message(u"m-2"_s, u"c-2"_s) }));
        f.service.route("GET", "/v1/sources/s-1/passages", [&](const RecordedRequest&) {
            return numbered([](const QString& n) { return answer(QList { passage(u"q-1."_s + n, u"s-1"_s) }); });
        });
        f.service.route("GET", "/v1/sources/s-2/passages", answer(QList { passage(u"q-2"_s, u"s-2"_s) }));
        f.service.route("GET", "/v1/productions/p-1", [&](const RecordedRequest&) {
            // The detail's title is the question number, so shown() reads "p-1.1" or "p-1.2".
            return numbered([](const QString& n) { return answer(detail(u"p-1"_s, n)); });
        });
        f.service.route("GET", "/v1/productions/p-2", answer(detail(u"p-2"_s, u"2"_s)));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", [&](const RecordedRequest& request) {
            if (request.query() == "q=b")
                return answer(QList { conversation(u"c-b"_s) });
            return numbered([](const QString& n) { return answer(QList { conversation(u"c-a."_s + n) }); });
        });
        const auto session = f.open();
        runTask(session->reloadSources());

        // go(1) and go(2) move between item 1 and item 2 of the tested kind; a search uses the
        // queries "a" and "b".
        const auto go = [&](int item) {
            if (kind == u"messages")
                session->setFocus(NotebookFocus::conversation(u"c-%1"_s.arg(item)));
            else if (kind == u"passages")
                session->setFocus(NotebookFocus::source(u"s-%1"_s.arg(item)));
            else if (kind == u"detail")
                session->setFocus(NotebookFocus::production(u"p-%1"_s.arg(item)));
            else
                session->setConversationQuery(item == 1 ? u"a"_s : u"b"_s);
        };
        // What the screen shows for the kind, as strings; a detail is shown as its id and title
        // joined by a dot.
        const auto shown = [&]() -> QStringList {
            if (kind == u"messages")
                return ids(session->messages());
            if (kind == u"passages")
                return ids(session->passages());
            if (kind == u"detail") {
                const std::optional<ProductionDetail>& held = session->productionDetail();
                return held ? QStringList { held->id + u'.' + held->title } : QStringList();
            }
            return ids(session->conversations());
        };
        // The prefix marks answers about item 1, so first and latest are its two numbered answers,
        // such as m-1.1 and m-1.2.
        const QString prefix = kind == u"messages" ? u"m-1."_s
            : kind == u"passages"                  ? u"q-1."_s
            : kind == u"detail"                    ? u"p-1."_s
                                                   : u"c-a."_s;
        const QStringList first { prefix + u'1' }, latest { prefix + u'2' };
        // Every change signal records what is shown, so even a brief showing of the first answer
        // is caught.
        QList<QStringList> seen;
        const auto watch = [&] { seen << shown(); };
        connect(session.get(), &NotebookSession::messagesChanged, this, watch);
        connect(session.get(), &NotebookSession::passagesChanged, this, watch);
        connect(session.get(), &NotebookSession::productionDetailChanged, this, watch);
        connect(session.get(), &NotebookSession::conversationsChanged, this, watch);

        go(1);
        QTRY_COMPARE(f.service.heldCount(), 1);
        go(2);
        // Waits until item 2's answer is on screen.
        QTRY_VERIFY(!shown().isEmpty() && !shown().constFirst().startsWith(prefix));
        go(1);
        // With secondHeld both questions about item 1 wait at the service; otherwise the second
        // answer arrives and is shown at once.
        if (secondHeld)
            QTRY_COMPARE(f.service.heldCount(), 2);
        else
            QTRY_COMPARE(shown(), latest);
        // Releasing lets the first answer, and with secondHeld also the second, come in after the
        // return.
        f.service.releaseHeld();
        QTRY_COMPARE(shown(), latest);
        settle(300);

        // Two questions prove the return asked again instead of reusing an answer.
        QCOMPARE(asked, 2);
        QCOMPARE(shown(), latest);
        QVERIFY2(!seen.contains(first), qPrintable(kind + u" showed the first answer"_s));
        // The archive holds the detail from the latest answer, titled "2".
        if (kind == u"detail")
            QCOMPARE(f.archive.loadProduction(u"p-1"_s), std::optional(detail(u"p-1"_s, u"2"_s)));
        // The watch connections capture locals by reference and are undone here, before those
        // locals go out of scope.
        disconnect(session.get(), nullptr, this, nullptr);
    }

    // The owner left the account while the service held the question back:
    // the session drops the answer (or the failure that the called-off
    // exchange comes to) without a word or an analytics event, and from
    // then on asks the service nothing.
    void aCalledOffSessionTakesNoAnswer_data()
    {
        // Each row names an operation, the request it makes and the answer the service holds back
        // until after callOff.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("send") << u"send"_s << QByteArray("POST") << QByteArray("/v1/notebooks/nb-1/conversations")
                              << answer(exchange(conversation(u"c-9"_s), u"u-1"_s, u"a-1"_s));
        QTest::newRow("refused send") << u"send"_s << QByteArray("POST")
                                      << QByteArray("/v1/notebooks/nb-1/conversations") << refusal();
        QTest::newRow("add a link") << u"link"_s << QByteArray("POST") << QByteArray("/v1/notebooks/nb-1/sources/url")
                                    << answer(source(u"s-9"_s, SourceStatus::ready));
        QTest::newRow("start a mission") << u"mission"_s << QByteArray("POST")
                                         << QByteArray("/v1/notebooks/nb-1/missions") << answer(job(u"job-1"_s));
        QTest::newRow("list conversations") << u"list"_s << QByteArray("GET")
                                            << QByteArray("/v1/notebooks/nb-1/conversations")
                                            << answer(QList { conversation(u"c-9"_s) });
        QTest::newRow("refused listing") << u"list"_s << QByteArray("GET")
                                         << QByteArray("/v1/notebooks/nb-1/conversations") << refusal(503);
        QTest::newRow("a conversation's messages")
            << u"messages"_s << QByteArray("GET") << QByteArray("/v1/conversations/c-1/messages")
            << answer(QList { message(u"m-9"_s, u"c-1"_s) });
        QTest::newRow("delete a production") << u"delete"_s << QByteArray("DELETE")
                                             << QByteArray("/v1/productions/p-1") << FakeResponse::empty(204);
    }
    void aCalledOffSessionTakesNoAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(FakeResponse, answer);
        Fixture f;
        // A local list and detail for p-1 give the session copies that must survive the call-off
        // untouched.
        f.archive.saveProductions({ production(u"p-1"_s) }, notebookID);
        f.archive.saveProduction(detail(u"p-1"_s, u"Local"_s));
        // Any request without a route is refused with 404, so only the operation under test is
        // held.
        f.service.setFallback([](const RecordedRequest&) { return refusal(404, "Not Found"); });
        f.service.route(method, path, FakeResponse::held(answer));
        const auto session = f.open();
        // Opening focuses p-1 from the local list and asks for its detail; settling and clearing
        // leave only the operation's own request.
        settle();
        f.service.clearRequests();

        // Most operations return a task without a result; addURL's task reports success as a bool.
        std::optional<QCoro::Task<void>> pending;
        std::optional<QCoro::Task<bool>> adding;
        if (operation == u"send") {
            // A send goes from a new conversation, so the focus is moved there and allowed to
            // settle first.
            session->setFocus(NotebookFocus());
            settle();
            session->setDraft(u"Pergunta?"_s);
            pending = session->send();
        } else if (operation == u"link") {
            adding = session->addURL(u"https://exemplo.org"_s);
        } else if (operation == u"mission") {
            pending = session->startMission(MissionCreate { .format = u"podcast"_s });
        } else if (operation == u"list") {
            pending = session->reloadConversations();
        } else if (operation == u"messages") {
            // A focus change starts its load with no task to wait for.
            session->setFocus(NotebookFocus::conversation(u"c-1"_s));
        } else {
            pending = session->remove(production(u"p-1"_s));
        }
        QTRY_COMPARE(f.service.heldCount(), 1);
        // Messages and focus are captured before callOff, to show the late answer changes neither.
        const QList<Message> messages = session->messages();
        const NotebookFocus focus = session->focus();

        // Calling off before the release means the answer arrives at a session already called off.
        session->callOff();
        f.service.releaseHeld();
        if (pending)
            runTask(std::move(*pending));
        if (adding)
            QVERIFY(!runTask(std::move(*adding)));
        settle(300);

        // None of the answers landed: the lists are empty, the productions and both archived
        // copies are unchanged, no mission, error text or analytics entry appeared.
        QVERIFY(session->conversations().isEmpty());
        QVERIFY(session->sources().isEmpty());
        QCOMPARE(session->messages(), messages);
        QCOMPARE(session->focus(), focus);
        QCOMPARE(ids(session->productions()), QStringList { u"p-1"_s });
        QCOMPARE(f.archive.loadProductions(notebookID), QList { production(u"p-1"_s) });
        QCOMPARE(f.archive.loadProduction(u"p-1"_s), std::optional(detail(u"p-1"_s, u"Local"_s)));
        QCOMPARE(session->mission(), std::nullopt);
        QCOMPARE(session->actionError(), std::nullopt);
        QCOMPARE(session->sendError(), std::nullopt);
        QCOMPARE(session->missionError(), std::nullopt);
        QVERIFY2(f.recorded().isEmpty(), qPrintable(f.recorded().join(u", "_s)));

        // Nothing more is asked of the service.
        f.service.clearRequests();
        // Every way of reaching the service is tried again after the call-off, and not a single
        // request goes out.
        runTask(session->load());
        session->setDraft(u"Outra?"_s);
        runTask(session->send());
        session->setConversationQuery(u"x"_s);
        session->setFocus(NotebookFocus::conversation(u"c-2"_s));
        settle();
        QCOMPARE(f.requests(), QStringList());
    }

    // ---- sources --------------------------------------------------------------

    void addsAFileAndALink()
    {
        // Adding a file, then a link, appends each returned source, focuses it, records its kind
        // for analytics, and watches only a source that comes with a job.
        Fixture f;
        const QString path = f.folder.filePath(u"notas.txt"_s);
        QFile file(path);
        // The add sends the file, so it must exist with content.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("anotações") > 0);
        file.close();
        f.service.route(
            "POST", "/v1/notebooks/nb-1/sources/file", answer(source(u"s-9"_s, SourceStatus::processing, u"j-9"_s)));
        f.service.route("POST", "/v1/notebooks/nb-1/sources/url", answer(source(u"s-10"_s, SourceStatus::processing)));
        f.service.route("GET", "/v1/jobs/j-9/events", FakeResponse::stall());
        const auto session = f.open();
        // An add clears the text of an earlier failure first.
        f.service.route("DELETE", "/v1/sources/s-0", refusal(500));
        runTask(session->remove(source(u"s-0"_s, SourceStatus::ready)));
        QVERIFY(session->actionError());

        // The file's source comes back processing with job j-9, so its watcher opens the events
        // stream.
        runTask(session->addFile(path));
        QCOMPARE(session->actionError(), std::nullopt);
        QCOMPARE(ids(session->sources()), QStringList { u"s-9"_s });
        QCOMPARE(session->focus(), NotebookFocus::source(u"s-9"_s));
        QTRY_COMPARE(f.count(u"GET /v1/jobs/j-9/events"_s), 1);

        // The link goes as it was typed; a source without a job is not watched.
        QVERIFY(runTask(session->addURL(u" https://exemplo.org/artigo "_s)));
        // The body carries the link with its surrounding spaces.
        QCOMPARE(f.service.lastRequest().body, QByteArray("{\"url\":\" https://exemplo.org/artigo \"}"));
        QCOMPARE(ids(session->sources()), QStringList({ u"s-9"_s, u"s-10"_s }));
        QCOMPARE(session->focus(), NotebookFocus::source(u"s-10"_s));
        settle();
        // Still one events request: s-10 came without a job.
        QCOMPARE(f.requests().filter(u"/events"_s).size(), 1);
        QCOMPARE(f.recorded(), QStringList({ u"source_added:file"_s, u"source_added:url"_s }));
    }

    void aRefusedAddRecordsItsKind_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("file") << false;
        QTest::newRow("link") << true;
    }
    // A refused add sets the error text from the refusal, adds no source, keeps the focus and
    // records a failure entry with the add's kind.
    void aRefusedAddRecordsItsKind()
    {
        QFETCH(bool, link);
        Fixture f;
        f.service.route("POST", "/v1/notebooks/nb-1/sources/file", refusal(413, "arquivo grande demais"));
        f.service.route("POST", "/v1/notebooks/nb-1/sources/url", refusal(422, "endereço inválido"));
        const QString path = f.folder.filePath(u"notas.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        const auto session = f.open();

        // addURL's task reports the refusal as false; addFile's has no result to check.
        if (link)
            QVERIFY(!runTask(session->addURL(u"nada"_s)));
        else
            runTask(session->addFile(path));
        QCOMPARE(session->actionError(),
            link ? refusalText(422, u"endereço inválido"_s) : refusalText(413, u"arquivo grande demais"_s));
        QVERIFY(session->sources().isEmpty());
        QCOMPARE(session->focus(), NotebookFocus());
        QCOMPARE(f.recorded(), QStringList { link ? u"source_add_failed:url"_s : u"source_add_failed:file"_s });
    }

    // Without a client every source operation and the load ask nothing, record nothing and set no
    // error text; the file at the given path is not even created here.
    void withoutAClientSourcesStayAsTheyAre()
    {
        Fixture f;
        f.connected = false;
        const auto session = f.open();
        runTask(session->addFile(f.folder.filePath(u"notas.txt"_s)));
        QVERIFY(!runTask(session->addURL(u"https://exemplo.org"_s)));
        runTask(session->remove(source(u"s-1"_s, SourceStatus::ready)));
        runTask(session->sendToSources());
        runTask(session->load());
        QCOMPARE(f.service.requestCount(), 0);
        QVERIFY(f.recorded().isEmpty());
        QCOMPARE(session->actionError(), std::nullopt);
    }

    void deletingASource()
    {
        Fixture f;
        f.service.route("GET", sourcesPath.toLatin1(),
            answer(QList { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready),
                source(u"s-3"_s, SourceStatus::ready) }));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList { conversation(u"c-1"_s) }));
        f.service.route("DELETE", "/v1/sources/s-1", FakeResponse::empty(204));
        f.service.route("DELETE", "/v1/sources/s-2", refusal(500, "falhou"));
        f.service.route("DELETE", "/v1/sources/s-3", FakeResponse::empty(204));
        const auto session = f.open();
        // Three listed sources to delete from.
        runTask(session->reloadSources());

        // The focused source: the focus returns to a new conversation, and
        // the conversations are listed again (one may have been its origin).
        session->setFocus(NotebookFocus::source(u"s-1"_s));
        runTask(session->remove(source(u"s-1"_s, SourceStatus::ready)));
        QCOMPARE(ids(session->sources()), QStringList({ u"s-2"_s, u"s-3"_s }));
        QCOMPARE(session->focus(), NotebookFocus());
        QCOMPARE(ids(session->conversations()), QStringList { u"c-1"_s });

        // A refusal keeps the source; the text stays through a later success.
        session->setFocus(NotebookFocus::source(u"s-2"_s));
        // The refusal sets the error text and leaves s-2 listed.
        runTask(session->remove(source(u"s-2"_s, SourceStatus::ready)));
        QCOMPARE(session->actionError(), refusalText(500, u"falhou"_s));
        QCOMPARE(ids(session->sources()), QStringList({ u"s-2"_s, u"s-3"_s }));
        // A later successful delete removes s-3 but does not clear the earlier error text.
        runTask(session->remove(source(u"s-3"_s, SourceStatus::ready)));
        QCOMPARE(session->actionError(), refusalText(500, u"falhou"_s));
        QCOMPARE(ids(session->sources()), QStringList { u"s-2"_s });
        // Deleting a source that is not focused leaves the focus alone.
        QCOMPARE(session->focus(), NotebookFocus::source(u"s-2"_s));
    }

    void sendingAConversationToTheSources()
    {
        // Sending the focused conversation to the sources adds the new source, lists sources and
        // conversations again, and keeps the focus; a refusal only sets the error text.
        Fixture f;
        Conversation sent = conversation(u"c-1"_s);
        sent.sentSourceId = u"s-5"_s;
        // The second listing marks c-1 as sent, to source s-5.
        f.service.route("GET", "/v1/notebooks/nb-1/conversations",
            QList { answer(QList { conversation(u"c-1"_s) }), answer(QList { sent }) });
        // The first send is answered with a processing source with a job; the second is refused.
        f.service.route("POST", "/v1/conversations/c-1/send-to-sources",
            QList { answer(source(u"s-5"_s, SourceStatus::processing, u"j-5"_s)), refusal(409, "já enviada") });
        f.service.route(
            "GET", sourcesPath.toLatin1(), answer(QList { source(u"s-5"_s, SourceStatus::processing, u"j-5"_s) }));
        f.service.route("GET", "/v1/jobs/j-5/events", FakeResponse::stall());
        f.service.route("GET", "/v1/conversations/c-1/messages", answer(QList<Message>()));
        const auto session = f.open();

        // Nothing on screen to send: a new conversation, or an id not listed.
        runTask(session->sendToSources());
        session->setFocus(NotebookFocus::conversation(u"c-1"_s));
        runTask(session->sendToSources());
        QCOMPARE(f.count(u"POST /v1/conversations/c-1/send-to-sources"_s), 0);

        // Listing the conversations makes c-1 known, so the next send goes out.
        runTask(session->reloadConversations());
        f.service.clearRequests();
        runTask(session->sendToSources());
        QCOMPARE(session->focus(), NotebookFocus::conversation(u"c-1"_s));
        QCOMPARE(ids(session->sources()), QStringList { u"s-5"_s });
        // The relisting brought the conversation with its sent source id.
        QCOMPARE(session->conversations(), QList { sent });
        // The new source's watcher may ask for its events at any point after
        // the listing.
        QStringList order = f.requests();
        order.removeAll(u"GET /v1/jobs/j-5/events"_s);
        QCOMPARE(order,
            QStringList({ u"POST /v1/conversations/c-1/send-to-sources"_s, u"GET /v1/notebooks/nb-1/sources"_s,
                u"GET /v1/notebooks/nb-1/conversations?q="_s }));

        // Settling lets the watcher's events request arrive before the clear, so the refused send
        // is shown to cause only its own request, with no relisting.
        settle();
        f.service.clearRequests();
        runTask(session->sendToSources());
        QCOMPARE(session->actionError(), refusalText(409, u"já enviada"_s));
        QCOMPARE(f.requests(), QStringList { u"POST /v1/conversations/c-1/send-to-sources"_s });
    }
};

// Runs the test object under a non-GUI Qt application, which supplies the event loop the
// asynchronous checks depend on.
QTEST_GUILESS_MAIN(NotebookSessionTest)
#include "NotebookSessionTest.moc"
