/*
 * Runs the account's actions on notebooks, voices and the provider key against the service, and
 * folds each answer into the model's lists and status. Most actions get the account's client,
 * clear the last action error, and await the request through attempt. attempt turns a failure into
 * the shown action error and an empty result. The local list or status changes only after a
 * success, so a refusal leaves the model as it was. An answer that arrives after the model is
 * destroyed, or after m_accountMoves has moved, is dropped without touching anything.
 */
#include "DazizivTelemetry/Telemetry.h"
#include "Models/AppModel.h"
#include "Models/OperationSteps.h"
#include "Models/ZozodadiEvent.h"

#include <QPointer>

namespace Zozodadi {

using namespace OperationSteps;

// ---- notebooks, voices, provider ----------------------------------------------

template <class T> QCoro::Task<std::optional<T>> AppModel::attempt(QCoro::Task<T> step)
{
    // The guard and the account count are taken before the await because, once it resumes, the
    // model may be gone or moved to another account, and the answer then belongs to no current
    // state.
    QPointer<AppModel> self(this);
    const quint64 account = m_accountMoves;
    Outcome<T> answer = co_await outcome(std::move(step));
    // A stale answer gives nullopt without setting an error: the caller treats it as a failure,
    // but the user is shown nothing.
    if (!self || account != m_accountMoves)
        co_return std::nullopt;
    if (!answer.value)
        setActionError(answer.error);
    co_return std::move(answer.value);
}

// The void step is wrapped by done so that attempt can carry it as an optional. The result is true
// only when the step succeeded and its answer still applies.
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
    // The new notebook goes at the front of the list and becomes the selection.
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
    if (!co_await succeeds(client->deleteNotebook(notebook.id)))
        co_return;
    // What the status line says of it goes with it.
    m_fileMessages.erase(notebook.id);
    // The notebook is dropped by id only once the service has confirmed the delete. The status
    // line is then shown again without its message.
    apply(without(m_notebooks, notebook.id));
    showFileMessage();
}

QCoro::Task<void> AppModel::setExternalProcessing(bool allowed)
{
    const std::optional<ServiceClient> client = accountClient();
    const std::optional<Notebook> selected = selectedNotebook();
    if (!client || !selected)
        co_return;
    setActionError(std::nullopt);
    // Only the external-processing flag is sent; a title of nullopt leaves the notebook's title as
    // it is.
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
        // The edited voice replaces the entry with the same id and keeps its place in the list.
        setVoices(replacing(m_voices, *id, *updated));
        co_return true;
    }
    const std::optional<Voice> created = co_await attempt(client->createVoice(draft));
    if (!created)
        co_return false;
    // A created voice is added at the end of the list.
    setVoices(m_voices + QList<Voice> { *created });
    co_return true;
}

QCoro::Task<void> AppModel::deleteVoice(Voice voice)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client)
        co_return;
    // The voice is removed locally only after the service confirms the delete.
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
    // The status the service returns after the key is accepted replaces the shown one.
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

} // namespace Zozodadi
