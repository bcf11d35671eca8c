// The operations of ServiceClient that move files: multipart uploads,
// downloads to a file and the flow diagram's raw bytes.

#include "Services/ServiceClient.h"

#include "Services/MultipartForm.h"
#include "Services/NetworkExchange.h"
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

}  // namespace

template<class Result>
QCoro::Task<Result> ServiceClient::upload(ServiceClient self, RequestPath path, QString filePath, QString fileName,
                                          QByteArray partType)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw TransferError(TransferError::Kind::File, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TransferError(TransferError::Kind::File, file.errorString());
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
    NetworkExchange::ReplyPointer reply = NetworkExchange::start(*self.m_session, "GET", request, std::nullopt);

    // The body goes straight into a temporary file beside the destination,
    // renamed over it only once everything has arrived; until then, and on
    // any failure, the destination stays as it was and the temporary file is
    // removed with `file`.
    QSaveFile file(destination);
    std::exception_ptr failure;
    qint64 received = 0;
    bool opened = false;
    auto consume = [&] {
        if (failure)
            return;
        try {
            if (!opened) {
                // Nothing touches the disk before the service said yes.
                check(NetworkExchange::httpStatus(*reply), std::nullopt);
                if (createFolder && !QDir().mkpath(QFileInfo(destination).absolutePath()))
                    throw TransferError(TransferError::Kind::File,
                                        QStringLiteral("Não foi possível criar a pasta %1.")
                                            .arg(QFileInfo(destination).absolutePath()));
                if (!file.open(QIODevice::WriteOnly))
                    throw TransferError(TransferError::Kind::File, file.errorString());
                opened = true;
            }
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            if (file.write(chunk) != chunk.size())
                throw TransferError(TransferError::Kind::File, file.errorString());
        } catch (...) {
            failure = std::current_exception();
            reply->abort();
        }
    };
    const QMetaObject::Connection connection = QObject::connect(reply.get(), &QNetworkReply::readyRead, consume);
    co_await reply.get();
    QObject::disconnect(connection);

    if (failure)
        std::rethrow_exception(failure);
    if (const std::optional<QString> transport = NetworkExchange::transportFailure(*reply, received + reply->bytesAvailable()))
        throw TransferError(TransferError::Kind::Network, *transport);
    // An empty body never signals readyRead: check and open here.
    consume();
    if (failure)
        std::rethrow_exception(failure);
    if (!file.commit())
        throw TransferError(TransferError::Kind::File, file.errorString());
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
    QNetworkRequest request =
        self.makeRequest(RequestPath(QStringLiteral("v1/productions/")).segment(productionID).text(u"/").segment(name));
    QByteArray method("GET");
    std::optional<QByteArray> noBody;
    const NetworkExchange::Result result =
        co_await NetworkExchange::perform(*self.m_session, std::move(method), std::move(request), std::move(noBody));
    if (result.transportError)
        throw TransferError(TransferError::Kind::Network, *result.transportError);
    check(result.status, result.body);
    co_return result.body;
}
