#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

enum class MessageRole { user, assistant };
BOOST_DESCRIBE_ENUM(MessageRole, user, assistant)

enum class MessageStatus { ok, failed };
BOOST_DESCRIBE_ENUM(MessageStatus, ok, failed)

// One numbered reference from an answer to a passage.
struct Citation {
    qint64 n = 0;
    QString passageId {};

    bool operator==(const Citation&) const = default;
};
BOOST_DESCRIBE_STRUCT(Citation, (), (n, passageId))

inline size_t qHash(const Citation& citation, size_t seed = 0)
{
    return ContractCoding::hashRecord(citation, seed);
}

// One chat message; identified by `id`. `citations` and `status` have
// defaults for messages the application builds, but are required on the wire.
struct Message {
    QString id {};
    QString conversationId {};
    MessageRole role = MessageRole::user;
    QString text {};
    QList<Citation> citations {};
    MessageStatus status = MessageStatus::ok;
    std::optional<QString> error {};
    QDateTime createdAt {};

    bool operator==(const Message&) const = default;
};
BOOST_DESCRIBE_STRUCT(Message, (), (id, conversationId, role, text, citations, status, error, createdAt))

// One chat of a notebook; identified by `id`.
struct Conversation {
    QString id {};
    QString notebookId {};
    QString title {};
    qint64 messageCount = 0;
    std::optional<QString> sentSourceId {};
    QDateTime createdAt {};
    QDateTime updatedAt {};

    bool operator==(const Conversation&) const = default;
};
BOOST_DESCRIBE_STRUCT(Conversation, (), (id, notebookId, title, messageCount, sentSourceId, createdAt, updatedAt))

inline size_t qHash(const Conversation& conversation, size_t seed = 0)
{
    return ContractCoding::hashRecord(conversation, seed);
}

// Body of a question.
struct MessageCreate {
    QString text {};

    bool operator==(const MessageCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(MessageCreate, (), (text))

// The service's answer to a question or a retry.
struct Exchange {
    Conversation conversation {};
    Message user {};
    std::optional<Message> assistant {};

    bool operator==(const Exchange&) const = default;
};
BOOST_DESCRIBE_STRUCT(Exchange, (), (conversation, user, assistant))

} // namespace Zozodadi
