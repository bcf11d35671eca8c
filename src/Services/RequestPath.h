#pragma once

#include <QString>
#include <QStringView>

namespace Zozodadi {

// A request path relative to the service's base address, such as
// "v1/notebooks/<id>/sources". Ids and names are inserted as one
// percent-encoded path segment each, so a "/", "?" or "#" inside an id cannot
// change the address; "", "." and ".." cannot be a segment and make the path
// invalid, which the request builder refuses before anything is sent.
class RequestPath {
public:
    RequestPath(QString fixed)  // NOLINT(google-explicit-constructor): fixed paths read as text
        : m_text(std::move(fixed))
    {
    }

    // Appends fixed text as it stands.
    RequestPath& text(QStringView fixed);
    // Appends one value as a single percent-encoded segment.
    RequestPath& segment(const QString& value);
    // Appends "?<name>=" and the value encoded as a query value: everything
    // but letters, digits and - . _ ~ ! $ ' ( ) * , ; : @ / ? is
    // percent-encoded, so "&", "=", "+" and "#" arrive as typed.
    RequestPath& query(QStringView name, const QString& value);

    bool isValid() const { return m_valid; }
    const QString& toString() const { return m_text; }

private:
    QString m_text;
    bool m_valid = true;
};

} // namespace Zozodadi
