/*
 * Tests AppModel's notebook, voice and ElevenLabs key operations against the fake service. Each
 * row names an operation that `perform` runs, the response routed for it, and the request, lists,
 * selection, session, error text and events expected afterwards. Every test builds its own
 * ModelFixture, and except for the late-answer test, `prepared` brings it to a connected state
 * with a known error text first. The groups cover a model that must send nothing, the notebook
 * operations, the voice and key operations, and an answer that arrives after the model has moved
 * to another account folder.
 */
#include "Models/AppModelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace AppModelFixture;

// Registers FakeResponse with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

// The error text that `prepared` leaves behind. It lets each row tell whether an operation cleared
// the text, kept it or replaced it.
const QString earlier = u"anterior"_s;

// The voice fields every `saveVoice` row sends. The expected bodies `whole` and `withoutProvider`
// in voiceAndKeyOperations_data are spelled out from these same values.
VoiceCreate draft()
{
    return { .name = u"Nova"_s,
        .about = u"sobre"_s,
        .delivery = u"viva"_s,
        .provider = u"elevenlabs"_s,
        .voiceId = u"el-novo"_s };
}

// Runs one operation by name on `argument`; what a Bool operation returned,
// none for the others.
QCoro::Task<std::optional<bool>> perform(AppModel* model, QString operation, QString argument)
{
    // Dispatches on the operation's name. The three operations that return a bool hand their
    // result back wrapped in the optional. An unknown name aborts through qFatal, so a misspelled
    // data row fails loudly instead of passing.
    if (operation == u"createNotebook")
        co_return co_await model->createNotebook(argument);
    // Turns the string argument into what each operation takes. Deletions get a whole record built
    // by the fixture helpers from the id. `setExternalProcessing` is true only for the exact text
    // "true". An empty `saveVoice` argument means no id, which the rows use for creating rather
    // than updating.
    if (operation == u"deleteNotebook")
        co_await model->deleteNotebook(notebook(argument));
    else if (operation == u"setExternalProcessing")
        co_await model->setExternalProcessing(argument == u"true");
    else if (operation == u"saveVoice")
        co_return co_await model->saveVoice(argument.isEmpty() ? std::nullopt : std::optional(argument), draft());
    else if (operation == u"deleteVoice")
        co_await model->deleteVoice(voice(argument));
    else if (operation == u"setElevenLabsKey")
        co_return co_await model->setElevenLabsKey(argument);
    else if (operation == u"clearElevenLabsKey")
        co_await model->clearElevenLabsKey();
    else
        qFatal("no such operation");
    // The operations that return nothing land here, so their rows expect `none`.
    co_return std::nullopt;
}

// Compares bodies as parsed objects, so key order and spacing in the raw bytes do not matter. A
// body that does not parse gives an empty object.
QJsonObject json(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// A model connected to a service with the notebooks `listed`, `selected`
// chosen, the voices v-1 and v-2, an ElevenLabs key, and the error text
// `earlier` left by a refused creation.
AppModel& prepared(ModelFixture& f, const QList<Notebook>& listed, std::optional<QString> selected)
{
    // Connects with the check answered, then forgets the check's requests and bodies.
    AppModel& model = f.connected(listed, { voice(u"v-1"_s), voice(u"v-2"_s) });
    // The selection is set after the check. Passing nullopt leaves nothing selected, which the
    // "without a selection" row relies on.
    model.setSelectedNotebookID(selected);
    // A 422 refusal whose body is `earlier`. The refused creation of "x" below leaves
    // `refusalText(422, earlier)` as the model's action error.
    f.service.route("POST", "/v1/notebooks", refusal(422, earlier.toUtf8()));
    runTask(model.createNotebook(u"x"_s));
    // The session of the selection asks on; its questions are not the test's.
    [&] { QVERIFY(f.service.waitForQuiet()); }();
    // Dropping the routes means only what a test routes afterwards answers. Clearing the requests
    // and bodies makes every count and first request belong to the operation under test.
    f.service.clearRoutes();
    f.service.clearRequests();
    f.transport->bodies.clear();
    return model;
}

} // namespace

// The operations on notebooks, voice personas and the ElevenLabs key: what
// each sends, how it folds the answer into the lists, and which error text
// it leaves.
class AppModelOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each operation is tried with no usable client. The bool operations answer false and the
    // others answer none.
    void withoutAClientNothingHappens_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        // False empties the token store after connecting. True keeps the client but leaves no
        // notebook selected.
        QTest::addColumn<bool>("client");
        QTest::addColumn<std::optional<bool>>("result");
        const std::optional<bool> none, refused = false;
        QTest::newRow("create a notebook") << u"createNotebook"_s << u"Novo"_s << false << refused;
        QTest::newRow("delete a notebook") << u"deleteNotebook"_s << u"a"_s << false << none;
        QTest::newRow("external processing") << u"setExternalProcessing"_s << u"true"_s << false << none;
        // Only this row has a client. Changing external processing still sends nothing, because
        // there is no selected notebook to patch.
        QTest::newRow("external processing without a selection")
            << u"setExternalProcessing"_s << u"true"_s << true << none;
        QTest::newRow("save a voice") << u"saveVoice"_s << u"v-1"_s << false << refused;
        QTest::newRow("delete a voice") << u"deleteVoice"_s << u"v-1"_s << false << none;
        QTest::newRow("set the key") << u"setElevenLabsKey"_s << u"sk-1"_s << false << refused;
        QTest::newRow("clear the key") << u"clearElevenLabsKey"_s << QString() << false << none;
    }
    // Snapshots the model, runs the operation, then checks that nothing was sent or recorded and
    // nothing changed, not even the earlier error text.
    void withoutAClientNothingHappens()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(bool, client);
        QFETCH(std::optional<bool>, result);
        ModelFixture f;
        // With a client, the selection is left empty. Without one, "a" is selected, so the missing
        // token alone must stop the operation.
        AppModel& model = prepared(f, { notebook(u"a"_s) }, client ? std::nullopt : std::optional(u"a"_s));
        if (!client)
            f.tokens->write(QString());
        const QList<Notebook> notebooks = model.notebooks();
        const QList<Voice> voices = model.voices();
        const std::optional<ProviderStatus> elevenLabs = model.elevenLabs();
        const std::optional<QString> selection = model.selectedNotebookID();

        QCOMPARE(runTask(perform(&model, operation, argument)), result);
        settle();
        // Zero counts from the clear in `prepared`. Any request here would belong to the
        // operation.
        QCOMPARE(f.service.requestCount(), 0);
        // The text from the refused creation survives, so an operation that does nothing does not
        // clear it either.
        QCOMPARE(model.actionError(), std::optional(refusalText(422, earlier)));
        QCOMPARE(model.notebooks(), notebooks);
        QCOMPARE(model.selectedNotebookID(), selection);
        QCOMPARE(model.voices(), voices);
        QCOMPARE(model.elevenLabs(), elevenLabs);
        QVERIFY(f.recorded().isEmpty());
    }

    // From the list `start` with `selected` chosen.
    void notebookOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QList<Notebook>>("start");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<Notebook>>("listed");
        QTest::addColumn<std::optional<QString>>("selection");
        // Whether `model.session()` is still the same object as before the operation.
        QTest::addColumn<bool>("sameSession");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<std::optional<bool>>("result");
        const Notebook a = notebook(u"a"_s), b = notebook(u"b"_s), c = notebook(u"c"_s), n = notebook(u"n"_s);
        const QList<Notebook> abc { a, b, c };
        const std::optional<bool> none;
        const std::optional<QString> cleared;
        // The text that the default `refusal()` is expected to produce.
        const std::optional<QString> refused = refusalText();
        // B as the service returns it, with the flag set and a later `updatedAt`. The expected
        // list holds this copy, showing that the whole record replaced b, not just its flag.
        Notebook allowed = b;
        allowed.externalProcessing = true;
        allowed.updatedAt = may1.addDays(1);

        // The title goes as typed; the new notebook is selected although
        // another one was.
        QTest::newRow("create") << u"createNotebook"_s << u" Novo "_s << abc << u"b"_s << answer(n)
                                << u"POST /v1/notebooks"_s << QByteArray(R"({"title":" Novo "})")
                                << QList { n, a, b, c } << std::optional(u"n"_s) << false << cleared
                                << QStringList { u"notebook_created"_s } << std::optional(true);
        // An empty expected body skips the body check. Everything is kept except the error, which
        // the refusal text replaces.
        QTest::newRow("create refused") << u"createNotebook"_s << u"Novo"_s << abc << u"b"_s << refusal()
                                        << u"POST /v1/notebooks"_s << QByteArray() << abc << std::optional(u"b"_s)
                                        << true << refused << QStringList() << std::optional(false);
        // Deleting a notebook that is not selected keeps both the selection and its session.
        QTest::newRow("delete another") << u"deleteNotebook"_s << u"c"_s << abc << u"b"_s << FakeResponse::empty(204)
                                        << u"DELETE /v1/notebooks/c"_s << QByteArray() << QList { a, b }
                                        << std::optional(u"b"_s) << true << cleared << QStringList() << none;
        // After b goes, the selection moves to a, the first of {a, c}, and a new session replaces
        // the old one.
        QTest::newRow("delete the selected")
            << u"deleteNotebook"_s << u"b"_s << abc << u"b"_s << FakeResponse::empty(204) << u"DELETE /v1/notebooks/b"_s
            << QByteArray() << QList { a, c } << std::optional(u"a"_s) << false << cleared << QStringList() << none;
        // The service answers 200 with "{}" instead of 204. The list empties, nothing stays
        // selected, and the model is expected to hold no session.
        QTest::newRow("delete the last") << u"deleteNotebook"_s << u"a"_s << QList { a } << u"a"_s
                                         << FakeResponse::json(200, "{}") << u"DELETE /v1/notebooks/a"_s << QByteArray()
                                         << QList<Notebook>() << std::optional<QString>() << false << cleared
                                         << QStringList() << none;
        QTest::newRow("delete refused") << u"deleteNotebook"_s << u"c"_s << abc << u"b"_s << refusal()
                                        << u"DELETE /v1/notebooks/c"_s << QByteArray() << abc << std::optional(u"b"_s)
                                        << true << refused << QStringList() << none;
        // The service's copy replaces the listed one whole.
        QTest::newRow("external processing")
            << u"setExternalProcessing"_s << u"true"_s << abc << u"b"_s << answer(allowed) << u"PATCH /v1/notebooks/b"_s
            << QByteArray(R"({"external_processing":true})") << QList { a, allowed, c } << std::optional(u"b"_s) << true
            << cleared << QStringList() << none;
        // The service returns b unchanged, so the list is unchanged even though a PATCH was sent.
        QTest::newRow("external processing off")
            << u"setExternalProcessing"_s << u"false"_s << abc << u"b"_s << answer(b) << u"PATCH /v1/notebooks/b"_s
            << QByteArray(R"({"external_processing":false})") << abc << std::optional(u"b"_s) << true << cleared
            << QStringList() << none;
        // The refusal replaces the earlier text and leaves the list and session alone.
        QTest::newRow("external processing refused")
            << u"setExternalProcessing"_s << u"true"_s << abc << u"b"_s << refusal() << u"PATCH /v1/notebooks/b"_s
            << QByteArray() << abc << std::optional(u"b"_s) << true << refused << QStringList() << none;
    }
    void notebookOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(QList<Notebook>, start);
        QFETCH(QString, selected);
        QFETCH(FakeResponse, response);
        QFETCH(QString, request);
        QFETCH(QByteArray, body);
        QFETCH(QList<Notebook>, listed);
        QFETCH(std::optional<QString>, selection);
        QFETCH(bool, sameSession);
        QFETCH(std::optional<QString>, error);
        QFETCH(QStringList, events);
        QFETCH(std::optional<bool>, result);
        ModelFixture f;
        // The selected id from the row is passed as an optional, so every row starts with a
        // selection.
        AppModel& model = prepared(f, start, selected);
        // Kept to compare identity afterwards for the `sameSession` column.
        const std::shared_ptr<NotebookSession> session = model.session();
        // Splits "METHOD path" at its single space into the two parts the route takes.
        const QStringList parts = request.split(u' ');
        f.service.route(parts.at(0).toUtf8(), parts.at(1).toUtf8(), response);

        QCOMPARE(runTask(perform(&model, operation, argument)), result);
        // Only the first request is checked, because a session opened by a new selection can ask
        // further questions after the operation's request.
        QCOMPARE(f.requests().first(), request);
        if (!body.isEmpty())
            QCOMPARE(json(f.service.requests().first().body), json(body));
        QCOMPARE(model.notebooks(), listed);
        QCOMPARE(model.selectedNotebookID(), selection);
        QCOMPARE(model.session() == session, sameSession);
        // The session follows the selection. When nothing is selected, the model must hold no
        // session at all.
        QCOMPARE(model.session() ? std::optional(model.session()->notebookID()) : std::nullopt, selection);
        QCOMPARE(model.actionError(), error);
        QCOMPARE(f.recorded(), events);
        // Every list that came from the service is the local copy too.
        QCOMPARE(f.account().loadNotebooks(), listed);
    }

    // From the voices v-1 and v-2 and a configured ElevenLabs key.
    void voiceAndKeyOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<Voice>>("voices");
        QTest::addColumn<std::optional<ProviderStatus>>("elevenLabs");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<bool>>("result");
        const Voice v1 = voice(u"v-1"_s), v2 = voice(u"v-2"_s);
        // `renamed` is v-1 with the draft's name, as an update answers. `created` is a new v-3.
        const Voice renamed = voice(u"v-1"_s, u"Nova"_s), created = voice(u"v-3"_s, u"Nova"_s);
        const std::optional<ProviderStatus> configured = provider(u"elevenlabs"_s);
        const ProviderStatus withoutKey = provider(u"elevenlabs"_s, false);
        // `kept` is the text `prepared` left.
        const std::optional<QString> cleared, kept = refusalText(422, earlier), refused = refusalText();
        const std::optional<bool> none, yes = true, no = false;
        const QByteArray whole
            = R"({"name":"Nova","about":"sobre","delivery":"viva","provider":"elevenlabs","voice_id":"el-novo"})";
        // Updates send the draft without its provider field. Only creation sends `whole`.
        const QByteArray withoutProvider = R"({"name":"Nova","about":"sobre","delivery":"viva","voice_id":"el-novo"})";

        // A created voice is appended at the end, unlike a created notebook, which goes first.
        QTest::newRow("create a voice") << u"saveVoice"_s << QString() << answer(created) << u"POST /v1/voices"_s
                                        << whole << QList { v1, v2, created } << configured << cleared << yes;
        // The service's copy replaces v-1 in place, keeping its position.
        QTest::newRow("update a voice") << u"saveVoice"_s << u"v-1"_s << answer(renamed) << u"PATCH /v1/voices/v-1"_s
                                        << withoutProvider << QList { renamed, v2 } << configured << cleared << yes;
        // An update for an id that is not listed still answers true and leaves the list as it was.
        QTest::newRow("update a voice not listed")
            << u"saveVoice"_s << u"v-9"_s << answer(voice(u"v-9"_s)) << u"PATCH /v1/voices/v-9"_s << withoutProvider
            << QList { v1, v2 } << configured << cleared << yes;
        QTest::newRow("save refused") << u"saveVoice"_s << u"v-1"_s << refusal() << u"PATCH /v1/voices/v-1"_s
                                      << QByteArray() << QList { v1, v2 } << configured << refused << no;
        // Deleting does not clear an earlier text.
        QTest::newRow("delete a voice") << u"deleteVoice"_s << u"v-1"_s << FakeResponse::empty(204)
                                        << u"DELETE /v1/voices/v-1"_s << QByteArray() << QList { v2 } << configured
                                        << kept << none;
        // A refused deletion keeps v-1 and replaces the earlier text.
        QTest::newRow("delete refused") << u"deleteVoice"_s << u"v-1"_s << refusal() << u"DELETE /v1/voices/v-1"_s
                                        << QByteArray() << QList { v1, v2 } << configured << refused << none;
        // The key is sent as typed, spaces included.
        QTest::newRow("set the key") << u"setElevenLabsKey"_s << u" sk-1 "_s << answer(*configured)
                                     << u"PUT /v1/settings/providers/elevenlabs"_s
                                     << QByteArray(R"({"api_key":" sk-1 "})") << QList { v1, v2 } << configured
                                     << cleared << yes;
        QTest::newRow("set refused") << u"setElevenLabsKey"_s << u"sk-1"_s << refusal()
                                     << u"PUT /v1/settings/providers/elevenlabs"_s << QByteArray() << QList { v1, v2 }
                                     << configured << refused << no;
        // The status the service returns, which is no longer configured, replaces the listed one.
        QTest::newRow("clear the key") << u"clearElevenLabsKey"_s << QString() << answer(withoutKey)
                                       << u"DELETE /v1/settings/providers/elevenlabs"_s << QByteArray()
                                       << QList { v1, v2 } << std::optional(withoutKey) << cleared << none;
        // The key may still be there: the status stays and the error says why.
        QTest::newRow("clear refused") << u"clearElevenLabsKey"_s << QString() << refusal()
                                       << u"DELETE /v1/settings/providers/elevenlabs"_s << QByteArray()
                                       << QList { v1, v2 } << configured << refused << none;
    }
    void voiceAndKeyOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(FakeResponse, response);
        QFETCH(QString, request);
        QFETCH(QByteArray, body);
        QFETCH(QList<Voice>, voices);
        QFETCH(std::optional<ProviderStatus>, elevenLabs);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<bool>, result);
        ModelFixture f;
        // Notebook "a" is selected. The voices v-1 and v-2 and a configured key come from
        // `prepared`.
        AppModel& model = prepared(f, { notebook(u"a"_s) }, u"a"_s);
        // Precondition for every row: the key starts out configured.
        QCOMPARE(model.elevenLabs(), std::optional(provider(u"elevenlabs"_s)));
        const QStringList parts = request.split(u' ');
        f.service.route(parts.at(0).toUtf8(), parts.at(1).toUtf8(), response);

        QCOMPARE(runTask(perform(&model, operation, argument)), result);
        // Exactly one request is expected, so voice and key operations send nothing besides their
        // own request.
        QCOMPARE(f.requests(), QStringList { request });
        if (!body.isEmpty())
            QCOMPARE(json(f.service.lastRequest().body), json(body));
        QCOMPARE(model.voices(), voices);
        QCOMPARE(model.elevenLabs(), elevenLabs);
        QCOMPARE(model.actionError(), error);
        // None of these operations records an event.
        QVERIFY(f.recorded().isEmpty());
    }

    // The service answers an operation only after the model moved to another
    // account folder, whose own check is refused.
    void aLateAnswerAfterAnAccountMove_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("request");
        QTest::addColumn<std::optional<bool>>("result");
        // The bool operations answer false even when the late answer is a success.
        const std::optional<bool> none, no = false;
        QTest::newRow("create") << u"createNotebook"_s << u"Novo"_s << answer(notebook(u"n"_s))
                                << u"POST /v1/notebooks"_s << no;
        QTest::newRow("create refused") << u"createNotebook"_s << u"Novo"_s << refusal() << u"POST /v1/notebooks"_s
                                        << no;
        // The model deletes z, a notebook that both account folders list.
        QTest::newRow("delete a notebook")
            << u"deleteNotebook"_s << u"z"_s << FakeResponse::empty(204) << u"DELETE /v1/notebooks/z"_s << none;
        // The path shows that "a" is the selected notebook after the first check.
        QTest::newRow("external processing") << u"setExternalProcessing"_s << u"true"_s << answer(notebook(u"a"_s))
                                             << u"PATCH /v1/notebooks/a"_s << none;
        QTest::newRow("create a voice") << u"saveVoice"_s << QString() << answer(voice(u"v-3"_s))
                                        << u"POST /v1/voices"_s << no;
        // A late refusal must not set the new folder's error text either.
        QTest::newRow("delete a voice refused")
            << u"deleteVoice"_s << u"v-1"_s << refusal() << u"DELETE /v1/voices/v-1"_s << none;
        QTest::newRow("set the key") << u"setElevenLabsKey"_s << u"sk-1"_s << answer(provider(u"elevenlabs"_s))
                                     << u"PUT /v1/settings/providers/elevenlabs"_s << no;
        QTest::newRow("clear the key") << u"clearElevenLabsKey"_s << QString() << answer(provider(u"elevenlabs"_s))
                                       << u"DELETE /v1/settings/providers/elevenlabs"_s << none;
    }
    void aLateAnswerAfterAnAccountMove()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(FakeResponse, response);
        QFETCH(QString, request);
        QFETCH(std::optional<bool>, result);
        ModelFixture f;
        // Only `token` is accepted, so the check after moving to "outro" is refused with 401.
        f.routeCheckFor(token, { notebook(u"a"_s), notebook(u"z"_s) }, { voice(u"v-1"_s) });
        // Seeds the other folder with z alone, so after the move the model can show only what it
        // loads locally.
        f.account(f.address(), u"outro"_s).saveNotebooks({ notebook(u"z"_s) });
        AppModel& model = f.make();
        runTask(model.refresh());
        const QStringList parts = request.split(u' ');
        // The service holds this answer until `releaseHeld`.
        f.service.route(parts.at(0).toUtf8(), parts.at(1).toUtf8(), FakeResponse::held(response));

        // The operation runs until its request is held. QTRY_COMPARE spins the event loop until
        // the service holds exactly one.
        auto pending = perform(&model, operation, argument);
        QTRY_COMPARE(f.service.heldCount(), 1);
        // Moves to the same address with the token "outro", whose check is refused.
        runTask(model.saveConnection(f.address(), u"outro"_s));
        QVERIFY(!model.connection().isConnected());
        // The late answer now reaches an operation started for the old account.
        f.service.releaseHeld();
        QCOMPARE(runTask(std::move(pending)), result);
        settle();

        // What the move left, untouched by the answer.
        QCOMPARE(idsOf(model.notebooks()), QStringList { u"z"_s });
        // The selection and session come from the new folder's list, not from the old account.
        QCOMPARE(model.selectedNotebookID(), std::optional(u"z"_s));
        QCOMPARE(model.session()->notebookID(), u"z"_s);
        // The refused check loaded no voices and no key status, and the late answer adds none.
        QVERIFY(model.voices().isEmpty());
        QCOMPARE(model.elevenLabs(), std::nullopt);
        // Neither a late success nor a late refusal leaves an error text.
        QCOMPARE(model.actionError(), std::nullopt);
        // The new folder's local copy stays exactly as seeded.
        QCOMPARE(f.account(f.address(), u"outro"_s).loadNotebooks(), QList { notebook(u"z"_s) });
        // A late creation answer records no creation event.
        QVERIFY(!f.recorded().contains(u"notebook_created"_s));
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(AppModelOperationsTest)
#include "AppModelOperationsTest.moc"
