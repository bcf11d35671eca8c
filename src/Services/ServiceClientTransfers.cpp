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

    // The body goes straight into a temporary file beside the destination,
    // renamed over it only once everything has arrived; until then, and on
    // any failure, the destination stays as it was and the temporary file is
    // removed with `file`.
    QSaveFile file(destination);
    const QString cannotWrite = QStringLiteral("Não foi possível gravar o arquivo %1.");
    std::exception_ptr failure;
    bool refused = false;
    qint64 received = 0;
    bool opened = false;
    auto consume = [&] {
        if (failure) {
            // The rest of a refusal is read and dropped: Qt reports the
            // refusal itself as the reply's error, and aborting the reply as
            // well would report it twice.
            if (refused && reply->isOpen())
                reply->skip(reply->bytesAvailable());
            return;
        }
        try {
            if (!opened) {
                // Nothing touches the disk before the service said yes.
                refused = true;
                check(NetworkExchange::httpStatus(*reply), std::nullopt);
                refused = false;
                // What is downloaded (a production's audio, a notebook's
                // bundle) is the user's own: folders and file for the owner
                // alone, like every other local copy, whatever the umask.
                if (createFolder) {
                    if (const std::optional<PrivateFolders::Failure> made
                        = PrivateFolders::make(QFileInfo(destination).absolutePath()))
                        throw TransferError(TransferError::Kind::File,
                                            QStringLiteral("Não foi possível criar a pasta %1.")
                                                .arg(QDir::toNativeSeparators(made->path)));
                }
                if (!file.open(QIODevice::WriteOnly))
                    throw fileFailure(cannotWrite, destination, file.error());
                if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                    throw fileFailure(cannotWrite, destination, file.error());
                opened = true;
            }
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            if (file.write(chunk) != chunk.size())
                throw fileFailure(cannotWrite, destination, file.error());
        } catch (...) {
            failure = std::current_exception();
            // A file that cannot be written needs none of the rest.
            if (!refused)
                reply->abort();
        }
    };
    const QMetaObject::Connection connection = QObject::connect(reply.get(), &QNetworkReply::readyRead, consume);
    co_await reply.get();
    QObject::disconnect(connection);

    NetworkExchange::throwIfCancelled(self.m_cancellation);
    if (failure)
        std::rethrow_exception(failure);
    const qint64 unread = reply->isOpen() ? reply->bytesAvailable() : 0;
    if (const std::optional<QString> transport = NetworkExchange::transportFailure(*reply, received + unread))
        throw TransferError(TransferError::Kind::Network, *transport);
    // An empty body never signals readyRead: check and open here.
    consume();
    if (failure)
        std::rethrow_exception(failure);
    if (!file.commit())
        throw fileFailure(cannotWrite, destination, file.error());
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
        if (tooLarge)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxDiagramBytes)
            tooLarge = true;
        else if (reply->isOpen())
            body += reply->read(maxDiagramBytes + 1 - body.size());
        if (body.size() > maxDiagramBytes)
            tooLarge = true;
        if (tooLarge) {
            body.clear();
            // Aborting can finish the reply, and resume this call, at once:
            // nothing of this frame is touched after it.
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
