#include "Models/AppModel.h"

#include "DazizivTelemetry/Telemetry.h"
#include "Desktop/SafeFileName.h"
#include "Models/AppModelHelpers.h"
#include "Models/FailureText.h"
#include "Models/SettingsFile.h"
#include "Models/ZozodadiEvent.h"

#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>
#include <QLoggingCategory>
#include <QPointer>

namespace Zozodadi {

using namespace AppModelHelpers;

namespace {

Q_LOGGING_CATEGORY(lcModel, "studio.daziziv.zozodadi.Model")

} // namespace

const QString AppModel::probeEndedWithoutAnswer = QStringLiteral("O teste terminou sem resposta final do serviço.");
const QString AppModel::serviceDisabled
    = QStringLiteral("Sem conexão: a prévia mostra só os dados de exemplo e não se conecta a nenhum serviço.");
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

std::optional<QString> AppModel::addressRefusal(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || isServiceAddress(QUrl(trimmed, QUrl::StrictMode)))
        return std::nullopt;
    return addressWithoutScheme;
}

AppModel::AppModel(LocalArchive archive, bool serviceEnabled, std::shared_ptr<QSettings> settings,
    std::shared_ptr<TokenStore> tokens, DazizivTelemetry::Telemetry& telemetry,
    std::shared_ptr<QNetworkAccessManager> network, JobEventStreamOptions events, QObject* parent)
    : QObject(parent)
    , m_baseArchive(archive)
    , m_serviceEnabled(serviceEnabled)
    , m_settings(settings ? std::move(settings)
                          : std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi")))
    , m_tokens(std::move(tokens))
    , m_telemetry(telemetry)
    , m_network(std::move(network))
    , m_eventOptions(std::move(events))
    , m_archive(std::move(archive))
    , m_files(m_settings)
    , m_accountRequests(std::make_unique<ServiceCancellation>())
    , m_probeRequests(std::make_unique<ServiceCancellation>())
{
    Q_ASSERT(m_tokens && m_network);
    m_copyWriter.setMaxThreadCount(1);
    // Taken as stored, and not written back: only a saved connection writes.
    m_settingsProblem = SettingsFile::readProblem(*m_settings);
    const QString address = m_settings->contains(urlKey) ? m_settings->value(urlKey).toString() : defaultURL();
    // The account folder needs the token; one the store cannot give at once
    // is read in the background, and until then the model shows no account.
    const std::optional<TokenLookup> known = m_serviceEnabled ? m_tokens->known() : std::nullopt;
    m_tokenPending = m_serviceEnabled && !known;
    if (known)
        m_archive = m_baseArchive.scoped(address, known->token);
    m_player = new AudioPlayer(m_archive.productionsDirectory(), MediaModule::playerFactory(), this);
    m_serviceURL = address;
    if (m_tokenPending) {
        loadToken();
        return;
    }
    m_notebooks = m_archive.loadNotebooks();
    m_notebooksKept = true;
    m_selectedNotebookID = firstID(m_notebooks);
    findSelected();
    openSession();
}

QCoro::Task<void> AppModel::loadToken()
{
    QPointer<AppModel> self(this);
    // Held here: the store must last as long as its answer is awaited.
    const std::shared_ptr<TokenStore> tokens = m_tokens;
    const TokenLookup found = co_await tokens->load();
    if (!self)
        co_return;
    m_tokenPending = false;
    // Into the account folder as a saved connection moves; an unreadable
    // store counts as no token, as it does for a read at once. The player
    // goes along: it was made before any notebook could be opened, so it
    // has played nothing, and the deck bound to it stays as it is.
    moveTo(m_baseArchive.scoped(m_serviceURL, found.token), PlayerMove::kept);
    Q_EMIT tokenLoaded();
}

QCoro::Task<void> AppModel::tokenArrival()
{
    if (m_tokenPending)
        co_await qCoro(this, &AppModel::tokenLoaded);
}

AppModel::~AppModel() = default;

// ---- client and derived values ----------------------------------------------

std::optional<ServiceClient> AppModel::client() const
{
    // Until the store has answered there is no token to send.
    if (!m_serviceEnabled || m_tokenPending)
        return std::nullopt;
    const QUrl url(m_serviceURL, QUrl::StrictMode);
    if (!isServiceAddress(url))
        return std::nullopt;
    const std::optional<QString> token = m_tokens->read();
    if (!token || token->isEmpty())
        return std::nullopt;
    return ServiceClient(ServiceConfiguration { url, *token }, m_network).withEventOptions(m_eventOptions);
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

void AppModel::findSelected()
{
    m_selected = m_selectedNotebookID ? listedNotebook(*m_selectedNotebookID) : std::nullopt;
}

std::optional<QUrl> AppModel::selectedNotebookURL() const
{
    return m_selectedNotebookID ? m_files.url(*m_selectedNotebookID) : std::nullopt;
}

bool AppModel::hasToken() const
{
    return m_serviceEnabled && !m_tokenPending && !m_tokens->read().value_or(QString()).isEmpty();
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

bool AppModel::setNotebooks(QList<Notebook> notebooks)
{
    // Two long lists are not compared: telling a million notebooks apart
    // takes longer than the views take to read the list again.
    if (notebooks.size() <= longList && m_notebooks == notebooks)
        return false;
    m_notebooks = std::move(notebooks);
    findSelected();
    Q_EMIT notebooksChanged();
    return true;
}

void AppModel::setSelectedNotebookID(std::optional<QString> id)
{
    if (id == m_selectedNotebookID)
        return;
    // What the status line said of the notebook shown until now goes with it.
    m_fileMessages.erase(m_selectedNotebookID);
    m_selectedNotebookID = std::move(id);
    findSelected();
    Q_EMIT selectedNotebookIDChanged();
    openSession();
    showFileMessage();
}

void AppModel::setSession(std::shared_ptr<NotebookSession> session)
{
    // Every store is news: the same notebook's session may be a new one.
    m_session = std::move(session);
    for (const QMetaObject::Connection& follow : std::as_const(m_shownFollow))
        disconnect(follow);
    m_shownFollow.clear();
    if (m_session) {
        for (const auto signal : { &NotebookSession::focusChanged, &NotebookSession::productionDetailChanged })
            m_shownFollow.append(connect(m_session.get(), signal, this, &AppModel::shownProductionChanged));
    }
    Q_EMIT sessionChanged();
    shownProductionChanged();
}

std::optional<QString> AppModel::shownProduction() const
{
    if (!m_session)
        return std::nullopt;
    // The one asked for, while its detail may still be on its way; else the
    // one whose detail the script page keeps (the export's subject on the
    // other pages too).
    if (std::optional<QString> focused = m_session->focus().productionID())
        return focused;
    const std::optional<ProductionDetail>& detail = m_session->productionDetail();
    return detail ? std::optional(detail->id) : std::nullopt;
}

void AppModel::shownProductionChanged()
{
    const auto found = m_fileMessages.find(m_selectedNotebookID);
    if (found != m_fileMessages.end() && found->second.productionID
        && found->second.productionID != shownProduction())
        m_fileMessages.erase(found);
    showFileMessage();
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

void AppModel::setFileMessage(
    const std::optional<QString>& notebookID, QString message, std::optional<QString> productionID)
{
    m_fileMessages[notebookID] = { std::move(message), std::move(productionID) };
    showFileMessage();
}

void AppModel::setFileMessage(QString message)
{
    setFileMessage(m_selectedNotebookID, std::move(message));
}

void AppModel::showFileMessage()
{
    const auto found = m_fileMessages.find(m_selectedNotebookID);
    const bool shown = found != m_fileMessages.end()
        && (!found->second.productionID || found->second.productionID == shownProduction());
    store(m_fileMessage, shown ? std::optional(found->second.text) : std::nullopt,
        &AppModel::fileMessageChanged);
}

void AppModel::setProbe(std::optional<ProbeRun> probe)
{
    // The events still waiting to be announced are announced before.
    m_probeAnnouncements.flush();
    store(m_probe, std::move(probe), &AppModel::probeChanged);
}

void AppModel::setActionError(std::optional<QString> error)
{
    store(m_actionError, std::move(error), &AppModel::actionErrorChanged);
}

std::optional<QString> AppModel::storeServiceURL(QString url)
{
    const QVariant old = m_settings->value(urlKey);
    m_settings->setValue(urlKey, url);
    if (const std::optional<QString> problem = SettingsFile::writeProblem(*m_settings)) {
        // Not written: nor is it held in memory, to be written later.
        if (old.isValid())
            m_settings->setValue(urlKey, old);
        else
            m_settings->remove(urlKey);
        return problem;
    }
    m_settingsProblem.reset();
    store(m_serviceURL, std::move(url), &AppModel::serviceURLChanged);
    return std::nullopt;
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
    const bool changed = setNotebooks(std::move(notebooks));
    if (!selectedNotebook())
        setSelectedNotebookID(firstID(m_notebooks));
    // The list as the local copy holds it already (the service's answer at
    // every start, most often) is not written again.
    if (changed || !m_notebooksKept)
        keepNotebooksCopy();
}

void AppModel::keepNotebooksCopy()
{
    const auto save = [](const LocalArchive& archive, const QList<Notebook>& notebooks) {
        try {
            archive.saveNotebooks(notebooks);
            return true;
        } catch (...) {
            qCWarning(lcModel).noquote()
                << QStringLiteral("Zozodadi: não foi possível guardar a cópia local dos cadernos: %1")
                       .arg(failureText());
            return false;
        }
    };
    m_notebooksKept = false;
    if (m_notebooks.size() <= longList && m_copiesUnderWay == 0) {
        m_notebooksKept = save(m_archive, m_notebooks);
        return;
    }
    ++m_copiesUnderWay;
    // One writer: the last copy to end is the one of the list held now.
    QtConcurrent::run(&m_copyWriter, save, m_archive, m_notebooks).then(this, [this](bool saved) {
        if (--m_copiesUnderWay == 0)
            m_notebooksKept = saved;
    });
}

} // namespace Zozodadi
