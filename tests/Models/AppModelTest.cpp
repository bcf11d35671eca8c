/*
 * Tests of how AppModel builds its start-up state. Each test makes a ModelFixture and sets its
 * stored settings, token store, local archive, the service switch and the routes of the fake
 * service. It then builds the model with f.make(), or gets one already checked through
 * f.connected(), and reads the values the model derives. The fake service records every request,
 * so most tests also assert which calls went out, or that none did. Data functions feed rows
 * through typed QTest columns.
 */
#include "Models/AppModelFixture.h"

#include <QDir>

using namespace AppModelFixture;

// These declarations let QTest::addColumn and QFETCH carry these types as column values, which the
// data-driven tests below rely on.
Q_DECLARE_METATYPE(Zozodadi::ConnectionState)
Q_DECLARE_METATYPE(Zozodadi::ProbeRun)
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

// The application state as it is made at start-up: the service address, the
// client it builds, the account folder, the first session from the local
// copies, the selection and the derived values.
class AppModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an address, a stored token and the service switch, and expects whether a
    // client is built and whether the token store was read.
    void clientBuilder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("client");
        // The token is read only once the address has passed.
        QTest::addColumn<bool>("tokenRead");
        const std::optional<QString> code = token;
        // The scheme must be exactly http or https: "httpx" fails, and "localhost:8080" fails
        // because the part before the colon is parsed as its scheme.
        QTest::newRow("http") << u"http://127.0.0.1:8000"_s << code << true << true << true;
        QTest::newRow("https with a path") << u"https://example.com/zozodadi-api"_s << code << true << true << true;
        QTest::newRow("empty address") << QString() << code << true << false << false;
        QTest::newRow("no scheme") << u"example.com/zozodadi-api"_s << code << true << false << false;
        QTest::newRow("ftp") << u"ftp://h"_s << code << true << false << false;
        QTest::newRow("a scheme that only begins with http") << u"httpx://h"_s << code << true << false << false;
        QTest::newRow("host and port read as a scheme") << u"localhost:8080"_s << code << true << false << false;
        // A missing or empty token builds no client, but the store was still read because the
        // address passed first.
        QTest::newRow("no token") << u"http://h"_s << std::optional<QString>() << true << false << true;
        QTest::newRow("empty token") << u"http://h"_s << std::optional<QString>(QString()) << true << false << true;
        // A single space counts as a token, so it builds a client.
        QTest::newRow("a blank token is not trimmed")
            << u"http://h"_s << std::optional<QString>(u" "_s) << true << true << true;
        // With the service disabled nothing is read at all, not even a valid address's token.
        QTest::newRow("service disabled") << u"http://h"_s << code << false << false << false;
    }
    void clientBuilder()
    {
        QFETCH(QString, address);
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, enabled);
        QFETCH(bool, client);
        QFETCH(bool, tokenRead);
        ModelFixture f;
        f.stored.settings->setValue(u"serviceURL"_s, address);
        f.tokens = std::make_shared<CountingTokenStore>(stored);
        f.serviceEnabled = enabled;
        const AppModel& model = f.make();

        // Reads made while the model was built are cleared, so the count that follows covers only
        // the serviceClient() call.
        f.tokens->reads = 0;
        const std::optional<ServiceClient> built = model.serviceClient();
        QCOMPARE(built.has_value(), client);
        QCOMPARE(f.tokens->reads > 0, tokenRead);
        // The built configuration holds the address parsed as a QUrl and the stored token as
        // given.
        if (built)
            QCOMPARE(built->configuration(), (ServiceConfiguration { QUrl(address), *stored }));
        // Built anew at every read: a token written meanwhile is used.
        f.tokens->write(u"novo"_s);
        // Only rows that built a client are checked here, because the others fail on the address
        // or the switch, not the token.
        if (client)
            QCOMPARE(model.serviceClient()->configuration().token, u"novo"_s);
        // By this point "novo" has been written, so every enabled row has a token, and a disabled
        // service reports none.
        QCOMPARE(model.hasToken(), enabled);
    }

    // An absent key falls back to defaultURL(), but a stored empty string stays empty and is not
    // replaced by the default.
    void storedAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("address");
        QTest::newRow("nothing stored") << std::optional<QString>() << AppModel::defaultURL();
        QTest::newRow("stored empty") << std::optional<QString>(QString()) << QString();
        QTest::newRow("stored") << std::optional<QString>(u"http://10.0.0.2:9000"_s) << u"http://10.0.0.2:9000"_s;
    }
    void storedAddress()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, address);
        ModelFixture f;
        // Clearing the settings first means the "nothing stored" row starts with no serviceURL key
        // at all.
        f.stored.settings->clear();
        if (stored)
            f.stored.settings->setValue(u"serviceURL"_s, *stored);
        AppModel& model = f.make();

        QCOMPARE(model.serviceURL(), address);
        // Creation writes nothing back.
        QCOMPARE(f.stored.settings->contains(u"serviceURL"_s), stored.has_value());
        // The working folder is the account of that address, as read.
        QCOMPARE(model.player()->directory(), f.account(address, token).productionsDirectory());
        QCOMPARE(model.connection(), ConnectionState::notConfigured());
        // An empty address builds no client, so refresh() leaves the state at notConfigured and
        // sends no request.
        if (address.isEmpty()) {
            QVERIFY(!model.serviceClient());
            runTask(model.refresh());
            QCOMPARE(model.connection(), ConnectionState::notConfigured());
        }
        QCOMPARE(f.service.requestCount(), 0);
    }

    void theDefaultAddressIsTheHostedService()
    {
        // The default address must be classified as the hosted service mode, so a first start with
        // nothing stored counts as hosted.
        QCOMPARE(AppModel::defaultURL(), u"https://api.daziziv.studio/zozodadi-api"_s);
        QCOMPARE(serviceModeFor(AppModel::defaultURL()), ZozodadiServiceMode::hosted);
    }

    // Rows vary the cached notebook list, a cached production and whether a token exists. Only the
    // row with both a production and a client expects the detail request.
    void createsFromLocalCopies_data()
    {
        QTest::addColumn<QList<Notebook>>("cached");
        QTest::addColumn<bool>("cachedProductions");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QStringList>("requests");
        const QList<Notebook> two { notebook(u"nb-1"_s), notebook(u"nb-2"_s) };
        QTest::newRow("nothing cached") << QList<Notebook>() << false << true << QStringList();
        QTest::newRow("a cached list") << two << false << true << QStringList();
        QTest::newRow("a cached production, with a client")
            << two << true << true << QStringList { u"GET /v1/productions/p-1"_s };
        QTest::newRow("a cached production, without a client") << two << true << false << QStringList();
    }
    void createsFromLocalCopies()
    {
        QFETCH(QList<Notebook>, cached);
        QFETCH(bool, cachedProductions);
        QFETCH(bool, client);
        QFETCH(QStringList, requests);
        ModelFixture f;
        // Without a token the account folder is the one of the empty code.
        const QString code = client ? token : QString();
        f.tokens->write(code);
        // The account archive is keyed by address and token, so the cache is written where the
        // model will look for it.
        const LocalArchive account = f.account(f.address(), code);
        account.saveNotebooks(cached);
        if (cachedProductions) {
            account.saveProductions({ production(u"p-1"_s), production(u"p-2"_s) }, notebookID);
            account.saveProduction(detail(u"p-1"_s, u"Cópia local"_s));
        }
        // The served detail has a different title from the local copy, so the final check can tell
        // a loaded detail from the cached one.
        f.service.route("GET", "/v1/productions/p-1", answer(detail(u"p-1"_s, u"Do serviço"_s)));
        AppModel& model = f.make();

        QCOMPARE(model.notebooks(), cached);
        // A cached list selects notebookID and opens a session on it. An empty cache selects
        // nothing and opens no session.
        QCOMPARE(model.selectedNotebookID(), cached.isEmpty() ? std::nullopt : std::optional(notebookID));
        QCOMPARE(model.selectedNotebook(), cached.isEmpty() ? std::nullopt : std::optional(cached.first()));
        QCOMPARE(model.session() != nullptr, !cached.isEmpty());
        if (model.session()) {
            QCOMPARE(model.session()->notebookID(), notebookID);
            // A cached production list puts the session's focus on p-1. Without one, the focus is
            // a new conversation.
            QCOMPARE(model.session()->focus(),
                cachedProductions ? NotebookFocus::production(u"p-1"_s) : NotebookFocus::newConversation());
        }
        // Role models, voices and the ElevenLabs state all start empty, because nothing has been
        // fetched yet.
        QVERIFY(model.roleModels().isEmpty() && model.voices().isEmpty() && !model.elevenLabs());
        QVERIFY(!model.probe() && !model.actionError() && !model.fileMessage());
        // No call of the model's own: only the session's focus asks for the
        // production's detail, and only with a client. The calls expected
        // are awaited; a short settle then shows that no other comes.
        QVERIFY(f.service.waitForRequests(int(requests.size()), 15000));
        settle();
        QCOMPARE(f.requests(), requests);
        // When the detail was requested, the session's detail title must change to the served
        // value.
        if (!requests.isEmpty())
            QTRY_COMPARE(model.session() && model.session()->productionDetail()
                    ? model.session()->productionDetail()->title
                    : QString(),
                u"Do serviço"_s);
        QCOMPARE(model.connection(), ConnectionState::notConfigured());
    }

    // With the service disabled, the model reads the fixture's base archive rather than an account
    // folder, and builds no client.
    void theServiceDisabledUsesTheBaseArchive()
    {
        ModelFixture f;
        f.serviceEnabled = false;
        f.archive.saveNotebooks({ notebook(u"amostra"_s) });
        AppModel& model = f.make();
        QCOMPARE(model.player()->directory(), f.archive.productionsDirectory());
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"amostra"_s });
        QVERIFY(!model.serviceClient());
        QVERIFY(!model.hasToken());
        // No check is made, and the connection says why.
        runTask(model.refresh());
        QCOMPARE(model.connection(), ConnectionState::notConfigured(AppModel::serviceDisabled));
        QCOMPARE(f.service.requestCount(), 0);

        // A connection saved there (in the preview's settings window) keeps
        // the model in its archive, on its notebook.
        runTask(model.saveConnection(f.service.url().toString(), u"codigo"_s));
        QCOMPARE(model.serviceURL(), f.service.url().toString());
        QCOMPARE(model.player()->directory(), f.archive.productionsDirectory());
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"amostra"_s });
        QCOMPARE(model.selectedNotebookID(), std::optional(u"amostra"_s));
        QCOMPARE(model.connection(), ConnectionState::notConfigured(AppModel::serviceDisabled));
        QCOMPARE(f.service.requestCount(), 0);
    }

    // Setting the current id again changes nothing and emits no signal; each real change replaces
    // the session.
    void theSelectionOpensSessionsOnRealChanges()
    {
        ModelFixture f;
        f.account().saveNotebooks({ notebook(u"nb-1"_s), notebook(u"nb-2"_s) });
        AppModel& model = f.make();
        QSignalSpy sessions(&model, &AppModel::sessionChanged);
        QSignalSpy selections(&model, &AppModel::selectedNotebookIDChanged);
        const std::shared_ptr<NotebookSession> first = model.session();

        // nb-1 is already selected from the cached list, so this call is a no-op.
        model.setSelectedNotebookID(u"nb-1"_s);
        QCOMPARE(model.session(), first);
        QCOMPARE(sessions.count(), 0);
        QCOMPARE(selections.count(), 0);

        model.setSelectedNotebookID(u"nb-2"_s);
        QCOMPARE(sessions.count(), 1);
        QCOMPARE(model.session()->notebookID(), u"nb-2"_s);
        QCOMPARE(model.selectedNotebook()->id, u"nb-2"_s);

        // An id that is not listed still gets its session; it selects no
        // listed notebook.
        model.setSelectedNotebookID(u"nb-9"_s);
        QCOMPARE(model.session()->notebookID(), u"nb-9"_s);
        QCOMPARE(model.selectedNotebook(), std::nullopt);

        model.setSelectedNotebookID(std::nullopt);
        // nb-2, nb-9 and clearing the selection are three real changes, so each spy counts three.
        QCOMPARE(model.session(), nullptr);
        QCOMPARE(sessions.count(), 3);
        QCOMPARE(selections.count(), 3);
        // Before the first check, a new session asks the service nothing.
        settle();
        QCOMPARE(f.service.requestCount(), 0);
    }

    // Once connected, selecting a notebook makes its session fetch its productions and sources
    // once each.
    void aSelectionWhileConnectedLoadsTheSession()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"nb-1"_s), notebook(u"nb-2"_s) });
        model.setSelectedNotebookID(u"nb-2"_s);
        QTRY_COMPARE(f.count(u"GET /v1/notebooks/nb-2/productions"_s), 1);
        QCOMPARE(f.count(u"GET /v1/notebooks/nb-2/sources"_s), 1);
    }

    void theSessionHoldsTheModelWeakly()
    {
        ModelFixture f;
        f.account().saveNotebooks({ notebook(u"nb-1"_s) });
        f.make();
        const std::shared_ptr<NotebookSession> session = f.model->session();
        // Resetting destroys the model while the test still holds the session, which shows the
        // session holds no owning reference to it.
        f.model.reset();
        // The session outlives the model and finds no client any more.
        runTask(session->reloadSources());
        QCOMPARE(f.service.requestCount(), 0);
    }

    void isHosted_data()
    {
        QTest::addColumn<FakeResponse>("access");
        QTest::addColumn<bool>("hosted");
        QTest::newRow("hosted") << answer(serviceInfo(true)) << true;
        QTest::newRow("not hosted") << answer(serviceInfo(false)) << false;
        QTest::newRow("hosted not said") << answer(serviceInfo(std::nullopt)) << false;
        QTest::newRow("failed") << refusal() << false;
    }
    // isHosted() stays false until the access check answers, and then follows the hosted field. An
    // absent field or a refusal reads as false.
    void isHosted()
    {
        QFETCH(FakeResponse, access);
        QFETCH(bool, hosted);
        ModelFixture f;
        AppModel& model = f.make();
        QVERIFY(!model.isHosted());
        // The held response leaves /v1/access unanswered, so the checking state can be observed
        // before the answer is released.
        f.service.route("GET", "/v1/access", FakeResponse::held(access));
        f.service.route("GET", "/v1/notebooks", answer(QList<Notebook>()));
        auto check = model.refresh();
        QVERIFY(f.service.waitForRequests(1));
        QCOMPARE(model.connection(), ConnectionState::checking());
        QVERIFY(!model.isHosted());
        // Releasing the held answer lets the check finish, and refresh() then completes.
        f.service.releaseHeld();
        runTask(std::move(check));
        QCOMPARE(model.isHosted(), hosted);
    }

    // A default ConnectionState equals notConfigured(). A connected state compares the whole
    // service description, so a different version or an absent versus false hosted flag makes it
    // unequal. A failed state with empty text still differs from the default.
    void connectionStateEquality_data()
    {
        QTest::addColumn<ConnectionState>("a");
        QTest::addColumn<ConnectionState>("b");
        QTest::addColumn<bool>("equal");
        using State = ConnectionState;
        QTest::newRow("not configured") << State() << State::notConfigured() << true;
        QTest::newRow("checking and not configured") << State::checking() << State() << false;
        QTest::newRow("same description") << State::connected(serviceInfo()) << State::connected(serviceInfo()) << true;
        QTest::newRow("another version") << State::connected(serviceInfo(false, u"1.0"_s))
                                         << State::connected(serviceInfo(false, u"1.1"_s)) << false;
        QTest::newRow("hosted absent and false")
            << State::connected(serviceInfo(std::nullopt)) << State::connected(serviceInfo(false)) << false;
        QTest::newRow("same text") << State::failed(u"a"_s) << State::failed(u"a"_s) << true;
        QTest::newRow("other text") << State::failed(u"a"_s) << State::failed(u"b"_s) << false;
        QTest::newRow("failed without text") << State::failed(QString()) << State() << false;
    }
    void connectionStateEquality()
    {
        QFETCH(ConnectionState, a);
        QFETCH(ConnectionState, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // isConnected() must agree with kind() for every row.
        QCOMPARE(a.isConnected(), a.kind() == ConnectionState::Kind::connected);
    }

    // isRunning() looks only at the last event. A completed or failed last event ends the run,
    // while waitingForUser and any other event keep it running. A run with no job and an error is
    // not running.
    void probeRunIsRunning_data()
    {
        QTest::addColumn<ProbeRun>("run");
        QTest::addColumn<bool>("running");
        const auto withEvents = [](std::initializer_list<JobEventType> types) {
            ProbeRun run { probeJob(u"job-1"_s) };
            qint64 seq = 0;
            for (const JobEventType type : types)
                run.events << jobEvent(++seq, type);
            return run;
        };
        using enum JobEventType;
        QTest::newRow("new") << ProbeRun() << true;
        QTest::newRow("job, no events") << ProbeRun { probeJob(u"job-1"_s) } << true;
        QTest::newRow("steps under way") << withEvents({ started, actionStarted }) << true;
        QTest::newRow("waiting for the user") << withEvents({ started, waitingForUser }) << true;
        QTest::newRow("completed") << withEvents({ started, completed }) << false;
        QTest::newRow("failed by the job") << withEvents({ started, failed }) << false;
        QTest::newRow("only the last event counts") << withEvents({ completed, started }) << true;
        QTest::newRow("error without a job") << ProbeRun { std::nullopt, {}, u"caiu"_s } << false;
    }
    void probeRunIsRunning()
    {
        QFETCH(ProbeRun, run);
        QFETCH(bool, running);
        QCOMPARE(run.isRunning(), running);
    }

    void audioURL_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("safe");
        QTest::newRow("an id") << u"p-1"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent folder") << u".."_s << false;
        QTest::newRow("a path") << u"../p-1"_s << false;
    }
    // An id that is empty, is ".." or contains a path gives an empty URL. A plain id maps to
    // "<id>.m4a" in the account's productions folder.
    void audioURL()
    {
        QFETCH(QString, id);
        QFETCH(bool, safe);
        ModelFixture f;
        const AppModel& model = f.make();
        const QUrl url = model.audioURL(id);
        QCOMPARE(url.isEmpty(), !safe);
        if (safe)
            QCOMPARE(url.toLocalFile(), f.account().productionsDirectory() + u"/p-1.m4a"_s);
    }
};

QTEST_GUILESS_MAIN(AppModelTest)
#include "AppModelTest.moc"
