#include "Services/SSEParser.h"

std::optional<SSEMessage> SSEParser::feed(const QString& line)
{
    if (line.isEmpty()) {
        std::optional<SSEMessage> message;
        if (!m_data.isEmpty())
            message = SSEMessage{m_id, m_event.value_or(QStringLiteral("message")), m_data.join(u'\n')};
        m_event.reset();
        m_data.clear();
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
    else if (name == u"data")
        m_data.append(value);
    return std::nullopt;
}
