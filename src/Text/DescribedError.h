#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace Zozodadi {

// A failure worded whole for the user: description() is shown as it is, and
// what() carries the same text in UTF-8. Each kind of failure derives its own
// type from it, so that callers can catch the ones they expect.
class DescribedError : public std::exception {
public:
    explicit DescribedError(QString description)
        : m_description(std::move(description))
        , m_utf8(m_description.toUtf8())
    {
    }

    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace Zozodadi
