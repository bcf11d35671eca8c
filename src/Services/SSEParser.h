#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One message of a server-sent events feed.
struct SSEMessage {
    std::optional<QString> id;                  // the latest "id" seen when it was dispatched
    QString event = QStringLiteral("message");  // the latest "event" since the previous dispatch
    QString data;                               // the "data" values, joined with "\n"

    bool operator==(const SSEMessage&) const = default;
};

// Reads a server-sent events feed one line at a time (lines without their line
// end) and hands back a message when a blank line completes one. Nothing but
// the one space after the colon is stripped; unknown fields and "retry" lines
// are ignored. One parser serves one connection.
class SSEParser {
public:
    std::optional<SSEMessage> feed(const QString& line);

private:
    std::optional<QString> m_id;
    std::optional<QString> m_event;
    QStringList m_data;
};
