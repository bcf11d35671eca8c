/*
 * Builds a relative request path by appending to one string. text() adds fixed text as it stands,
 * while segment() and query() percent-encode what they add. A rejected segment only clears m_valid
 * and is appended all the same, so every caller has to check isValid() before using the text.
 */
#include "Services/RequestPath.h"

#include <QUrl>

namespace Zozodadi {

RequestPath& RequestPath::text(QStringView fixed)
{
    m_text += fixed;
    return *this;
}

RequestPath& RequestPath::segment(const QString& value)
{
    // Dot segments would be resolved away and address another resource.
    if (value.isEmpty() || value == u"." || value == u"..")
        m_valid = false;
    m_text += QString::fromLatin1(QUrl::toPercentEncoding(value));
    return *this;
}

RequestPath& RequestPath::query(QStringView name, const QString& value)
{
    // The first query opens with "?" and each later one with "&", chosen by whether the text
    // already holds a "?".
    m_text += (m_text.contains(u'?') ? u'&' : u'?');
    m_text += name;
    m_text += u'=';
    m_text += QString::fromLatin1(QUrl::toPercentEncoding(value, "!$'()*,;:@/?"));
    return *this;
}

} // namespace Zozodadi
