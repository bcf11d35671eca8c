#pragma once

#include "Models/Contracts/Contracts.h"
#include "Services/AnswerLimits.h"
#include "Services/JobEventStreamOptions.h"
#include "Services/RequestPath.h"
#include "Services/ServiceCancellation.h"
#include "Services/ServiceConfiguration.h"
#include "Services/ServiceError.h"
#include "Services/TransferError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QNetworkAccessManager;

namespace Zozodadi {

class JobEventStream;
namespace NetworkExchange {
struct TotalLimit;
}

// The notebook and production service's HTTP interface, one asynchronous,
// failing operation per endpoint. A small value: the configuration and the
// HTTP session it shares with its copies (and, for a copy made by
// cancellable(), the cancellation its exchanges run under); it keeps nothing
// between calls.
//
// Failures are exceptions: ServiceError for everything the request core
// recognises (ServiceError::cancelled() for an exchange its caller called
// off, ServiceError::tooLarge() for an answer past its cap in
// Services/AnswerLimits.h, which is not read on); the writer's own EncodingError for a body JSON cannot carry;
// TransferError for the transport and file failures of the downloads and the
// flow diagram, and for an upload file that cannot be read. Every text a
// failure carries is Portuguese.
class ServiceClient {
public:
    explicit ServiceClient(ServiceConfiguration configuration,
                           std::shared_ptr<QNetworkAccessManager> session = sharedSession());

    // The HTTP session of the process, made on first use and kept until exit.
    static std::shared_ptr<QNetworkAccessManager> sharedSession();

    const ServiceConfiguration& configuration() const { return m_configuration; }
    const std::shared_ptr<QNetworkAccessManager>& session() const { return m_session; }

    // A copy whose every operation runs under `cancellation`: cancelling it
    // (or destroying it) calls them off (Services/ServiceCancellation.h), as
    // does the cancellation this client ran under already, if any.
    // The copy shares the cancellation; it may outlive the owner's object.
    ServiceClient cancellable(const ServiceCancellation& cancellation) const;
    // A copy whose job event streams connect by `options` (events() with
    // two arguments); tests shorten the pauses.
    ServiceClient withEventOptions(JobEventStreamOptions options) const;
    // A copy whose ordinary requests (everything but the downloads and the
    // job event streams) take `limit` as the base of their total time limit
    // (TimeLimits), whatever their own; tests shorten it.
    ServiceClient withTotalTimeLimit(std::chrono::milliseconds limit) const;

    // ---- request core ----------------------------------------------------

    // The request for `path` under the base address (a base with a path of
    // its own keeps it: /api + "v1/access" is /api/v1/access), with a time
    // limit of 60 s and, when authorized, the bearer header. Throws
    // ServiceError::invalidResponse when no address can be formed, and when
    // the token holds a control character (a line break would let it add
    // headers of its own).
    QNetworkRequest makeRequest(const RequestPath& path, bool authorized = true) const;

    // Passes a status from 200 to 299; otherwise throws the ServiceError of
    // the status, with the detail from `body` when it is a JSON error object,
    // else the status's meaning in Portuguese.
    // No status means the answer was not an HTTP answer.
    static void check(std::optional<int> status, const std::optional<QByteArray>& body);

    // The two time limits of an ordinary request. Silence is Qt's transfer
    // timeout: the longest the exchange may go without sending or receiving
    // anything. Total bounds the whole exchange, however steadily the
    // service trickles its answer in: it is `total`, and as long again as
    // the bytes moved take at steadyBytesPerSecond. Past it the call fails as
    // a transport failure (NetworkExchange::tookTooLong()).
    struct TimeLimits {
        std::chrono::seconds silence;
        std::chrono::seconds total;
    };
    // Most requests. A transfer at least this fast (a slow mobile link) is
    // never cut short, whatever its size; a trickle of a byte now and then
    // ends about `total` after it began.
    static constexpr TimeLimits ordinaryLimits{std::chrono::seconds(20), std::chrono::minutes(2)};
    static constexpr qint64 steadyBytesPerSecond = 8 * 1024;

    // The limits of a download to a file, which may be long and slow. Past
    // `maximumBytes`, announced or received, or past the length the answer
    // announced, the transfer stops and the file goes. `silence` is Qt's
    // transfer timeout. No total time cuts a steady download short, but one
    // that falls behind `paceBytes` each `paceWindow` by more than a
    // silence's worth is a trickle and ends as soon as its next bytes arrive;
    // one that kept that pace may fall silent for anything short of
    // `silence` and go on (TransferPace).
    struct DownloadLimits {
        qint64 maximumBytes;
        std::chrono::seconds silence;
        std::chrono::milliseconds paceWindow;
        qint64 paceBytes;
    };
    // A production's audio: about a kilobyte a second, the least any link
    // brings, or the download ends.
    static constexpr DownloadLimits audioLimits{AnswerLimits::audio, std::chrono::seconds(60),
                                                std::chrono::seconds(30), 32 * 1024};
    // A notebook's bundle: the service may think for minutes before it
    // answers, as it gathers the notebook's files.
    static constexpr DownloadLimits bundleLimits{AnswerLimits::bundle, std::chrono::minutes(5),
                                                 std::chrono::minutes(5), 256 * 1024};
    // A copy whose downloads to a file each keep `limits` instead of their
    // own; tests shorten them.
    ServiceClient withDownloadLimits(const DownloadLimits& limits) const;

    // ---- service status (no authorization for health) ---------------------
    QCoro::Task<ServiceInfo> health() const;
    QCoro::Task<ServiceInfo> access() const;

    // ---- notebooks, sources, passages, conversations --------------------
    QCoro::Task<QList<Notebook>> notebooks() const;
    QCoro::Task<Notebook> createNotebook(QString title) const;
    QCoro::Task<void> deleteNotebook(QString id) const;
    QCoro::Task<Notebook> updateNotebook(QString id, NotebookUpdate update) const;
    QCoro::Task<QList<Source>> sources(QString notebookID) const;
    QCoro::Task<Source> addURLSource(QString notebookID, QString url) const;
    QCoro::Task<void> deleteSource(QString id) const;
    QCoro::Task<QList<Passage>> passages(QString sourceID, qint64 limit = 500, qint64 offset = 0) const;
    QCoro::Task<PassageView> passage(QString id) const;
    QCoro::Task<QList<Conversation>> conversations(QString notebookID, QString query = {}) const;
    QCoro::Task<Exchange> startConversation(QString notebookID, QString text) const;
    QCoro::Task<Exchange> sendMessage(QString conversationID, QString text) const;
    QCoro::Task<Exchange> retry(QString messageID) const;
    QCoro::Task<QList<Message>> messages(QString conversationID) const;
    QCoro::Task<void> deleteConversation(QString id) const;
    QCoro::Task<Source> sendToSources(QString conversationID) const;

    // ---- voices, missions, productions, settings, models, jobs ------------
    QCoro::Task<QList<Voice>> voices() const;
    QCoro::Task<Voice> createVoice(VoiceCreate voice) const;
    QCoro::Task<Voice> updateVoice(QString id, VoiceUpdate update) const;
    QCoro::Task<void> deleteVoice(QString id) const;
    QCoro::Task<Job> createMission(QString notebookID, MissionCreate mission) const;
    QCoro::Task<QList<Production>> productions(QString notebookID) const;
    QCoro::Task<ProductionDetail> production(QString id) const;
    QCoro::Task<void> deleteProduction(QString id) const;
    QCoro::Task<QList<ProviderStatus>> providers() const;
    QCoro::Task<ProviderStatus> setElevenLabsKey(QString apiKey) const;
    QCoro::Task<ProviderStatus> clearElevenLabsKey() const;
    QCoro::Task<QList<AccountVoice>> accountVoices() const;
    QCoro::Task<QList<RoleModel>> models() const;
    QCoro::Task<Job> createJob(QString notebookID, JobKind kind, QString idempotencyKey) const;
    QCoro::Task<Job> job(QString id) const;

    // ---- files -------------------------------------------------------------
    // Multipart uploads of a local file (read whole; a read failure sends
    // nothing and throws TransferError).
    QCoro::Task<Source> uploadSource(QString notebookID, QString filePath) const;
    QCoro::Task<BundleImport> importBundle(QString zipPath) const;
    // Downloads to `destination`, which is replaced only once the whole body
    // has arrived; a failed download leaves it as it was and no temporary
    // file behind. The file is the owner's alone (0600). downloadAudio
    // creates the destination's missing folders, each 0700; a missing folder
    // fails exportBundle. A refusal's body is not read: the exchange is
    // dropped once its status is known. Each keeps its DownloadLimits
    // (audioLimits, bundleLimits): a body past its cap fails with
    // TransferError::Kind::TooLarge as soon as it passes it, a trickle with
    // TransferError::Kind::Network (TransferPace::tooSlow()).
    QCoro::Task<void> downloadAudio(QString productionID, QString destination) const;
    QCoro::Task<void> exportBundle(QString notebookID, QString destination) const;
    // The diagram's bytes as they came. A body that passes maxDiagramBytes
    // is not read on: the exchange is dropped as soon as its announced
    // length or the bytes received pass the cap, and the call fails with
    // TransferError::Kind::TooLarge. A refusal's body has the cap of every
    // refusal (AnswerLimits::refusal); past it the refusal fails with its
    // status's text.
    QCoro::Task<QByteArray> flowSVG(QString productionID, QString name = QStringLiteral("flow.svg")) const;
    static constexpr qint64 maxDiagramBytes = 4 * 1024 * 1024;

    // ---- job events --------------------------------------------------------
    // Follows a job's events from `after` on (Services/JobEventStream.h);
    // the stream starts at once and stops when it is cancelled or destroyed,
    // or when this client's cancellation is. Without `options`, the client's
    // own (withEventOptions(), else the service's defaults).
    std::unique_ptr<JobEventStream> events(QString jobID, qint64 after = 0) const;
    std::unique_ptr<JobEventStream> events(QString jobID, qint64 after, JobEventStreamOptions options) const;

private:
    friend class JobEventStream;
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct NoBody {};
    struct RawBody {
        QByteArray bytes;
        std::optional<QByteArray> contentType;
    };

    // One exchange: the request for `path` with the time limits, the extra
    // headers and the body; the status checked; the answer's body returned,
    // or none when it passed `maximumBytes` (a refusal past its own cap
    // fails with the status's text alone).
    static QCoro::Task<std::optional<QByteArray>> exchange(ServiceClient self, QByteArray method, RequestPath path,
                                                           std::optional<RawBody> body, TimeLimits limits,
                                                           Headers headers, bool authorized, qint64 maximumBytes);
    // The total time limit an ordinary request of `limits` keeps.
    NetworkExchange::TotalLimit totalLimit(const TimeLimits& limits) const;

    // Answers up to this size are read where they arrive; a larger one on a
    // worker thread, so that reading it never holds the GUI thread: the
    // reader takes about 5 ms per MB.
    static constexpr qsizetype decodeInPlaceBytes = 1024 * 1024;
    // Runs `work` on a worker thread; the awaiting call resumes on its own.
    static QCoro::Task<void> onWorkerThread(std::function<void()> work);
    template<class Result>
    static std::optional<Result> decoded(const QByteArray& answer);

    // exchange() with a JSON body written by the contract coding (or a raw
    // body, or none), and the answer read as `Result`, whose kind names its
    // cap (AnswerLimits::of); `void` ignores the answer's body whatever it
    // holds, however long it runs.
    template<class Result, class Body = NoBody>
    static QCoro::Task<Result> send(ServiceClient self, QByteArray method, RequestPath path, Body body = {},
                                    TimeLimits limits = ordinaryLimits, Headers headers = {},
                                    bool authorized = true);

    // The multipart upload of one local file under `fileName` (its bytes read
    // whole before anything is sent), read as `Result`.
    template<class Result>
    static QCoro::Task<Result> upload(ServiceClient self, RequestPath path, QString filePath, QString fileName,
                                      QByteArray partType);
    // Streams the answer's body into `destination` once the status passed,
    // within `limits` (or the client's own, withDownloadLimits()).
    static QCoro::Task<void> download(ServiceClient self, RequestPath path, QString destination,
                                      DownloadLimits limits, bool createFolder);

    ServiceConfiguration m_configuration;
    std::shared_ptr<QNetworkAccessManager> m_session;
    std::shared_ptr<ServiceCancellation::Token> m_cancellation;
    JobEventStreamOptions m_eventOptions;
    std::optional<std::chrono::milliseconds> m_totalLimit;
    std::optional<DownloadLimits> m_downloadLimits;
};

template<class Result>
std::optional<Result> ServiceClient::decoded(const QByteArray& answer)
{
    try {
        return ContractCoding::decoder().decode<Result>(answer);
    } catch (...) {
        // Whatever the reader found wrong, the user learns that the versions
        // do not match; the reader's own text is dropped.
        return std::nullopt;
    }
}

template<class Result, class Body>
QCoro::Task<Result> ServiceClient::send(ServiceClient self, QByteArray method, RequestPath path, Body body,
                                        TimeLimits limits, Headers headers, bool authorized)
{
    std::optional<RawBody> raw;
    if constexpr (std::is_same_v<Body, RawBody>)
        raw = std::move(body);
    else if constexpr (!std::is_same_v<Body, NoBody>)
        raw = RawBody{ContractCoding::encoder().encode(body), QByteArray("application/json")};

    const std::shared_ptr<ServiceCancellation::Token> cancellation = self.m_cancellation;
    std::optional<QByteArray> answer =
        co_await exchange(std::move(self), std::move(method), std::move(path), std::move(raw), limits,
                          std::move(headers), authorized, AnswerLimits::of<Result>());
    if constexpr (std::is_void_v<Result>) {
        co_return;
    } else {
        if (!answer)
            throw ServiceError::tooLarge();
        std::optional<Result> result;
        if (answer->size() <= decodeInPlaceBytes) {
            result = decoded<Result>(*answer);
        } else {
            // Named: g++ 12 can destroy a temporary argument inside co_await
            // twice.
            // The bytes are let go of there too: handing a hundred megabytes
            // back to the system takes milliseconds.
            std::function<void()> decode = [&result, &answer] {
                result = decoded<Result>(*answer);
                answer.reset();
            };
            co_await onWorkerThread(std::move(decode));
            // Called off meanwhile: nobody waits for the answer any more.
            if (cancellation && cancellation->isCancelled())
                throw ServiceError::cancelled();
        }
        if (!result)
            throw ServiceError::invalidResponse();
        co_return std::move(*result);
    }
}

} // namespace Zozodadi
