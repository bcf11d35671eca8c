// The operations of ServiceClient that move files: multipart uploads,
// downloads to a file and the flow diagram's raw bytes.

#include "Services/ServiceClient.h"

#include "Services/MultipartForm.h"
#include "Services/NetworkExchange.h"
#include "Services/PrivateFolders.h"
#include "Services/TransferError.h"
#include "Services/TransferPace.h"
#include "Services/WholeFile.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <cerrno>

namespace Zozodadi {

namespace {

using namespace std::chrono_literals;

// A large file on a slow connection takes long to send, and the service may
// be silent long after it, while it reads what it received.
constexpr ServiceClient::TimeLimits uploadLimits{300s, 30min};

// What the user reads of a file from the service past the most the client
// takes of it.
TransferError tooLargeFile(qint64 maximumBytes)
{
    return TransferError(TransferError::Kind::TooLarge, QStringLiteral("O arquivo do serviço passa de %1 MiB.")
                                                            .arg(QString::number(maximumBytes / (1024 * 1024))));
}

// A local file that could not be read or written, in the user's words; Qt's
// and the system's own texts are English.
TransferError fileFailure(const QString& what, const QString& path, QFileDevice::FileError error)
{
    QString reason;
    switch (error) {
    case QFileDevice::PermissionsError:
        reason = QStringLiteral(" Falta permissão.");
        break;
    case QFileDevice::ResourceError:
        reason = QStringLiteral(" Não há espaço no disco.");
        break;
    default:
        break;
    }
    return TransferError(TransferError::Kind::File, what.arg(QDir::toNativeSeparators(path)) + reason);
}

// The same, from the system's error number.
TransferError fileFailure(const QString& what, const QString& path, int error)
{
    QString reason;
    switch (error) {
    case EACCES:
    case EPERM:
        reason = QStringLiteral(" Falta permissão.");
        break;
    case ENOSPC:
        reason = QStringLiteral(" Não há espaço no disco.");
        break;
    case EDQUOT:
        reason = QStringLiteral(" A cota de disco acabou.");
        break;
    case EROFS:
        reason = QStringLiteral(" O disco só permite leitura.");
        break;
    case EIO:
        reason = QStringLiteral(" Erro de leitura ou gravação no disco.");
        break;
    case EISDIR:
        reason = QStringLiteral(" Já existe uma pasta com esse nome.");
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
// The body may not pass its cap, however it arrives (a compressed body is
// counted as it is written): an answer that announces more is refused
// before anything is written, and the piece that would pass the cap is not
// written; past the length it announced, Qt reads nothing. It keeps its
// pace (TransferPace), or it is a trickle and ends.
//
// `take` runs from the reply's signal, where nothing may be thrown: a failure
// is kept for the awaiting call to throw. A refusal (whose body is not read),
// a body past its bound and a file that cannot be written need none of the
// rest: `take` then answers false, and the reply is let go of without
// waiting for its end.
class DownloadFile {
public:
    DownloadFile(QString destination, bool createFolder, const ServiceClient::DownloadLimits& limits)
        : m_destination(std::move(destination))
        , m_createFolder(createFolder)
        , m_limits(limits)
        , m_pace(limits.paceWindow, limits.paceBytes, limits.silence)
        , m_file(m_destination)
    {
    }

    // False once the download has failed.
    bool take(QNetworkReply& reply)
    {
        if (m_failure)
            return false;
        try {
            if (!m_opened) {
                ServiceClient::check(NetworkExchange::httpStatus(reply), std::nullopt);
                const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
                if (announced.isValid() && announced.toLongLong() > m_limits.maximumBytes)
                    throw tooLargeFile(m_limits.maximumBytes);
                open();
                m_opened = true;
            }
            const QByteArray chunk = reply.readAll();
            if (m_received + chunk.size() > m_limits.maximumBytes)
                throw tooLargeFile(m_limits.maximumBytes);
            if (!m_pace.arrived(chunk.size()))
                throw TransferError(TransferError::Kind::Network, TransferPace::tooSlow());
            write(chunk);
        } catch (...) {
            m_failure = std::current_exception();
            return false;
        }
        return true;
    }

    qint64 received() const { return m_received; }

    void throwIfFailed() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void commit()
    {
        if (const std::optional<Zozodadi::WholeFile::Failure> failed = m_file.commit())
            throw fileFailure(cannotWrite(), m_destination, failed->error);
    }

private:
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
        if (const std::optional<Zozodadi::WholeFile::Failure> failed = m_file.open())
            throw fileFailure(cannotWrite(), m_destination, failed->error);
    }

    void write(const QByteArray& chunk)
    {
        m_received += chunk.size();
        if (const std::optional<Zozodadi::WholeFile::Failure> failed = m_file.write(chunk))
            throw fileFailure(cannotWrite(), m_destination, failed->error);
    }

    QString m_destination;
    bool m_createFolder;
    const ServiceClient::DownloadLimits m_limits;
    TransferPace m_pace;
    Zozodadi::WholeFile m_file;
    bool m_opened = false;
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
                                    uploadLimits);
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
                                          DownloadLimits limits, bool createFolder)
{
    limits = self.m_downloadLimits.value_or(limits);
    QNetworkRequest request = self.makeRequest(path);
    request.setTransferTimeout(int(std::chrono::milliseconds(limits.silence).count()));
    NetworkExchange::ReplyPointer reply =
        NetworkExchange::start(*self.m_session, "GET", request, std::nullopt, self.m_cancellation);

    DownloadFile file(std::move(destination), createFolder, limits);
    // Named: g++ 12 can destroy a class temporary built inside a co_await
    // expression twice. No total limit: audio and bundles may be long, and
    // the file's pace ends a trickle. The headers are taken as they come: a
    // refusal, or a length past the cap, ends the exchange there, whether or
    // not a body follows. A redirect's headers are not the answer yet: Qt
    // follows it to the answer's own headers, or ends the reply with it.
    NetworkExchange::Reader read = [&file](QNetworkReply& replied) {
        const int status = NetworkExchange::httpStatus(replied).value_or(0);
        if (status >= 300 && status < 400 && replied.bytesAvailable() == 0)
            return true;
        return file.take(replied);
    };
    const std::optional<NetworkExchange::TotalLimit> noTotalLimit;
    co_await NetworkExchange::follow(*reply, std::move(read), true, noTotalLimit);

    NetworkExchange::throwIfCancelled(self.m_cancellation);
    file.throwIfFailed();
    const qint64 unread = reply->isOpen() ? reply->bytesAvailable() : 0;
    if (const std::optional<QString> transport = NetworkExchange::transportFailure(*reply, file.received() + unread))
        throw TransferError(TransferError::Kind::Network, *transport);
    // What is left, and the check and the opening of an empty body, which
    // never signals readyRead.
    file.take(*reply);
    file.throwIfFailed();
    file.commit();
}

QCoro::Task<void> ServiceClient::downloadAudio(QString productionID, QString destination) const
{
    return download(*this, RequestPath(QStringLiteral("v1/productions/")).segment(productionID).text(u"/audio"),
                    std::move(destination), audioLimits, true);
}

QCoro::Task<void> ServiceClient::exportBundle(QString notebookID, QString destination) const
{
    return download(*this, RequestPath(QStringLiteral("v1/notebooks/")).segment(notebookID).text(u"/bundle"),
                    std::move(destination), bundleLimits, false);
}

QCoro::Task<QByteArray> ServiceClient::flowSVG(QString productionID, QString name) const
{
    const ServiceClient self = *this;
    const QNetworkRequest request =
        self.makeRequest(RequestPath(QStringLiteral("v1/productions/")).segment(productionID).text(u"/").segment(name));
    // The body is read as it arrives, so the cap stops the exchange rather
    // than a body of any size piling up in memory first. A refusal has the
    // small cap of every refusal.
    // Every argument of the awaited call is a named value: g++ 12 can destroy
    // a class temporary built inside a co_await expression twice.
    QByteArray method("GET");
    std::optional<QByteArray> noBody;
    const NetworkExchange::TotalLimit total = self.totalLimit(ordinaryLimits);
    const NetworkExchange::Result result =
        co_await NetworkExchange::perform(*self.m_session, std::move(method), request, std::move(noBody),
                                          self.m_cancellation, maxDiagramBytes, total);
    if (result.tooLarge && result.status.value_or(0) < 400)
        throw tooLargeFile(maxDiagramBytes);
    if (result.transportError)
        throw TransferError(TransferError::Kind::Network, *result.transportError);
    check(result.status, result.tooLarge ? std::nullopt : std::optional<QByteArray>(result.body));
    co_return result.body;
}

} // namespace Zozodadi
