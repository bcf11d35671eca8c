#pragma once

#include <QString>

#include <optional>

namespace Zozodadi {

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
//
// A message's data grows with every data line until the blank line; past
// `maximumDataSize` characters (the values and the line breaks between them)
// the parser holds no more of it and overflowed() says so from then on: the
// feed is not one to follow further.
class SSEParser {
public:
    explicit SSEParser(qsizetype maximumDataSize = 1024 * 1024)
        : m_maximumDataSize(maximumDataSize)
    {
    }

    std::optional<SSEMessage> feed(const QString& line);
    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_maximumDataSize;
    std::optional<QString> m_id;
    std::optional<QString> m_event;
    std::optional<QString> m_data;  // the values so far, joined with "\n"
    bool m_overflowed = false;
};

} // namespace Zozodadi
