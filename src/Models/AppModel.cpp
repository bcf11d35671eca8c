#include "Models/AppModel.h"

#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/OperationSteps.h"
#include "Models/ZozodadiEvent.h"
#include "Services/JobEventStream.h"
#include "Support/FileManager.h"
#include "Support/FilePanels.h"
#include "Support/SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

namespace Zozodadi {

using namespace OperationSteps;

namespace {

Q_LOGGING_CATEGORY(lcModel, "studio.daziziv.zozodadi.Model")

std::optional<QString> firstID(const QList<Notebook>& notebooks)
{
    return notebooks.isEmpty() ? std::nullopt : std::optional(notebooks.constFirst().id);
}

QCoro::Task<void> nothing()
{
    co_return;
}

// The format of a session's newest production, for the badge of its
// notebook's icon; none without a session, a production or a format the
// catalogue knows.
std::optional<FormatKind> latestFormat(const NotebookSession* session)
{
    if (!session || session->productions().isEmpty())
        return std::nullopt;
    return FormatKind::fromProduction(session->productions().constFirst().format);
}

} // namespace

const QString AppModel::probeEndedWithoutAnswer = QStringLiteral("O teste terminou sem resposta final do serviço.");
const QString AppModel::tokenNotSaved = QStringLiteral("Não foi possível guardar o código no chaveiro.");
const QString AppModel::revealFailed
    = QStringLiteral("Não foi possível mostrar o caderno: nenhum gerenciador de arquivos está disponível.");
const QString AppModel::addressWithoutScheme
    = QStringLiteral("O endereço do serviço deve começar com http:// ou https://.");
const QString AppModel::urlKey = QStringLiteral("serviceURL");

QString AppModel::defaultURL()
{
    return defaultServiceURL();
}

AppModel::AppModel(LocalArchive archive, bool serviceEnabled, std::shared_ptr<QSettings> settings,
    std::shared_ptr<TokenStore> tokens, DazizivTelemetry::Telemetry& telemetry,
    std::shared_ptr<QNetworkAccessManager> network, QObject* parent)
    : QObject(parent)
    , m_baseArchive(archive)
    , m_serviceEnabled(serviceEnabled)
    , m_settings(settings ? std::move(settings)
                          : std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi")))
    , m_tokens(std::move(tokens))
    , m_telemetry(telemetry)
    , m_network(std::move(network))
    , m_archive(std::move(archive))
    , m_files(m_settings)
    , m_accountRequests(std::make_unique<ServiceCancellation>())
    , m_probeRequests(std::make_unique<ServiceCancellation>())
{
    Q_ASSERT(m_tokens && m_network);
    // Taken as stored, and not written back: only a saved connection writes.
    const QString address = m_settings->contains(urlKey) ? m_settings->value(urlKey).toString() : defaultURL();
    if (m_serviceEnabled)
        m_archive = m_baseArchive.scoped(address, m_tokens->read().value_or(QString()));
    m_player = new AudioPlayer(m_archive.productionsDirectory(), MediaPlatformPlayer::factory(), this);
    m_serviceURL = address;
    m_notebooks = m_archive.loadNotebooks();
    m_selectedNotebookID = firstID(m_notebooks);
    openSession();
}

AppModel::~AppModel() = default;

// ---- client and derived values ----------------------------------------------

namespace {

// Exactly these two schemes: one that only begins with "http" names another
// protocol, and the token must not travel over it.
bool isServiceAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

std::optional<ServiceClient> AppModel::client() const
{
    if (!m_serviceEnabled)
        return std::nullopt;
    const QUrl url(m_serviceURL, QUrl::StrictMode);
    if (!isServiceAddress(url))
        return std::nullopt;
    const std::optional<QString> token = m_tokens->read();
    if (!token || token->isEmpty())
        return std::nullopt;
    return ServiceClient(ServiceConfiguration { url, *token }, m_network);
}

std::optional<ServiceClient> AppModel::accountClient() const
{
    const std::optional<ServiceClient> plain = client();
    if (!plain)
        return std::nullopt;
    return plain->cancellable(*m_accountRequests);
}

bool AppModel::isHosted() const
{
    return m_connection.info() && m_connection.info()->hosted.value_or(false);
}

std::optional<Notebook> AppModel::listedNotebook(const QString& id) const
{
    for (const Notebook& notebook : m_notebooks) {
        if (notebook.id == id)
            return notebook;
    }
    return std::nullopt;
}

std::optional<Notebook> AppModel::selectedNotebook() const
{
    return m_selectedNotebookID ? listedNotebook(*m_selectedNotebookID) : std::nullopt;
}

std::optional<QUrl> AppModel::selectedNotebookURL() const
{
    return m_selectedNotebookID ? m_files.url(*m_selectedNotebookID) : std::nullopt;
}

bool AppModel::hasToken() const
{
    return m_serviceEnabled && !m_tokens->read().value_or(QString()).isEmpty();
}

QUrl AppModel::audioURL(const QString& productionID) const
{
    const QString path = safeFilePath(m_archive.productionsDirectory(), productionID, QStringLiteral(".m4a"));
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// ---- stores -------------------------------------------------------------------

template <class T> void AppModel::store(T& field, T value, void (AppModel::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void AppModel::setConnection(ConnectionState connection)
{
    store(m_connection, std::move(connection), &AppModel::connectionChanged);
}

void AppModel::setNotebooks(QList<Notebook> notebooks)
{
    store(m_notebooks, std::move(notebooks), &AppModel::notebooksChanged);
}

void AppModel::setSelectedNotebookID(std::optional<QString> id)
{
    if (id == m_selectedNotebookID)
        return;
    m_selectedNotebookID = std::move(id);
    Q_EMIT selectedNotebookIDChanged();
    openSession();
}

void AppModel::setSession(std::shared_ptr<NotebookSession> session)
{
    // Every store is news: the same notebook's session may be a new one.
    m_session = std::move(session);
    Q_EMIT sessionChanged();
}

void AppModel::setRoleModels(QList<RoleModel> roleModels)
{
    store(m_roleModels, std::move(roleModels), &AppModel::roleModelsChanged);
}

void AppModel::setVoices(QList<Voice> voices)
{
    store(m_voices, std::move(voices), &AppModel::voicesChanged);
}

void AppModel::setElevenLabs(std::optional<ProviderStatus> status)
{
    store(m_elevenLabs, std::move(status), &AppModel::elevenLabsChanged);
}

void AppModel::setFileMessage(std::optional<QString> message)
{
    store(m_fileMessage, std::move(message), &AppModel::fileMessageChanged);
}

void AppModel::setProbe(std::optional<ProbeRun> probe)
{
    store(m_probe, std::move(probe), &AppModel::probeChanged);
}

void AppModel::setActionError(std::optional<QString> error)
{
    store(m_actionError, std::move(error), &AppModel::actionErrorChanged);
}

void AppModel::setServiceURL(QString url)
{
    m_settings->setValue(urlKey, url);
    store(m_serviceURL, std::move(url), &AppModel::serviceURLChanged);
}

// ---- sessions and the notebook list --------------------------------------------

void AppModel::openSession()
{
    if (!m_selectedNotebookID) {
        setSession(nullptr);
        return;
    }
    // The session works with the address and token of the account it was
    // opened in, beside that account's folder; leaving the account (or the
    // model going) calls off whatever it still does, so that nothing it asked
    // reaches another account, or lands in this account's folder afterwards.
    const std::optional<ServiceClient> client = this->client();
    auto session = std::make_shared<NotebookSession>(
        *m_selectedNotebookID, m_archive, [client] { return client; }, m_telemetry);
    connect(m_accountRequests->token().get(), &ServiceCancellation::Token::cancelled, session.get(),
        &NotebookSession::callOff);
    session->setOnProductionCreated(productionCreatedHook(session));
    // The previous session is dropped without being told: what it started
    // for the user finishes on its own.
    setSession(session);
    if (m_connection.isConnected())
        session->load();
}

ProductionCreatedHook AppModel::productionCreatedHook(const std::shared_ptr<NotebookSession>& session)
{
    // Weakly held both: the session keeps the hook, and the model the session.
    QPointer<AppModel> model(this);
    std::weak_ptr<NotebookSession> weak = session;
    return [model, weak, notebookID = session->notebookID()] {
        if (model)
            model->saveAfterProduction(notebookID, weak.lock());
    };
}

void AppModel::apply(QList<Notebook> notebooks)
{
    setNotebooks(std::move(notebooks));
    if (!selectedNotebook())
        setSelectedNotebookID(firstID(m_notebooks));
    try {
        m_archive.saveNotebooks(m_notebooks);
    } catch (...) {
        qCWarning(lcModel).noquote()
            << QStringLiteral("Zozodadi: não foi possível guardar a cópia local dos cadernos: %1").arg(failureText());
    }
}

// ---- connection -----------------------------------------------------------------

QCoro::Task<void> AppModel::saveConnection(QString url, std::optional<QString> token)
{
    url = url.trimmed();
    // An address no client can be built on would be stored without a word,
    // and the window would then ask for the very settings just saved. The
    // empty address stays allowed: it says "no service".
    if (!url.isEmpty() && !isServiceAddress(QUrl(url, QUrl::StrictMode))) {
        setConnection(ConnectionState::failed(addressWithoutScheme));
        co_return;
    }
    if (token) {
        token = token->trimmed();
        if (!m_tokens->write(*token)) {
            setConnection(ConnectionState::failed(tokenNotSaved));
            co_return;
        }
    } else {
        const TokenLookup stored = m_tokens->lookup();
        if (stored.outcome != TokenLookup::Outcome::unreadable)
            token = stored.token;
    }
    setServiceURL(url);
    if (token) {
        LocalArchive next = m_baseArchive.scoped(url, *token);
        if (next.directory() != m_archive.directory())
            moveTo(std::move(next));
    }
    co_await refresh();
}

void AppModel::moveTo(LocalArchive archive)
{
    // What was asked with the old address and token concerns nobody now.
    m_accountRequests = std::make_unique<ServiceCancellation>();
    ++m_accountMoves;

    m_player->stop();
    m_archive = std::move(archive);
    AudioPlayer* const previous = std::exchange(
        m_player, new AudioPlayer(m_archive.productionsDirectory(), MediaPlatformPlayer::factory(), this));
    Q_EMIT playerChanged();
    previous->deleteLater();

    setSession(nullptr);
    setNotebooks(m_archive.loadNotebooks());
    // Opened anew also when the first id is the one selected before: its
    // session must read the new folder.
    const std::optional<QString> first = firstID(m_notebooks);
    if (first != m_selectedNotebookID) {
        m_selectedNotebookID = first;
        Q_EMIT selectedNotebookIDChanged();
    }
    openSession();

    setVoices({});
    setRoleModels({});
    setElevenLabs(std::nullopt);
    stopProbe();
    setProbe(std::nullopt);
}

QCoro::Task<void> AppModel::refresh()
{
    const quint64 check = ++m_checks;
    const std::optional<ServiceClient> plain = client();
    if (!plain) {
        setConnection(ConnectionState::notConfigured());
        co_return;
    }
    setConnection(ConnectionState::checking());
    const ServiceClient client = plain->cancellable(*m_accountRequests);
    QPointer<AppModel> self(this);
    // Answers count only while no newer check has started and the address
    // and token are still those the check asked with.
    const auto latest = [&] {
        if (!self || check != m_checks)
            return false;
        const std::optional<ServiceClient> now = this->client();
        return now && now->configuration() == client.configuration();
    };

    const Outcome<ServiceInfo> access = co_await outcome(client.access());
    if (!latest())
        co_return;
    Outcome<QList<Notebook>> listed;
    if (access.value) {
        listed = co_await outcome(client.notebooks());
        if (!latest())
            co_return;
    }
    if (!listed.value) {
        setConnection(ConnectionState::failed(access.value ? listed.error : access.error));
        m_telemetry.record(ZozodadiEvent::serviceConnectionFailed, serviceModeFor(m_serviceURL));
        co_return;
    }
    setConnection(ConnectionState::connected(*access.value));
    m_telemetry.record(ZozodadiEvent::serviceConnected, serviceModeFor(m_serviceURL));
    apply(std::move(*listed.value));

    // Lists whose failure is harmless: empty, or no status.
    Outcome<QList<RoleModel>> models = co_await outcome(client.models());
    if (!latest())
        co_return;
    setRoleModels(models.value.value_or(QList<RoleModel>()));

    Outcome<QList<Voice>> voices = co_await outcome(client.voices());
    if (!latest())
        co_return;
    setVoices(voices.value.value_or(QList<Voice>()));

    const Outcome<QList<ProviderStatus>> providers = co_await outcome(client.providers());
    if (!latest())
        co_return;
    std::optional<ProviderStatus> elevenLabs;
    for (const ProviderStatus& status : providers.value.value_or(QList<ProviderStatus>())) {
        if (status.provider == u"elevenlabs") {
            elevenLabs = status;
            break;
        }
    }
    setElevenLabs(std::move(elevenLabs));

    if (const std::shared_ptr<NotebookSession> session = m_session)
        co_await session->load();
}

// ---- notebooks, voices, provider ----------------------------------------------

template <class T> QCoro::Task<std::optional<T>> AppModel::attempt(QCoro::Task<T> step)
{
    QPointer<AppModel> self(this);
    const quint64 account = m_accountMoves;
    Outcome<T> answer = co_await outcome(std::move(step));
    if (!self || account != m_accountMoves)
        co_return std::nullopt;
    if (!answer.value)
        setActionError(answer.error);
    co_return std::move(answer.value);
}

QCoro::Task<bool> AppModel::succeeds(QCoro::Task<void> step)
{
    co_return (co_await attempt(done(std::move(step)))).has_value();
}

QCoro::Task<bool> AppModel::createNotebook(QString title)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return false;
    setActionError(std::nullopt);
    const std::optional<Notebook> created = co_await attempt(client->createNotebook(title));
    if (!created)
        co_return false;
    apply(QList<Notebook> { *created } + m_notebooks);
    setSelectedNotebookID(created->id);
    m_telemetry.record(ZozodadiEvent::notebookCreated);
    co_return true;
}

QCoro::Task<void> AppModel::deleteNotebook(Notebook notebook)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return;
    setActionError(std::nullopt);
    if (co_await succeeds(client->deleteNotebook(notebook.id)))
        apply(without(m_notebooks, notebook.id));
}

QCoro::Task<void> AppModel::setExternalProcessing(bool allowed)
{
    const std::optional<ServiceClient> client = accountClient();
    const std::optional<Notebook> selected = selectedNotebook();
    if (!client || !selected)
        co_return;
    setActionError(std::nullopt);
    const std::optional<Notebook> updated = co_await attempt(
        client->updateNotebook(selected->id, NotebookUpdate { .title = std::nullopt, .externalProcessing = allowed }));
    if (updated)
        apply(replacing(m_notebooks, updated->id, *updated));
}

QCoro::Task<bool> AppModel::saveVoice(std::optional<QString> id, VoiceCreate draft)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return false;
    setActionError(std::nullopt);
    if (id) {
        // A persona keeps its provider: the draft's is not sent.
        const VoiceUpdate update {
            .name = draft.name, .about = draft.about, .delivery = draft.delivery, .voiceId = draft.voiceId
        };
        const std::optional<Voice> updated = co_await attempt(client->updateVoice(*id, update));
        if (!updated)
            co_return false;
        setVoices(replacing(m_voices, *id, *updated));
        co_return true;
    }
    const std::optional<Voice> created = co_await attempt(client->createVoice(draft));
    if (!created)
        co_return false;
    setVoices(m_voices + QList<Voice> { *created });
    co_return true;
}

QCoro::Task<void> AppModel::deleteVoice(Voice voice)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return;
    if (co_await succeeds(client->deleteVoice(voice.id)))
        setVoices(without(m_voices, voice.id));
}

QCoro::Task<bool> AppModel::setElevenLabsKey(QString key)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return false;
    setActionError(std::nullopt);
    std::optional<ProviderStatus> status = co_await attempt(client->setElevenLabsKey(key));
    if (!status)
        co_return false;
    setElevenLabs(std::move(status));
    co_return true;
}

QCoro::Task<void> AppModel::clearElevenLabsKey()
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return;
    setActionError(std::nullopt);
    // A refusal keeps the status: the key may well still be on the service,
    // and the section must not tell the user it is gone.
    std::optional<ProviderStatus> status = co_await attempt(client->clearElevenLabsKey());
    if (status)
        setElevenLabs(std::move(status));
}

// ---- notebook package files -----------------------------------------------------

QCoro::Task<void> AppModel::saveNotebook(bool asNew, FilePanels& panels)
{
    // Not a coroutine itself: the panel is asked before anything waits.
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Notebook> notebook = selectedNotebook();
    if (!client || !notebook)
        return nothing();
    std::optional<QString> location;
    if (!asNew) {
        if (const std::optional<QUrl> remembered = m_files.url(notebook->id))
            location = remembered->toLocalFile();
    }
    if (!location)
        location = m_files.chooseLocation(*notebook, panels);
    if (!location)
        return nothing();
    return writePackage(*notebook, *location, *client, latestFormat(m_session.get()));
}

void AppModel::saveAfterProduction(const QString& notebookID, const std::shared_ptr<NotebookSession>& session)
{
    // The session's own notebook, though the user may have selected another
    // meanwhile: its productions are those the badge must show.
    const std::optional<QUrl> location = m_files.url(notebookID);
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Notebook> notebook = listedNotebook(notebookID);
    if (location && client && notebook)
        writePackage(*notebook, location->toLocalFile(), *client, latestFormat(session.get()));
}

QCoro::Task<void> AppModel::writePackage(
    Notebook notebook, QString location, ServiceClient client, std::optional<FormatKind> format)
{
    setFileMessage(QStringLiteral("Salvando o caderno…"));
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> writing = m_files.write(notebook, location, client, format);
        co_await std::move(writing);
    } catch (...) {
        failure = failureText();
    }
    if (!self)
        co_return;
    if (failure) {
        setFileMessage(failure);
        co_return;
    }
    m_telemetry.record(ZozodadiEvent::notebookSaved);
    const QFileInfo saved(QDir::cleanPath(QFileInfo(location).absoluteFilePath()));
    setFileMessage(QStringLiteral("Salvo em %1/%2").arg(saved.dir().dirName(), saved.fileName()));
}

QCoro::Task<void> AppModel::open(QStringList paths)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client) {
        setFileMessage(QStringLiteral("Conecte-se ao serviço para abrir cadernos."));
        co_return;
    }
    QPointer<AppModel> self(this);
    const quint64 account = m_accountMoves;
    for (const QString& given : paths) {
        // A folder named with a closing "/" is the same package.
        const QString path = QDir::cleanPath(given);
        const QString name = QFileInfo(path).fileName();
        if (QFileInfo(path).suffix() != NotebookFiles::extension)
            continue;
        std::optional<BundleImport> imported;
        QString failure;
        try {
            QCoro::Task<BundleImport> importing = m_files.importPackage(path, *client);
            imported = co_await std::move(importing);
        } catch (...) {
            failure = failureText();
        }
        // Another account's list is no place for this notebook.
        if (!self || account != m_accountMoves)
            co_return;
        if (!imported) {
            setFileMessage(QStringLiteral("Não foi possível abrir %1: %2").arg(name, failure));
            continue;
        }
        if (!listedNotebook(imported->notebook.id))
            apply(QList<Notebook> { imported->notebook } + m_notebooks);
        setSelectedNotebookID(imported->notebook.id);
        // A notebook the service already had is opened all the same: the
        // user is told so, not left with nothing.
        setFileMessage(QStringLiteral("Caderno aberto: ") + imported->notebook.title
            + (imported->created ? QString() : QStringLiteral(" (já estava no serviço)")));
    }
}

QCoro::Task<void> AppModel::openPanel(FilePanels& panels)
{
    // Not a coroutine itself: the panel is asked before anything waits.
    const QStringList chosen = panels.open({
        .title = {},
        .contentTypes = { NotebookFiles::contentType },
        .allowsMultipleSelection = true,
        .packagesAsFiles = true,
    });
    return chosen.isEmpty() ? nothing() : open(chosen);
}

void AppModel::revealNotebook()
{
    const std::optional<QUrl> package = selectedNotebookURL();
    if (!package)
        return;
    QPointer<AppModel> self(this);
    FileManager::reveal(package->toLocalFile(), [self] {
        if (self)
            self->setFileMessage(revealFailed);
    });
}

// ---- service test ---------------------------------------------------------------

void AppModel::stopProbe()
{
    // Replacing the cancellation calls off the earlier run's requests and
    // event stream; the count drops whatever of it is already on its way.
    m_probeRequests = std::make_unique<ServiceCancellation>();
    ++m_probeRuns;
}

QCoro::Task<void> AppModel::runProbe()
{
    const std::optional<ServiceClient> plain = client();
    const std::optional<Notebook> notebook = selectedNotebook();
    if (!plain || !notebook)
        co_return;
    stopProbe();
    const quint64 run = m_probeRuns;
    const ServiceClient client = plain->cancellable(*m_probeRequests);
    setProbe(ProbeRun {});
    QPointer<AppModel> self(this);
    // While true, `probe` holds this call's run.
    const auto current = [&] { return self && run == m_probeRuns; };
    const auto update = [&](auto change) {
        ProbeRun changed = *m_probe;
        change(changed);
        setProbe(std::move(changed));
    };

    const Outcome<Job> created = co_await outcome(
        client.createJob(notebook->id, JobKind::probe, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!current())
        co_return;
    const std::optional<Job> job = created.value;
    if (!job) {
        update([&](ProbeRun& probe) { probe.error = created.error; });
        co_return;
    }
    update([&](ProbeRun& probe) { probe.job = job; });

    std::optional<QString> error;

    {
        const std::unique_ptr<JobEventStream> stream = client.events(job->id, 0);
        try {
            while (const std::optional<JobEvent> event = co_await stream->next()) {
                if (!current())
                    co_return;
                update([&](ProbeRun& probe) { probe.events.append(*event); });
            }
        } catch (...) {
            error = failureText();
        }
    }
    if (!current())
        co_return;
    update([&](ProbeRun& probe) {
        if (error)
            probe.error = error;
        // A stream that stops before the job completed or failed gave no
        // verdict; left so, the test would show as running for good.
        else if (probe.isRunning())
            probe.error = probeEndedWithoutAnswer;
    });
}

} // namespace Zozodadi
