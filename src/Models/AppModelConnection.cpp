#include "DazizivTelemetry/Telemetry.h"
#include "Models/AppModel.h"
#include "Models/AppModelHelpers.h"
#include "Models/Audio/MediaModule.h"
#include "Models/OperationSteps.h"
#include "Models/ZozodadiEvent.h"

#include <QCoroSignal>
#include <QPointer>

namespace Zozodadi {

using namespace AppModelHelpers;
using namespace OperationSteps;

// ---- connection -----------------------------------------------------------------

QCoro::Task<void> AppModel::saveConnection(QString url, std::optional<QString> token)
{
    // An address no client can be built on is not stored, and what works
    // now goes on working, an earlier save under way included: the settings
    // window says why. The empty address stays allowed: it says "no
    // service".
    if (addressRefusal(url))
        co_return;
    QPointer<AppModel> self(this);
    // Of saves that overlap, the last one asked for decides.
    const quint64 save = ++m_saves;
    // The stored code is the start's to read first; what is saved follows it.
    co_await tokenArrival();
    if (!self || save != m_saves)
        co_return;
    url = url.trimmed();
    if (token) {
        token = token->trimmed();
        // Held here: the store must last as long as its answer is awaited.
        const std::shared_ptr<TokenStore> tokens = m_tokens;
        ++m_tokenSaves;
        const bool stored = co_await tokens->save(*token);
        if (!self)
            co_return;
        if (--m_tokenSaves == 0)
            Q_EMIT tokenSavesEnded();
        if (save != m_saves)
            co_return;
        if (!stored) {
            setConnection(ConnectionState::failed(tokenNotSaved));
            co_return;
        }
    } else {
        // A code an earlier save is still storing is the stored code this
        // one keeps: the account folder and the check must use it.
        while (m_tokenSaves > 0) {
            co_await qCoro(this, &AppModel::tokenSavesEnded);
            if (!self)
                co_return;
        }
        if (save != m_saves)
            co_return;
        const TokenLookup stored = m_tokens->lookup();
        if (stored.outcome != TokenLookup::Outcome::unreadable)
            token = stored.token;
    }
    if (const std::optional<QString> problem = storeServiceURL(url)) {
        setConnection(ConnectionState::failed(*problem));
        co_return;
    }
    // With the service disabled the model keeps to the archive it was given
    // (the sample data of the review modes): there is no account to move to.
    if (token && m_serviceEnabled) {
        LocalArchive next = m_baseArchive.scoped(url, *token);
        if (next.directory() != m_archive.directory())
            moveTo(std::move(next));
    }
    co_await refresh();
}

void AppModel::moveTo(LocalArchive archive, PlayerMove player)
{
    // What was asked with the old address and token concerns nobody now.
    m_accountRequests = std::make_unique<ServiceCancellation>();
    ++m_accountMoves;

    m_archive = std::move(archive);
    if (player == PlayerMove::kept) {
        m_player->relocate(m_archive.productionsDirectory());
    } else {
        m_player->stop();
        AudioPlayer* const previous = std::exchange(
            m_player, new AudioPlayer(m_archive.productionsDirectory(), MediaModule::playerFactory(), this));
        Q_EMIT playerChanged();
        previous->deleteLater();
    }

    // The old account's session goes first. The new account's list and its
    // selection are both in place before either is announced: a view that
    // follows one of them never meets the list beside a selection from the
    // other account, or none at all.
    if (m_session)
        setSession(nullptr);
    QList<Notebook> notebooks = m_archive.loadNotebooks();
    const bool listChanged = notebooks != m_notebooks;
    m_notebooks = std::move(notebooks);
    m_notebooksKept = true;
    const std::optional<QString> first = firstID(m_notebooks);
    const bool selectionChanged = first != m_selectedNotebookID;
    m_selectedNotebookID = first;
    // The file messages were of the other account's notebooks.
    m_fileMessages.clear();
    findSelected();
    if (listChanged)
        Q_EMIT notebooksChanged();
    if (selectionChanged)
        Q_EMIT selectedNotebookIDChanged();
    // Opened anew also when the first id is the one selected before: its
    // session must read the new folder.
    openSession();
    showFileMessage();

    setVoices({});
    setRoleModels({});
    setElevenLabs(std::nullopt);
    stopProbe();
    setProbe(std::nullopt);
}

QCoro::Task<void> AppModel::refresh()
{
    const quint64 check = ++m_checks;
    QPointer<AppModel> self(this);
    if (m_tokenPending) {
        // The check has begun: it waits for the code before it can ask.
        setConnection(ConnectionState::checking());
        co_await tokenArrival();
        if (!self || check != m_checks)
            co_return;
    }
    // The sample data's model has no service to ask, whatever is saved: the
    // settings say so rather than nothing.
    if (!m_serviceEnabled) {
        setConnection(ConnectionState::notConfigured(serviceDisabled));
        co_return;
    }
    // Without the settings the address is not known: the default one might
    // be another service than the one the stored code belongs to.
    if (m_settingsProblem) {
        setConnection(ConnectionState::failed(*m_settingsProblem));
        co_return;
    }
    const std::optional<ServiceClient> plain = client();
    if (!plain) {
        setConnection(ConnectionState::notConfigured());
        co_return;
    }
    setConnection(ConnectionState::checking());
    const ServiceClient client = plain->cancellable(*m_accountRequests);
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
        // The service answered, but its list could not be taken: said as
        // such, since the notebooks shown are then the ones kept from before.
        setConnection(ConnectionState::failed(
            access.value ? QStringLiteral("Não foi possível ler a lista de cadernos. ") + listed.error : access.error));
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

    if (const std::shared_ptr<NotebookSession> session = m_session) {
        co_await session->load();
        // A mission whose events stopped while the service could not be
        // reached is read again now that it can, and followed to its end;
        // the check does not wait for that end.
        if (latest() && session == m_session)
            session->resumeLostMission();
    }
}

} // namespace Zozodadi
