#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Zozodadi {

// The failure of a service call, with the text the user reads.
class ServiceError : public std::exception {
public:
    enum class Kind {
        NotFound,         // the service answered 404
        Rejected,         // any other status outside 200 to 299 but 401 (a 5xx reads as the service's failure)
        Unreachable,      // the exchange did not complete (transport failure, cancellation)
        Unauthorized,     // the service answered 401
        InvalidResponse,  // no address could be formed, or the answer did not read
        InvalidToken,     // the access code holds a character no request can carry
        TooLarge,         // the answer passed its cap and was not read
    };

    static ServiceError notFound(QString detail);
    static ServiceError rejected(int status, QString detail);
    static ServiceError unreachable(QString message);
    // Unreachable because its caller called the exchange off
    // (ServiceCancellation); nobody needs to be told.
    static ServiceError cancelled();
    static ServiceError unauthorized();
    static ServiceError invalidResponse();
    static ServiceError invalidToken();
    static ServiceError tooLarge();

    Kind kind() const { return m_kind; }
    // The detail of NotFound and Rejected, the message of Unreachable.
    QString detail() const { return m_detail; }
    // The status of Rejected; 0 otherwise.
    int status() const { return m_status; }

    bool isCancellation() const { return m_cancelled; }

    // The Portuguese text shown to the user as it stands.
    QString description() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const ServiceError& other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_detail == other.m_detail
            && m_cancelled == other.m_cancelled;
    }

private:
    ServiceError(Kind kind, int status, QString detail);

    Kind m_kind;
    int m_status;
    QString m_detail;
    bool m_cancelled = false;
    QByteArray m_utf8;
};

} // namespace Zozodadi
