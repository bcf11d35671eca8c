#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Zozodadi {

enum class JobKind { probe, ingest, mission };
BOOST_DESCRIBE_ENUM(JobKind, probe, ingest, mission)

enum class JobStatus { queued, running, completed, failed };
BOOST_DESCRIBE_ENUM(JobStatus, queued, running, completed, failed)

// Wire strings: "started", "action_started", "action_completed",
// "action_returned", "waiting_for_user", "completed", "failed".
enum class JobEventType { started, actionStarted, actionCompleted, actionReturned, waitingForUser, completed, failed };
BOOST_DESCRIBE_ENUM(
    JobEventType, started, actionStarted, actionCompleted, actionReturned, waitingForUser, completed, failed)

// A job that ended, well or badly.
constexpr bool isTerminal(JobStatus status)
{
    return status == JobStatus::completed || status == JobStatus::failed;
}

// An event after which the job reports nothing more; a job waiting for the
// user has not ended.
constexpr bool isTerminal(JobEventType type)
{
    return type == JobEventType::completed || type == JobEventType::failed;
}

// Body of a job creation.
struct JobCreate {
    JobKind kind = JobKind::probe;

    bool operator==(const JobCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(JobCreate, (), (kind))

// One job of the service; identified by `id`.
struct Job {
    QString id {};
    QString notebookId {};
    JobKind kind = JobKind::probe;
    JobStatus status = JobStatus::queued;
    QDateTime createdAt {};
    QDateTime updatedAt {};
    qint64 lastSeq = 0;

    bool operator==(const Job&) const = default;
};
BOOST_DESCRIBE_STRUCT(Job, (), (id, notebookId, kind, status, createdAt, updatedAt, lastSeq))

// One event of a job. Events of one job are identified by their sequence
// number: two events with the same `seq` are the same item even when unequal.
struct JobEvent {
    qint64 seq = 0;
    QString jobId {};
    QDateTime at {};
    JobEventType type = JobEventType::started;
    std::optional<QString> action {};
    QString summary {};
    std::optional<QString> decidedBy {};

    qint64 id() const { return seq; }

    bool operator==(const JobEvent&) const = default;
};
BOOST_DESCRIBE_STRUCT(JobEvent, (), (seq, jobId, at, type, action, summary, decidedBy))

} // namespace Zozodadi
