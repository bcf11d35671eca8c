// The operations of ServiceClient that move files: multipart uploads,
// downloads to a file and the flow diagram's raw bytes.

#include "Services/ServiceClient.h"

#include "Services/MultipartForm.h"
#include "Services/NetworkExchange.h"
#include "Services/PrivateFolders.h"
#include "Services/TransferError.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSaveFile>

namespace {

constexpr int uploadTimeoutSeconds = 300;
constexpr int bundleTimeoutSeconds = 300;

// A local file that could not be read or written, in the user's words; Qt's
// own texts are English.
TransferError fileFailure(const QString& what, const QString& path, QFileDevice::FileError error)
{
    QString reason;
    switch (error) {
    case QFileDevice::PermissionsError:
        reason = QStringLiteral(" Falta permissão.");
        break;
    case QFileDevice::ResourceError:
        reason = QStringLiteral(" Falta espaço em disco.");
        break;
    default:
        break;
    }
    return TransferError(TransferError::Kind::File, what.arg(QDir::toNativeSeparators(path)) + reason);
}

// A download's body written into its destination as it arrives. Nothing
// touches the disk before the service said yes; the body goes into a
// temporary file beside the destination, renamed over it only once everything
// has arrived, so that until then, and on any failure, the destination stays
// as it was and the temporary file goes with this object.
//
// `take` runs from the reply's signal, where nothing may be thrown: a failure
// is kept for the awaiting call to throw once the reply has finished.
class DownloadFile {
public:
    DownloadFile(QString destination, bool createFolder)
        : m_destination(std::move(destination))
        , m_createFolder(createFolder)
        , m_file(m_destination)
    {
    }

    void take(QNetworkReply& reply)
    {
        switch (m_state) {
        case State::refused:
            // The rest of a refusal is read and dropped: Qt reports the
            // refusal itself as the reply's error, and aborting the reply as
            // well would report it twice.
            if (reply.isOpen())
                reply.skip(reply.bytesAvailable());
            return;
        case State::failed:
            return;
        case State::waiting:
            try {
                ServiceClient::check(NetworkExchange::httpStatus(reply), std::nullopt);
            } catch (...) {
                m_failure = std::current_exception();
                m_state = State::refused;
                return;
            }
            break;
        case State::writing:
            break;
        }
        try {
            if (m_state == State::waiting) {
                open();
                m_state = State::writing;
            }
            write(reply.readAll());
        } catch (...) {
            m_failure = std::current_exception();
            m_state = State::failed;
            // A file that cannot be written needs none of the rest. Aborting
            // can finish the reply, and resume the awaiting call, at once:
            // nothing of this object is touched after it.
            reply.abort();
        }
    }

    qint64 received() const { return m_received; }

    void throwIfFailed() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void commit()
    {
        if (!m_file.commit())
            throw fileFailure(cannotWrite(), m_destination, m_file.error());
    }

private:
    enum class State { waiting, writing, refused, failed };

    static QString cannotWrite() { return QStringLiteral("Não foi possível gravar o arquivo %1."); }

    void open()
    {
        // What is downloaded (a production's audio, a notebook's bundle) is
        // the user's own: folders and file for the owner alone, like every
        // other local copy, whatever the umask.
        if (m_createFolder) {
            if (const std::optional<PrivateFolders::Failure> made
                = PrivateFolders::make(QFileInfo(m_destination).absolutePath()))
                throw TransferError(TransferError::Kind::File, QStringLiteral("Não foi possível criar a pasta %1.")
                                                                   .arg(QDir::toNativeSeparators(made->path)));
        }
        if (!m_file.open(QIODevice::WriteOnly))
            throw fileFailure(cannotWrite(), m_destination, m_file.error());
        if (!m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw fileFailure(cannotWrite(), m_destination, m_file.error());
    }

    void write(const QByteArray& chunk)
    {
        m_received += chunk.size();
        if (m_file.write(chunk) != chunk.size())
            throw fileFailure(cannotWrite(), m_destination, m_file.error());
    }

    QString m_destination;
    bool m_createFolder;
    QSaveFile m_file;
    State m_state = State::waiting;
    std::exception_ptr m_failure;
    qint64 m_received = 0;
};

}  // namespace

template<class Result>
QCoro::Task<Result> ServiceClient::upload(ServiceClient self, RequestPath path, QString filePath, QString fileName,
                                          QByteArray partType)
{
    const QString cannotRead = QStringLiteral("Não foi possível ler o arquivo %1.");
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw fileFailure(cannotRead, filePath, file.error());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileFailure(cannotRead, filePath, file.error());
    file.close();

    // Every argument of the awaited call is a named value: g++ 12 can destroy
    // a class temporary built inside a co_await expression twice.
    const QByteArray boundary = MultipartForm::makeBoundary();
    RawBody form{MultipartForm::body(boundary, fileName, partType, bytes), MultipartForm::contentType(boundary)};
    QByteArray method("POST");
    co_return co_await send<Result>(std::move(self), std::move(method), std::move(path), std::move(form),
                                    uploadTimeoutSeconds);
}

QCoro::Task<Source> ServiceClient::uploadSource(QString notebookID, QString filePath) const
{
    QString fileName = QFileInfo(filePath).fileName();
    return upload<Source>(*this, RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/sources/file"),
                          std::move(filePath), std::move(fileName), "application/octet-stream");
}

QCoro::Task<BundleImport> ServiceClient::importBundle(QString zipPath) const
{
    return upload<BundleImport>(*this, QStringLiteral("v1/bundles"), std::move(zipPath), QStringLiteral("caderno.zip"),
                                "application/zip");
}

QCoro::Task<void> ServiceClient::download(ServiceClient self, RequestPath path, QString destination,
                                          int timeoutSeconds, bool createFolder)
{
    QNetworkRequest request = self.makeRequest(path);
    request.setTransferTimeout(timeoutSeconds * 1000);
    NetworkExchange::ReplyPointer reply =
        NetworkExchange::start(*self.m_session, "GET", request, std::nullopt, self.m_cancellation);

    DownloadFile file(std::move(destination), createFolder);
    const QMetaObject::Connection connection =
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { file.take(*reply); });
    co_await reply.get();
    QObject::disconnect(connection);

    NetworkExchange::throwIfCancelled(self.m_cancellation);
    file.throwIfFailed();
    const qint64 unread = reply->isOpen() ? reply->bytesAvailable() : 0;
    if (const std::optional<QString> transport = NetworkExchange::transportFailure(*reply, file.received() + unread))
        throw TransferError(TransferError::Kind::Network, *transport);
    // An empty body never signals readyRead: check and open here.
    file.take(*reply);
    file.throwIfFailed();
    file.commit();
}

QCoro::Task<void> ServiceClient::downloadAudio(QString productionID, QString destination) const
{
    return download(*this, RequestPath(QStringLiteral("v1/productions/")).segment(productionID).text(u"/audio"),
                    std::move(destination), 60, true);
}

QCoro::Task<void> ServiceClient::exportBundle(QString notebookID, QString destination) const
{
    return download(*this, RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/bundle"),
                    std::move(destination), bundleTimeoutSeconds, false);
}

QCoro::Task<QByteArray> ServiceClient::flowSVG(QString productionID, QString name) const
{
    const ServiceClient self = *this;
    const QNetworkRequest request =
        self.makeRequest(RequestPath(QStringLiteral("v1/productions/")).segment(productionID).text(u"/").segment(name));
    NetworkExchange::ReplyPointer reply =
        NetworkExchange::start(*self.m_session, "GET", request, std::nullopt, self.m_cancellation);

    // The body is read as it arrives, so the cap stops the exchange rather
    // than a body of any size piling up in memory first.
    QByteArray body;
    bool tooLarge = false;
    auto consume = [&] {
        if (tooLarge) {
            // The rest of a refusal that was not aborted is dropped.
            if (reply->isOpen())
                reply->skip(reply->bytesAvailable());
            return;
        }
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxDiagramBytes)
            tooLarge = true;
        else if (reply->isOpen())
            body += reply->read(maxDiagramBytes + 1 - body.size());
        if (body.size() > maxDiagramBytes)
            tooLarge = true;
        if (tooLarge) {
            body.clear();
            // A refusal is never aborted: Qt reports the refusal itself as
            // the reply's error once its body is in, possibly already on its
            // way from the network thread, and an abort would report a
            // second error. Its rest is dropped as it arrives. Aborting can
            // finish the reply, and resume this call, at once: nothing of
            // this frame is touched after it.
            const bool refused = NetworkExchange::httpStatus(*reply).value_or(0) >= 400;
            if (!refused && reply->isRunning() && reply->error() == QNetworkReply::NoError)
                reply->abort();
        }
    };
    const QMetaObject::Connection headers = QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, consume);
    const QMetaObject::Connection arriving = QObject::connect(reply.get(), &QNetworkReply::readyRead, consume);
    co_await reply.get();
    QObject::disconnect(headers);
    QObject::disconnect(arriving);

    NetworkExchange::throwIfCancelled(self.m_cancellation);
    if (!tooLarge)
        consume();
    if (tooLarge) {
        const QString cap = QString::number(maxDiagramBytes / (1024 * 1024));
        throw TransferError(TransferError::Kind::TooLarge,
                            QStringLiteral("O arquivo do serviço passa de %1 MiB.").arg(cap));
    }
    if (const std::optional<QString> transport = NetworkExchange::transportFailure(*reply, body.size()))
        throw TransferError(TransferError::Kind::Network, *transport);
    check(NetworkExchange::httpStatus(*reply), body);
    co_return body;
}
