#include "Models/AppModelFixture.h"

#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace AppModelFixture;

Q_DECLARE_METATYPE(Zozodadi::ConnectionState)
Q_DECLARE_METATYPE(TokenLookup)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QList<Notebook> aAndB { notebook(u"a"_s), notebook(u"b"_s) };

} // namespace

// The connection check, the notebook list it brings, and the saving of a new
// address and access code.
class AppModelConnectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkOutcomes_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<FakeResponse>("access");
        QTest::addColumn<FakeResponse>("notebooks");
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("listed");
        const FakeResponse info = answer(serviceInfo());
        const FakeResponse list = answer(QList { notebook(u"n"_s) });
        // The service answered, its list did not come: said as such, since
        // the notebooks shown are then the ones kept from before.
        const QString listUnread = u"Não foi possível ler a lista de cadernos. "_s;
        QTest::newRow("no client") << false << info << list << ConnectionState::notConfigured() << QStringList()
                                   << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("access refused") << true << FakeResponse::empty(401) << list
                                        << ConnectionState::failed(ServiceError::unauthorized().description())
                                        << QStringList { u"service_connection_failed:local"_s }
                                        << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("list refused") << true << info << refusal(500, "falhou")
                                      << ConnectionState::failed(listUnread + refusalText(500, u"falhou"_s))
                                      << QStringList { u"service_connection_failed:local"_s }
                                      << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("an unreadable list")
            << true << info << FakeResponse::json(200, "{}")
            << ConnectionState::failed(listUnread + ServiceError::invalidResponse().description())
            << QStringList { u"service_connection_failed:local"_s } << QStringList { u"a"_s, u"b"_s };
        // A list whose body never ends is read up to its cap and no further;
        // what the user reads says so, and the list held stays.
        QTest::newRow("a list that never ends")
            << true << info << FakeResponse::endless(200, ContractCoding::encoder().encode(notebook(u"n"_s)) + ',')
            << ConnectionState::failed(listUnread + u"O serviço enviou uma resposta grande demais para ser lida."_s)
            << QStringList { u"service_connection_failed:local"_s } << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("connected") << true << info << list << ConnectionState::connected(serviceInfo())
                                   << QStringList { u"service_connected:local"_s } << QStringList { u"n"_s };
    }
    void checkOutcomes()
    {
        QFETCH(bool, token);
        QFETCH(FakeResponse, access);
        QFETCH(FakeResponse, notebooks);
        QFETCH(ConnectionState, connection);
        QFETCH(QStringList, events);
        QFETCH(QStringList, listed);
        ModelFixture f;
        if (!token)
            f.tokens->write(QString());
        f.account(f.address(), token ? AppModelFixture::token : QString()).saveNotebooks(aAndB);
        f.service.route("GET", "/v1/access", access);
        f.service.route("GET", "/v1/notebooks", notebooks);
        AppModel& model = f.make();
        QList<ConnectionState> states;
        connect(&model, &AppModel::connectionChanged, this, [&] { states << model.connection(); });

        runTask(model.refresh());
        QCOMPARE(model.connection(), connection);
        QCOMPARE(states.size(), token ? 2 : 0);
        if (token)
            QCOMPARE(states.first(), ConnectionState::checking());
        QCOMPARE(f.recorded(), events);
        QCOMPARE(idsOf(model.notebooks()), listed);
        if (!token)
            QCOMPARE(f.service.requestCount(), 0);
        if (!connection.isConnected()) {
            // A failed check loads nothing else.
            settle();
            QCOMPARE(f.count(u"GET /v1/models"_s), 0);
            QVERIFY(model.roleModels().isEmpty() && model.voices().isEmpty());
        }
    }

    // A cached list [a, b] with `selected` chosen before the check; the
    // service answers `listed`.
    void theSelectionAfterACheck_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QList<Notebook>>("listed");
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<bool>("sameSession");
        // Loads of the selected session by the end of the check.
        QTest::addColumn<int>("loads");
        const std::optional<QString> none;
        QTest::newRow("still listed") << u"b"_s << QList { notebook(u"c"_s), notebook(u"b"_s) } << std::optional(u"b"_s)
                                      << true << 1;
        // Opened while connected, loaded again at the end of the check.
        QTest::newRow("no longer listed")
            << u"b"_s << QList { notebook(u"c"_s), notebook(u"d"_s) } << std::optional(u"c"_s) << false << 2;
        QTest::newRow("an empty list") << u"b"_s << QList<Notebook>() << none << false << 0;
    }
    // The local copy is written when the service's list differs from it,
    // and left as it is when the service sends the list it holds (every
    // start's check, most often): the file is replaced by each write, so a
    // write shows as a new file.
    void theLocalCopyIsWrittenOnlyWhenTheListChanged_data()
    {
        QTest::addColumn<QList<Notebook>>("listed");
        QTest::addColumn<bool>("written");
        QTest::newRow("the list held") << aAndB << false;
        QTest::newRow("a new title") << QList { notebook(u"a"_s, u"Outro título"_s), notebook(u"b"_s) } << true;
        QTest::newRow("one more") << QList { notebook(u"c"_s), notebook(u"a"_s), notebook(u"b"_s) } << true;
        QTest::newRow("none") << QList<Notebook>() << true;
    }
    void theLocalCopyIsWrittenOnlyWhenTheListChanged()
    {
        QFETCH(QList<Notebook>, listed);
        QFETCH(bool, written);
        ModelFixture f;
        f.account().saveNotebooks(aAndB);
        const QString copy = f.account().directory() + u"/notebooks.json"_s;
        const auto fileOf = [&] {
            struct stat status {};
            return ::stat(QFile::encodeName(copy).constData(), &status) == 0 ? qint64(status.st_ino) : qint64(-1);
        };
        const qint64 before = fileOf();
        QVERIFY(before >= 0);
        f.routeCheck(listed);
        AppModel& model = f.make();

        runTask(model.refresh());
        QCOMPARE(model.notebooks(), listed);
        QCOMPARE(f.account().loadNotebooks(), listed);
        QCOMPARE(fileOf() != before, written);
    }

    void theSelectionAfterACheck()
    {
        QFETCH(QString, selected);
        QFETCH(QList<Notebook>, listed);
        QFETCH(std::optional<QString>, selection);
        QFETCH(bool, sameSession);
        QFETCH(int, loads);
        ModelFixture f;
        f.account().saveNotebooks(aAndB);
        f.routeCheck(listed);
        AppModel& model = f.make();
        model.setSelectedNotebookID(selected);
        const std::shared_ptr<NotebookSession> before = model.session();

        runTask(model.refresh());
        QCOMPARE(model.notebooks(), listed);
        QCOMPARE(model.selectedNotebookID(), selection);
        QCOMPARE(model.session() == before, sameSession);
        QCOMPARE(model.session() != nullptr, selection.has_value());
        QCOMPARE(f.account().loadNotebooks(), listed);
        if (selection) {
            QCOMPARE(model.session()->notebookID(), *selection);
            const QString sources = u"GET /v1/notebooks/"_s + *selection + u"/sources"_s;
            QTRY_COMPARE(f.count(u"GET /v1/notebooks/"_s + *selection + u"/productions"_s), loads);
            QCOMPARE(f.count(sources), loads);
        }
        QCOMPARE(model.roleModels(), QList { roleModel(u"roteirista"_s) });
        QCOMPARE(model.elevenLabs(), std::optional(provider(u"elevenlabs"_s)));
    }

    // A first check fills the lists; a second one answers the follow-up
    // calls as each row says.
    void theFollowUpLists_data()
    {
        QTest::addColumn<FakeResponse>("models");
        QTest::addColumn<FakeResponse>("voices");
        QTest::addColumn<FakeResponse>("providers");
        QTest::addColumn<int>("roleModels");
        QTest::addColumn<QStringList>("voiceIDs");
        QTest::addColumn<std::optional<ProviderStatus>>("elevenLabs");
        const FakeResponse models = answer(QList { roleModel(u"r-1"_s), roleModel(u"r-2"_s) });
        const FakeResponse voices = answer(QList { voice(u"v-2"_s) });
        const ProviderStatus configured = provider(u"elevenlabs"_s, false);
        const FakeResponse providers = answer(QList { provider(u"openai"_s), configured });
        const FakeResponse failure = refusal(500);
        QTest::newRow("all answered") << models << voices << providers << 2 << QStringList { u"v-2"_s }
                                      << std::optional(configured);
        QTest::newRow("models fail") << failure << voices << providers << 0 << QStringList { u"v-2"_s }
                                     << std::optional(configured);
        QTest::newRow("voices fail") << models << failure << providers << 2 << QStringList()
                                     << std::optional(configured);
        QTest::newRow("providers fail") << models << voices << failure << 2 << QStringList { u"v-2"_s }
                                        << std::optional<ProviderStatus>();
        QTest::newRow("no elevenlabs provider") << models << voices << answer(QList { provider(u"openai"_s) }) << 2
                                                << QStringList { u"v-2"_s } << std::optional<ProviderStatus>();
    }
    void theFollowUpLists()
    {
        QFETCH(FakeResponse, models);
        QFETCH(FakeResponse, voices);
        QFETCH(FakeResponse, providers);
        QFETCH(int, roleModels);
        QFETCH(QStringList, voiceIDs);
        QFETCH(std::optional<ProviderStatus>, elevenLabs);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) }, { voice(u"v-1"_s) });
        QVERIFY(!model.roleModels().isEmpty() && !model.voices().isEmpty() && model.elevenLabs());
        f.service.route("GET", "/v1/models", models);
        f.service.route("GET", "/v1/voices", voices);
        f.service.route("GET", "/v1/settings/providers", providers);

        runTask(model.refresh());
        QCOMPARE(model.roleModels().size(), roleModels);
        QCOMPARE(idsOf(model.voices()), voiceIDs);
        QCOMPARE(model.elevenLabs(), elevenLabs);
        QCOMPARE(model.connection(), ConnectionState::connected(serviceInfo()));
    }

    void aListThatCannotBeSavedIsLogged()
    {
        ModelFixture f;
        // A file where the account folders should go.
        QFile blocker(f.folder.filePath(u"Contas"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.routeCheck({ notebook(u"a"_s) });
        AppModel& model = f.make();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^Zozodadi: não foi possível guardar a cópia local dos cadernos: .+"_s));
        runTask(model.refresh());
        QCOMPARE(model.connection(), ConnectionState::connected(serviceInfo()));
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"a"_s });
        QCOMPARE(model.selectedNotebookID(), std::optional(u"a"_s));
        QCOMPARE(model.actionError(), std::nullopt);
    }

    // An older check is held back at its access check until a newer one
    // has ended, or until the token changed; whatever it then brings,
    // failure included, changes nothing.
    void anOlderCheckChangesNothing_data()
    {
        QTest::addColumn<FakeResponse>("olderAccess");
        QTest::addColumn<bool>("newerCheck");
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("listed");
        const QStringList newer { u"service_connected:local"_s };
        QTest::newRow("its success after a newer check")
            << answer(serviceInfo(true)) << true << ConnectionState::connected(serviceInfo()) << newer
            << QStringList { u"new"_s };
        QTest::newRow("its failure after a newer check")
            << refusal(500) << true << ConnectionState::connected(serviceInfo()) << newer << QStringList { u"new"_s };
        QTest::newRow("its success after the token changed")
            << answer(serviceInfo(true)) << false << ConnectionState::checking() << QStringList()
            << QStringList { u"cached"_s };
        QTest::newRow("its failure after the token changed")
            << refusal(500) << false << ConnectionState::checking() << QStringList() << QStringList { u"cached"_s };
    }
    void anOlderCheckChangesNothing()
    {
        QFETCH(FakeResponse, olderAccess);
        QFETCH(bool, newerCheck);
        QFETCH(ConnectionState, connection);
        QFETCH(QStringList, events);
        QFETCH(QStringList, listed);
        ModelFixture f;
        f.account().saveNotebooks({ notebook(u"cached"_s) });
        f.routeCheck({ notebook(u"new"_s) });
        f.service.route("GET", "/v1/access", { FakeResponse::held(olderAccess), answer(serviceInfo()) });
        // Should the older check get this far, it would list another notebook.
        f.service.route(
            "GET", "/v1/notebooks", { answer(QList { notebook(u"new"_s) }), answer(QList { notebook(u"old"_s) }) });
        AppModel& model = f.make();

        auto older = model.refresh();
        QVERIFY(f.service.waitForRequests(1));
        if (newerCheck)
            runTask(model.refresh());
        else
            f.tokens->write(u"outro"_s);
        const int requests = f.service.requestCount();
        QCOMPARE(f.service.releaseHeld(), 1);
        runTask(std::move(older));
        settle();

        QCOMPARE(model.connection(), connection);
        QCOMPARE(f.recorded(), events);
        QCOMPARE(idsOf(model.notebooks()), listed);
        QVERIFY(!model.isHosted());
        // Nothing followed the older check's answer: no list, no models,
        // voices, provider status or session load.
        QCOMPARE(f.service.requestCount(), requests);
    }

    // The older check has its answers and its connected state; it is
    // overtaken while it loads the role models.
    void anOvertakenCheckStopsBetweenItsSteps()
    {
        ModelFixture f;
        // Selected from the start: only the end of a check loads its session.
        f.account().saveNotebooks({ notebook(u"a"_s) });
        f.routeCheck({ notebook(u"a"_s) });
        f.service.route("GET", "/v1/models",
            { FakeResponse::held(answer(QList { roleModel(u"antigo"_s) })), answer(QList { roleModel(u"novo"_s) }) });
        AppModel& model = f.make();

        auto older = model.refresh();
        QTRY_COMPARE(f.count(u"GET /v1/models"_s), 1);
        QCOMPARE(model.connection(), ConnectionState::connected(serviceInfo()));
        runTask(model.refresh());
        const int requests = f.service.requestCount();
        f.service.releaseHeld();
        runTask(std::move(older));
        settle();

        QCOMPARE(model.roleModels(), QList { roleModel(u"novo"_s) });
        // Only the newer check went on to the voices and the session.
        QCOMPARE(f.count(u"GET /v1/voices"_s), 1);
        QCOMPARE(f.count(u"GET /v1/notebooks/a/sources"_s), 1);
        QCOMPARE(f.service.requestCount(), requests);
        QCOMPARE(f.recorded(), QStringList(2, u"service_connected:local"_s));
    }

    void saveConnectionTrims()
    {
        ModelFixture f;
        f.routeCheck({ notebook(u"a"_s) });
        AppModel& model = f.make();
        QSignalSpy addresses(&model, &AppModel::serviceURLChanged);
        const QString address = f.address() + u"/api"_s;

        runTask(model.saveConnection(u" \t"_s + address + u"\n "_s, u"\n codigo \t"_s));
        QCOMPARE(model.serviceURL(), address);
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), address);
        QCOMPARE(f.tokens->read(), std::optional(u"codigo"_s));
        QCOMPARE(model.serviceClient()->configuration(), (ServiceConfiguration { QUrl(address), u"codigo"_s }));
        QCOMPARE(model.player()->directory(), f.account(address, u"codigo"_s).productionsDirectory());
        QCOMPARE(f.service.lastRequest().header("authorization"), QByteArray("Bearer codigo"));
        QCOMPARE(addresses.count(), 1);

        // Stored again, though equal; not told again.
        f.stored.settings->remove(u"serviceURL"_s);
        runTask(model.saveConnection(address, u"codigo"_s));
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), address);
        QCOMPARE(addresses.count(), 1);
    }

    void anEmptyCodeRemovesTheToken()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        runTask(model.saveConnection(f.address(), u"  "_s));
        QCOMPARE(f.tokens->read(), std::nullopt);
        QVERIFY(!model.hasToken());
        QCOMPARE(model.connection(), ConnectionState::notConfigured());
        QCOMPARE(f.service.requestCount(), 0);
        // The folder of the empty code.
        QCOMPARE(model.player()->directory(), f.account(f.address(), QString()).productionsDirectory());
    }

    // Without a code the stored one stays: the address is saved with it,
    // also when the store cannot be read, which must never end in the
    // removal an empty code asks for.
    void withoutACodeTheStoredOneStays_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("stored code read") << true;
        QTest::newRow("store unreadable") << false;
    }
    void withoutACodeTheStoredOneStays()
    {
        QFETCH(bool, readable);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        AudioPlayer* const player = model.player();
        const QString address = f.address() + u"/api"_s;
        f.tokens->setRefusesReads(!readable);

        runTask(model.saveConnection(u" "_s + address, std::nullopt));
        QCOMPARE(model.serviceURL(), address);
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), address);
        f.tokens->setRefusesReads(false);
        QCOMPARE(f.tokens->read(), std::optional(token));
        if (readable) {
            // The account of the new address with the kept code, checked.
            QCOMPARE(model.player()->directory(), f.account(address, token).productionsDirectory());
            QCOMPARE(f.service.lastRequest().header("authorization"), "Bearer " + token.toUtf8());
        } else {
            // No code known: no client, and the current folder kept.
            QCOMPARE(model.player(), player);
            QCOMPARE(model.connection(), ConnectionState::notConfigured());
        }
    }

    void theSamePairKeepsEverything()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s), notebook(u"b"_s) }, { voice(u"v-1"_s) });
        model.setSelectedNotebookID(u"b"_s);
        settle();
        AudioPlayer* const player = model.player();
        const std::shared_ptr<NotebookSession> session = model.session();
        QSignalSpy players(&model, &AppModel::playerChanged);
        QSignalSpy sessions(&model, &AppModel::sessionChanged);
        f.service.clearRequests();

        // The same account folder: its key ignores a trailing slash.
        runTask(model.saveConnection(f.address() + u"/"_s, token));
        QCOMPARE(model.player(), player);
        QCOMPARE(model.session(), session);
        QCOMPARE(model.selectedNotebookID(), std::optional(u"b"_s));
        QCOMPARE(players.count(), 0);
        QCOMPARE(sessions.count(), 0);
        // A new check all the same.
        QCOMPARE(f.count(u"GET /v1/access"_s), 1);
        QCOMPARE(idsOf(model.voices()), QStringList { u"v-1"_s });
    }

    // Another code leads to another account folder whose cached list starts
    // with the notebook selected before; the service refuses the new code.
    void anotherAccountRebuildsTheModel()
    {
        ModelFixture f;
        f.routeCheckFor(token, { notebook(u"a"_s) }, { voice(u"v-1"_s) });
        f.account(f.address(), u"outro"_s).saveNotebooks({ notebook(u"a"_s, u"Na outra conta"_s), notebook(u"z"_s) });
        f.account(f.address(), u"outro"_s).saveProductions({ production(u"p-9"_s) }, u"a"_s);
        AppModel& model = f.make();
        runTask(model.refresh());
        runTask(model.createNotebook(QString())); // leaves an error text behind: the route is missing
        QVERIFY(model.actionError());
        const std::optional<QString> actionError = model.actionError();
        QVERIFY(!model.voices().isEmpty() && !model.roleModels().isEmpty() && model.elevenLabs());
        const QPointer<AudioPlayer> player = model.player();
        const std::shared_ptr<NotebookSession> session = model.session();
        QCOMPARE(session->notebookID(), u"a"_s);
        QList<std::optional<QString>> sessionsSeen;
        connect(&model, &AppModel::sessionChanged, this,
            [&] { sessionsSeen << (model.session() ? std::optional(model.session()->notebookID()) : std::nullopt); });

        runTask(model.saveConnection(f.address(), u"outro"_s));
        QVERIFY(model.player() != player);
        QCOMPARE(model.player()->directory(), f.account(f.address(), u"outro"_s).productionsDirectory());
        QTRY_VERIFY(!player);
        QCOMPARE(sessionsSeen, (QList<std::optional<QString>> { std::nullopt, u"a"_s }));
        QVERIFY(model.session() != session);
        QCOMPARE(idsOf(model.session()->productions()), QStringList { u"p-9"_s });
        QCOMPARE(model.notebooks().first().title, u"Na outra conta"_s);
        QCOMPARE(model.selectedNotebookID(), std::optional(u"a"_s));
        QVERIFY(model.voices().isEmpty() && model.roleModels().isEmpty());
        QCOMPARE(model.elevenLabs(), std::nullopt);
        QCOMPARE(model.probe(), std::nullopt);
        QCOMPARE(model.actionError(), actionError);
        // The check of the new pair ran, and failed.
        QCOMPARE(model.connection(), ConnectionState::failed(ServiceError::unauthorized().description()));
    }

    // The session of the account left was loading when the code changed: it
    // asks the new account nothing, writes nothing more into its own folder,
    // and the answer it was waiting for changes nothing.
    void theSessionOfTheAccountLeftIsCalledOff()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"nb-1"_s) });
        const std::shared_ptr<NotebookSession> left = model.session();
        QCOMPARE(left->notebookID(), u"nb-1"_s);
        // Each account has its own productions; the new one lists another
        // notebook, so that nothing of nb-1 is its own session's doing.
        f.service.route("GET", "/v1/notebooks/nb-1/productions", [](const RecordedRequest& request) {
            return answer(QList { production(request.header("authorization").endsWith(" outro") ? u"p-outro"_s
                                                                                                : u"p-1"_s) });
        });
        f.service.route("GET", "/v1/notebooks", answer(QList { notebook(u"nb-2"_s) }));
        f.service.route("GET", "/v1/notebooks/nb-1/sources",
            FakeResponse::held(answer(QList { source(u"s-1"_s, SourceStatus::ready) })));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList { conversation(u"c-1"_s) }));
        f.account().saveProductions({ production(u"p-1"_s) }, u"nb-1"_s);

        QCoro::Task<void> loading = left->load();
        QTRY_COMPARE(f.service.heldCount(), 1);
        const int beforeTheMove = f.service.requestCount();
        runTask(model.saveConnection(f.address(), u"outro"_s));
        QCOMPARE(model.session()->notebookID(), u"nb-2"_s);
        f.service.releaseHeld();
        runTask(std::move(loading));
        settle();

        QStringList askedForTheSessionLeft;
        const QList<RecordedRequest> requests = f.service.requests();
        for (qsizetype i = beforeTheMove; i < requests.size(); ++i) {
            if (requests.at(i).target.contains("/nb-1/"))
                askedForTheSessionLeft << QString::fromLatin1(requests.at(i).target + ' ' + requests.at(i).header("authorization"));
        }
        QCOMPARE(askedForTheSessionLeft, QStringList());
        QVERIFY(left->sources().isEmpty());
        QCOMPARE(f.account().loadProductions(u"nb-1"_s), QList { production(u"p-1"_s) });
        QVERIFY(f.account(f.address(), u"outro"_s).loadProductions(u"nb-1"_s).isEmpty());

        // Nor does it ask anything later.
        f.service.clearRequests();
        runTask(left->reloadProductions());
        QCOMPARE(f.service.requestCount(), 0);
    }

    // An address no client could be built on is refused with a text of its
    // own: neither it nor the code is stored, nobody is asked, and the
    // connection that works goes on as it was.
    void anAddressWithoutSchemeIsRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("address and port") << u"127.0.0.1:8765/zozodadi-api"_s;
        QTest::newRow("host name and port") << u"localhost:8765/zozodadi-api"_s;
        QTest::newRow("host and path") << u"api.exemplo.com/zozodadi-api"_s;
        QTest::newRow("another scheme") << u"ftp://127.0.0.1/zozodadi-api"_s;
        QTest::newRow("a scheme that only begins with http") << u"httpx://127.0.0.1/zozodadi-api"_s;
    }
    void anAddressWithoutSchemeIsRefused()
    {
        QFETCH(QString, address);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        const std::shared_ptr<NotebookSession> session = model.session();

        const ConnectionState before = model.connection();
        QVERIFY(before.isConnected());
        QCOMPARE(AppModel::addressRefusal(u" "_s + address + u" "_s),
            std::optional(u"O endereço do serviço deve começar com http:// ou https://."_s));
        QSignalSpy changes(&model, &AppModel::connectionChanged);
        runTask(model.saveConnection(u" "_s + address + u" "_s, u"outro"_s));
        QCOMPARE(model.connection(), before);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(model.serviceURL(), f.address());
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), f.address());
        QCOMPARE(f.tokens->read(), std::optional(token));
        QCOMPARE(model.session(), session);
        QCOMPARE(f.service.requestCount(), 0);
    }

    // Settings the system keeps from the program: reading them says so and
    // where they lie, and no check goes out to an address that is not the
    // stored one; writing them says so too, and the old address stays. A
    // folder on the way that is a file stands in for one the user may not
    // enter (the tests may run as root, whom no mode keeps out).
    void settingsTheSystemWithholdsAreSaid()
    {
        ModelFixture f;
        f.routeCheck({ notebook(u"a"_s) });
        const QString blocked = f.stored.dir.filePath(u"bloqueio"_s);
        QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
        const QString unreadable = blocked + u"/zozodadi.conf"_s;
        f.stored.settings = std::make_shared<QSettings>(unreadable, QSettings::IniFormat);
        AppModel& model = f.make();
        runTask(model.refresh());
        QCOMPARE(model.connection(),
            ConnectionState::failed(
                u"Não foi possível ler os ajustes em %1: um item do caminho não é uma pasta."_s.arg(unreadable)));
        QCOMPARE(f.service.requestCount(), 0);
    }

    void settingsThatCannotBeWrittenKeepTheOldAddress()
    {
        ModelFixture f;
        f.routeCheck({ notebook(u"a"_s) });
        const QString folder = f.stored.dir.filePath(u"ajustes"_s);
        const QString path = folder + u"/zozodadi.conf"_s;
        f.stored.settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
        f.stored.settings->setValue(u"serviceURL"_s, f.address());
        AppModel& model = f.connected({ notebook(u"a"_s) });
        QDir(folder).removeRecursively();
        QVERIFY(QFile(folder).open(QIODevice::WriteOnly));

        runTask(model.saveConnection(u"http://127.0.0.1:1/outro"_s, std::nullopt));
        QCOMPARE(model.connection(),
            ConnectionState::failed(
                u"Não foi possível gravar os ajustes em %1: um item do caminho não é uma pasta."_s.arg(path)));
        QCOMPARE(model.serviceURL(), f.address());
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), f.address());
    }

    // A code with a control character inside (a pasted tab) is refused
    // before anything is sent, with a text that says what is wrong with it.
    void aCodeWithAControlCharacterIsSaidToBeInvalid()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        runTask(model.saveConnection(f.address(), u"abc\tdef"_s));
        QCOMPARE(model.connection(),
            ConnectionState::failed(
                u"O código de acesso tem caracteres inválidos. Cole o código de novo nos Ajustes."_s));
        QCOMPARE(f.service.requestCount(), 0);
    }

    // A start whose keyring answers late: the model shows no account and
    // builds no client until the code is in; a check started meanwhile reads
    // "checking" and sends nothing, then runs with the code that came, and
    // its failure is shown as any other.
    void theCheckWaitsForTheKeyring_data()
    {
        QTest::addColumn<TokenLookup>("stored");
        QTest::addColumn<FakeResponse>("access");
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<QStringList>("listed");
        const TokenLookup code = TokenLookup::found(token);
        QTest::newRow("code, connected") << code << answer(serviceInfo()) << ConnectionState::connected(serviceInfo())
                                         << QStringList { u"n"_s };
        QTest::newRow("code, refused") << code << FakeResponse::empty(401)
                                       << ConnectionState::failed(ServiceError::unauthorized().description())
                                       << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("no code") << TokenLookup::absent() << answer(serviceInfo())
                                 << ConnectionState::notConfigured() << QStringList { u"c"_s };
        QTest::newRow("keyring unreadable") << TokenLookup::unreadable() << answer(serviceInfo())
                                            << ConnectionState::notConfigured() << QStringList { u"c"_s };
    }
    void theCheckWaitsForTheKeyring()
    {
        QFETCH(TokenLookup, stored);
        QFETCH(FakeResponse, access);
        QFETCH(ConnectionState, connection);
        QFETCH(QStringList, listed);
        ModelFixture f;
        f.account().saveNotebooks(aAndB);
        f.account(f.address(), QString()).saveNotebooks({ notebook(u"c"_s) });
        f.service.route("GET", "/v1/access", access);
        f.service.route("GET", "/v1/notebooks", answer(QList { notebook(u"n"_s) }));
        f.service.route("GET", "/v1/models", answer(QList<RoleModel> {}));
        f.service.route("GET", "/v1/voices", answer(QList<Voice> {}));
        f.service.route("GET", "/v1/settings/providers", answer(QList<ProviderStatus> {}));
        auto store = std::make_shared<SlowTokenStore>(stored);
        AppModel model(f.archive, true, f.stored.settings, store, f.telemetry, f.network);
        QList<ConnectionState> states;
        connect(&model, &AppModel::connectionChanged, this, [&] { states << model.connection(); });
        QSignalSpy loaded(&model, &AppModel::tokenLoaded);
        AudioPlayer* const player = model.player();
        QSignalSpy players(&model, &AppModel::playerChanged);
        // Whether the selection is the first listed notebook's whenever the
        // list or the selection is announced as the code comes in.
        QList<bool> consistent;
        QList<QMetaObject::Connection> watching;
        for (auto changed : { &AppModel::notebooksChanged, &AppModel::selectedNotebookIDChanged }) {
            watching << connect(&model, changed, this, [&] {
                consistent << (model.selectedNotebookID()
                    == (model.notebooks().isEmpty() ? std::nullopt : std::optional(model.notebooks().first().id)));
            });
        }
        watching << connect(&model, &AppModel::tokenLoaded, this, [&] {
            for (const QMetaObject::Connection& watch : std::as_const(watching))
                disconnect(watch);
        });

        QVERIFY(model.awaitsToken());
        QVERIFY(model.notebooks().isEmpty());
        QVERIFY(!model.serviceClient());
        QVERIFY(!model.hasToken());
        QCoro::Task<void> check = model.refresh();
        QCOMPARE(model.connection(), ConnectionState::checking());
        settle(200);
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(model.connection(), ConnectionState::checking());
        QCOMPARE(loaded.count(), 0);

        store->answer();
        runTask(std::move(check));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!model.awaitsToken());
        QCOMPARE(model.connection(), connection);
        QCOMPARE(idsOf(model.notebooks()), listed);
        if (stored.outcome == TokenLookup::Outcome::found) {
            QCOMPARE(states.first(), ConnectionState::checking());
            QCOMPARE(f.service.requests().first().header("authorization"), "Bearer " + token.toUtf8());
        } else {
            QCOMPARE(f.service.requestCount(), 0);
        }
        // The store was never read on the spot while it had not answered.
        QCOMPARE(store->syncReadsBeforeAnswer, 0);
        // The player made before the code was in goes along to the account's
        // folder: the deck bound to it is not made anew.
        QCOMPARE(model.player(), player);
        QCOMPARE(players.count(), 0);
        QCOMPARE(model.player()->directory(), f.account(f.address(), stored.token).productionsDirectory());
        QVERIFY(!consistent.isEmpty());
        QCOMPARE(consistent, QList<bool>(consistent.size(), true));
    }

    void aRefusedCodeChangesNothingElse()
    {
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        AudioPlayer* const player = model.player();
        f.tokens->setRefusesWrites(true);

        runTask(model.saveConnection(u"http://127.0.0.1:1"_s, u"outro"_s));
        QCOMPARE(model.connection(), ConnectionState::failed(u"Não foi possível guardar o código no chaveiro."_s));
        QCOMPARE(model.serviceURL(), f.address());
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), f.address());
        QCOMPARE(f.tokens->read(), std::optional(token));
        QCOMPARE(model.player(), player);
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"a"_s });
        QCOMPARE(f.service.requestCount(), 0);
    }

    // The code is stored while the caller's loop goes on: the save returns
    // before the store answers, nothing changes until it does, and a save
    // asked for meanwhile decides. A later one without a code keeps the
    // code the earlier one stored, for its folder and its check alike.
    void aLaterSaveTakesOver_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("stored");
        QTest::newRow("with a code") << std::optional(u"dois"_s) << u"dois"_s;
        QTest::newRow("without a code") << std::optional<QString>() << u"um"_s;
    }
    void aLaterSaveTakesOver()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, stored);
        ModelFixture f;
        AppModel& model = f.connected({ notebook(u"a"_s) });
        f.tokens->holdsSaves = true;

        QCoro::Task<void> earlier = model.saveConnection(u"http://127.0.0.1:1"_s, u"um"_s);
        QVERIFY(!earlier.isReady());
        settle(100);
        QCOMPARE(model.serviceURL(), f.address());
        QCOMPARE(f.tokens->read(), std::optional(token));
        QCOMPARE(model.connection().kind(), ConnectionState::Kind::connected);

        QCoro::Task<void> later = model.saveConnection(f.address(), code);
        f.tokens->answerSaves();
        runTask(std::move(earlier));
        runTask(std::move(later));
        QCOMPARE(f.tokens->read(), std::optional(stored));
        QCOMPARE(model.serviceURL(), f.address());
        QCOMPARE(f.stored.settings->value(u"serviceURL"_s).toString(), f.address());
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"a"_s });
        QCOMPARE(model.player()->directory(), f.account(f.address(), stored).productionsDirectory());
        QCOMPARE(model.connection().kind(), ConnectionState::Kind::connected);
        QCOMPARE(f.service.requests().first().header("authorization"), "Bearer " + stored.toUtf8());
    }
};

QTEST_GUILESS_MAIN(AppModelConnectionTest)
#include "AppModelConnectionTest.moc"
