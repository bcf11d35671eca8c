#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Zozodadi {

// A failure of a file transfer that is not the service's answer: the HTTP
// client's own transport error, a local file that cannot be read or
// written, or an answer larger than the client reads. Its description is the
// failing layer's own text, passed on as is.
class TransferError : public std::exception {
public:
    enum class Kind { Network, File, TooLarge };

    TransferError(Kind kind, QString description);

    Kind kind() const { return m_kind; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace Zozodadi
