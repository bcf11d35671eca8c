#pragma once

// What the tests of the open notebook share: records as the service sends
// them, a fake service on 127.0.0.1, a real archive in a temporary folder and
// a real telemetry facade over the recording transport.

#include "DazizivTelemetry/Telemetry.h"
#include "Models/Contracts/ContractCoding.h"
#include "Models/NotebookSession.h"
#include "Services/ServiceError.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"
#include "Testing/TelemetryTestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace SessionFixture {

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;

inline const QString notebookID = u"nb-1"_s;
inline const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::UTC);

// ---- records ------------------------------------------------------------------

inline Source source(const QString& id, SourceStatus status, std::optional<QString> jobId = {})
{
    return { .id = id,
        .notebookId = notebookID,
        .kind = SourceKind::pdf,
        .title = u"Fonte "_s + id,
        .origin = id + u".pdf"_s,
        .status = status,
        .jobId = std::move(jobId),
        .createdAt = may1 };
}

inline Conversation conversation(const QString& id, qint64 messageCount = 2)
{
    return { .id = id,
        .notebookId = notebookID,
        .title = u"Conversa "_s + id,
        .messageCount = messageCount,
        .createdAt = may1,
        .updatedAt = may1 };
}

inline Message message(const QString& id, const QString& conversationID, MessageRole role = MessageRole::user)
{
    return { .id = id, .conversationId = conversationID, .role = role, .text = u"Texto de "_s + id, .createdAt = may1 };
}

inline Exchange exchange(const Conversation& conversation, const QString& userID, std::optional<QString> assistantID)
{
    Exchange answer { conversation, message(userID, conversation.id), std::nullopt };
    if (assistantID)
        answer.assistant = message(*assistantID, conversation.id, MessageRole::assistant);
    return answer;
}

inline Job job(const QString& id)
{
    return { .id = id,
        .notebookId = notebookID,
        .kind = JobKind::mission,
        .status = JobStatus::queued,
        .createdAt = may1,
        .updatedAt = may1 };
}

inline JobEvent jobEvent(qint64 seq, JobEventType type, const QString& jobID = u"job-1"_s)
{
    return { .seq = seq, .jobId = jobID, .at = may1.addSecs(seq), .type = type, .summary = u"passo"_s };
}

inline Production production(const QString& id, const QString& format = u"podcast"_s)
{
    return { .id = id,
        .notebookId = notebookID,
        .missionId = u"job-1"_s,
        .format = format,
        .variant = u"conversa"_s,
        .title = u"Produção "_s + id,
        .duration = 60,
        .createdAt = may1 };
}

inline ProductionDetail detail(const QString& id, const QString& title)
{
    return { .id = id,
        .notebookId = notebookID,
        .missionId = u"job-1"_s,
        .format = u"podcast"_s,
        .variant = u"conversa"_s,
        .title = title,
        .duration = 60,
        .createdAt = may1 };
}

inline Passage passage(const QString& id, const QString& sourceID)
{
    return { .id = id, .sourceId = sourceID, .ordinal = 1, .text = u"Trecho "_s + id };
}

inline PassageView passageView(const QString& id)
{
    return { .id = id,
        .sourceId = u"s-1"_s,
        .ordinal = 3,
        .text = u"Trecho citado"_s,
        .sourceTitle = u"Fonte s-1"_s,
        .sourceKind = SourceKind::pdf };
}

// ---- answers ------------------------------------------------------------------

template <class T> FakeResponse answer(const T& value)
{
    return FakeResponse::json(200, ContractCoding::encoder().encode(value));
}

inline FakeResponse refusal(int status = 422, const QByteArray& detail = "recusado")
{
    return FakeResponse::json(status, R"({"detail":")" + detail + R"("})");
}

// The text the session shows for refusal(status, detail).
inline QString refusalText(int status = 422, const QString& detail = u"recusado"_s)
{
    return ServiceError::rejected(status, detail).description();
}

// `events` as a job's event feed sends them, each with its sequence number.
inline QByteArray feedText(const QList<JobEvent>& events)
{
    QByteArray text;
    for (const JobEvent& event : events)
        text += "id: " + QByteArray::number(event.seq) + "\ndata: " + ContractCoding::encoder().encode(event) + "\n\n";
    return text;
}

// A job's event feed: one event per piece, `delayMs` apart, then closed. A
// connection that resumes it (after a feed closed before the job's final
// event) gets the events after its "Last-Event-ID", as from the service.
inline FakeResponse feed(const QList<JobEvent>& events, int delayMs = 0)
{
    QList<QByteArray> pieces;
    for (const JobEvent& event : events)
        pieces << feedText({ event });
    FakeResponse response = FakeResponse::eventStream(pieces, delayMs);
    response.resumesFeed = true;
    return response;
}

// How the tests' job event streams connect: as the service's, but with a
// retry pause short enough that resuming a feed keeps no test waiting.
inline JobEventStreamOptions quickRetries()
{
    JobEventStreamOptions options;
    options.retryPause = std::chrono::milliseconds(20);
    return options;
}

// A job's event feed as fast as the connection takes it, `perPiece` events a
// write; a connection the stream opens again resumes after the event its
// "Last-Event-ID" names, as the service's feed does.
inline FakeService::Handler resumingFeed(const QList<JobEvent>& events, qsizetype perPiece)
{
    QList<QByteArray> pieces;
    for (qsizetype first = 0; first < events.size(); first += perPiece)
        pieces << feedText(events.mid(first, perPiece));
    return [events, pieces, perPiece](const RecordedRequest& asked) {
        const qsizetype after = asked.header("last-event-id").toLongLong();
        const qsizetype piece = after / perPiece;
        QList<QByteArray> rest = pieces.mid(piece + 1);
        rest.prepend(feedText(events.mid(after, (piece + 1) * perPiece - after)));
        return FakeResponse::eventStream(rest);
    };
}

// ---- the fixture --------------------------------------------------------------

struct Fixture {
    FakeService service;
    QTemporaryDir folder;
    LocalArchive archive { folder.path() };
    TelemetryTesting::TemporarySettings settings;
    std::shared_ptr<TelemetryTesting::RecordingTransport> transport
        = std::make_shared<TelemetryTesting::RecordingTransport>();
    std::shared_ptr<TelemetryTesting::RecordingCrashReporting> crashes
        = std::make_shared<TelemetryTesting::RecordingCrashReporting>();
    DazizivTelemetry::Telemetry telemetry { TelemetryTesting::betaConfiguration(), settings.settings, transport,
        crashes };
    // Whether the owner can build a client, and how often it was asked.
    bool connected = true;
    int clientCalls = 0;
    // How the clients' job event streams connect.
    JobEventStreamOptions events = quickRetries();

    // Every session this fixture opened: work still under way keeps a
    // session alive after the test drops it, and it must not reach the
    // fixture's service, folder or client provider once they are gone.
    std::vector<std::weak_ptr<NotebookSession>> opened;

    // As the model does when it goes, the fixture calls off the sessions it
    // opened; their called-off requests then end from the event loop, before
    // the service closes their connections (which would report a second
    // error to Qt) and before the provider they call is gone.
    ~Fixture()
    {
        for (const std::weak_ptr<NotebookSession>& session : opened) {
            if (const auto live = session.lock())
                live->callOff();
        }
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents();
        } while (std::any_of(opened.cbegin(), opened.cend(), [](const auto& session) { return !session.expired(); })
            && clock.elapsed() < 2000);
    }

    ClientProvider clients()
    {
        return [this]() -> std::optional<ServiceClient> {
            ++clientCalls;
            if (!connected)
                return std::nullopt;
            return ServiceClient(ServiceConfiguration { service.url(), u"token"_s }).withEventOptions(events);
        };
    }

    std::shared_ptr<NotebookSession> open()
    {
        auto session = std::make_shared<NotebookSession>(notebookID, archive, clients(), telemetry);
        opened.push_back(session);
        return session;
    }

    // The analytics events sent after the opening, as "name" or
    // "name:detail value".
    QStringList recorded() const
    {
        QStringList names;
        for (qsizetype i = 0; i < transport->bodies.size(); ++i) {
            const QJsonObject event = transport->event(i);
            QString name = event.value(u"event"_s).toString();
            if (name == u"zozodadi_app_opened")
                continue;
            name.remove(0, int(qstrlen("zozodadi_")));
            const QJsonObject properties = event.value(u"properties"_s).toObject();
            for (const QString& key : { u"service"_s, u"source_kind"_s, u"format"_s }) {
                if (properties.contains(key))
                    name += u':' + properties.value(key).toString();
            }
            names << name;
        }
        return names;
    }

    // "METHOD target" of every request, in order of arrival.
    QStringList requests() const
    {
        QStringList lines;
        for (const RecordedRequest& request : service.requests())
            lines << QString::fromLatin1(request.method + ' ' + request.target);
        return lines;
    }

    int count(const QString& line) const { return int(requests().count(line)); }
};

// Lets queued work and answers already on their way arrive.
inline void settle(int ms = 100)
{
    QTest::qWait(ms);
}

} // namespace SessionFixture
