/*
 * Collects fields line by line and releases a message at each blank line. Once the data of one
 * message passes the cap, every later line is ignored for good.
 */
#include "Services/SSEParser.h"

namespace Zozodadi {

std::optional<SSEMessage> SSEParser::feed(const QString& line)
{
    if (m_overflowed)
        return std::nullopt;
    if (line.isEmpty()) {
        std::optional<SSEMessage> message;
        // A blank line with no data line before it dispatches nothing, yet still clears the event
        // name. The id, by contrast, carries over to every later message.
        if (m_data)
            message = SSEMessage{m_id, m_event.value_or(QStringLiteral("message")), *std::exchange(m_data, {})};
        m_event.reset();
        return message;
    }
    if (line.startsWith(u':'))
        return std::nullopt;

    const qsizetype colon = line.indexOf(u':');
    const QString name = colon < 0 ? line : line.left(colon);
    QString value = colon < 0 ? QString() : line.mid(colon + 1);
    if (value.startsWith(u' '))
        value.remove(0, 1);

    if (name == u"id")
        m_id = value;
    else if (name == u"event")
        m_event = value;
    else if (name == u"data") {
        // The size counts the joining "\n": the data lines "ab" and "cd" give 2 + 1 + 2 = 5
        // characters.
        const qsizetype size = m_data ? m_data->size() + 1 + value.size() : value.size();
        if (size > m_maximumDataSize) {
            m_overflowed = true;
            m_data.reset();
        } else if (m_data) {
            m_data->append(u'\n').append(value);
        } else {
            m_data = value;
        }
    }
    return std::nullopt;
}

} // namespace Zozodadi
