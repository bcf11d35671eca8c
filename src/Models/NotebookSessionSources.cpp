/*
 * Keeps the notebook's source list current and watches every source the service reports as
 * processing until its job ends. reloadSources fetches the list, drops the rewatch pauses of
 * sources no longer processing, and calls watch for each processing one; watch records the id in
 * m_watchers and starts follow, which drains the job's event stream, then clears the id, gives it
 * a first pause and reloads again. A source still processing after its job stream ends is thus
 * watched again after a pause that doubles up to a minute. Added sources go through takeIn, which
 * appends, focuses and watches them.
 */
#include "DazizivTelemetry/Telemetry.h"
#include "Models/FailureText.h"
#include "Models/NotebookSession.h"
#include "Models/NotebookSessionSteps.h"
#include "Models/ZozodadiEvent.h"
#include "Services/JobEventStream.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>
#include <qcorotimer.h>

namespace Zozodadi {

using namespace std::chrono_literals;
using namespace OperationSteps;

namespace {

Q_LOGGING_CATEGORY(lcSourceWatch, "studio.daziziv.zozodadi.SourceWatch")

// A source whose watcher keeps ending while the service still says it is
// processing is watched again only after this pause, doubled each time.
constexpr std::chrono::milliseconds firstRewatchPause = 1s;
// Worked pauses: 1s, 2s, 4s, 8s, 16s, 32s, then 60s from there on, since min(64s, 60s) caps the
// doubling.
constexpr std::chrono::milliseconds longestRewatchPause = 60s;

} // namespace

// ---- sources ----------------------------------------------------------------

QCoro::Task<void> NotebookSession::reloadSources()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    // A failed fetch shows its error and returns before anything below, so the list, the pauses
    // and the watchers stay as they were.
    std::optional<QList<Source>> sources = co_await attempt(client->sources(m_notebookID), Failure::shown);
    if (!sources)
        co_return;
    setSources(std::move(*sources));

    // A source that is no longer processing has had its last pause.
    for (auto it = m_rewatchPauses.begin(); it != m_rewatchPauses.end();) {
        const QString& id = it.key();
        const bool processing = std::any_of(m_sources.cbegin(), m_sources.cend(),
            [&](const Source& source) { return source.id == id && source.status == SourceStatus::processing; });
        // erase hands back the next iterator, so the loop advances by one step either way.
        it = processing ? std::next(it) : m_rewatchPauses.erase(it);
    }
    // A copy: a watcher may change the list while this goes through it.
    const QList<Source> listed = m_sources;
    for (const Source& source : listed) {
        if (source.status == SourceStatus::processing)
            watch(source);
    }
}

void NotebookSession::watch(const Source& source)
{
    // m_watchers holds at most one follow per source id; a source without a job id has nothing to
    // follow.
    if (m_watchers.contains(source.id) || !source.jobId)
        return;
    const std::optional<ServiceClient> client = backgroundClient();
    if (!client)
        return;
    std::chrono::milliseconds pause = 0ms;
    // Trace: a new source has no entry, so it is followed at once; after its first follow ends it
    // gets 1s, so the next watch waits 1s and stores 2s for the one after.
    if (const auto it = m_rewatchPauses.find(source.id); it != m_rewatchPauses.end()) {
        pause = *it;
        *it = std::min(pause * 2, longestRewatchPause);
    }
    m_watchers.insert(source.id);
    // The returned task is not awaited: the watch runs on by itself while this returns.
    follow(*client, source, pause);
}

QCoro::Task<void> NotebookSession::follow(ServiceClient client, Source source, std::chrono::milliseconds pause)
{
    QPointer<NotebookSession> self(this);
    // The session can be gone after the sleep; live(self) is checked after every await.
    if (pause > 0ms) {
        co_await QCoro::sleepFor(pause);
        if (!live(self))
            co_return;
    }
    {
        // The events themselves do not matter, only that the job is over; a
        // failed stream ends the watch like a finished one.
        const std::unique_ptr<JobEventStream> stream = client.events(*source.jobId, 0);
        try {
            while (co_await stream->next()) { }
        } catch (...) {
            qCInfo(lcSourceWatch).noquote()
                << QStringLiteral("Zozodadi: acompanhamento da fonte %1: %2").arg(source.id, failureText());
        }
    }
    if (!live(self))
        co_return;

    // Removed before the reload, so that a source still processing is watched
    // again, after its pause.
    m_watchers.remove(source.id);
    // An existing entry already holds the doubled pause that watch stored, so it is kept rather
    // than reset to 1s.
    if (!m_rewatchPauses.contains(source.id))
        m_rewatchPauses.insert(source.id, firstRewatchPause);
    co_await reloadSources();
    // The focused source's details are reloaded only while the user still looks at it.
    if (live(self) && m_focus == NotebookFocus::source(source.id))
        co_await loadFocus();
}

QCoro::Task<void> NotebookSession::addFile(QString path)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    setActionError(std::nullopt);
    co_await takeIn(client->uploadSource(m_notebookID, path), ZozodadiSourceKind::file);
}

QCoro::Task<bool> NotebookSession::addURL(QString url)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return false;
    setActionError(std::nullopt);
    co_return co_await takeIn(client->addURLSource(m_notebookID, url), ZozodadiSourceKind::url);
}

QCoro::Task<bool> NotebookSession::takeIn(QCoro::Task<Source> request, ZozodadiSourceKind kind)
{
    QPointer<NotebookSession> self(this);
    const std::optional<Source> added = co_await attempt(std::move(request), Failure::shown);
    // With the session gone, the caller still learns whether the service took the source, and no
    // state is touched.
    if (!live(self))
        co_return added.has_value();
    if (!added) {
        m_telemetry.record(ZozodadiEvent::sourceAddFailed, kind);
        co_return false;
    }
    // Appended locally instead of reloaded, then watched at once, since a new source is usually
    // still processing.
    setSources(m_sources + QList<Source> { *added });
    setFocus(NotebookFocus::source(added->id));
    watch(*added);
    m_telemetry.record(ZozodadiEvent::sourceAdded, kind);
    co_return true;
}

QCoro::Task<void> NotebookSession::sendToSources()
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Conversation> conversation = currentConversation();
    if (!client || !conversation)
        co_return;
    QPointer<NotebookSession> self(this);
    setActionError(std::nullopt);
    // The new source comes with the listing that follows.
    if (!co_await attempt(client->sendToSources(conversation->id), Failure::shown))
        co_return;
    co_await reloadSources();
    if (live(self))
        co_await reloadConversations();
}

QCoro::Task<void> NotebookSession::remove(Source source)
{
    const auto keep = hold();
    const std::optional<ServiceClient> client = this->client();
    if (!client)
        co_return;
    if (!co_await succeeds(client->deleteSource(source.id)))
        co_return;
    setSources(without(m_sources, source.id));
    // Focus falls back to a new conversation, so no view keeps a source that no longer exists.
    if (m_focus == NotebookFocus::source(source.id))
        setFocus(NotebookFocus::newConversation());
    co_await reloadConversations();
}

} // namespace Zozodadi
