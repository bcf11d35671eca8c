#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

namespace Zozodadi::Testing {

// One request as the fake service received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query exactly as sent on the request line
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;  // de-chunked when sent chunked
    // Sent again by Qt on its own, at once, because the service closed a
    // connection on which it had begun to answer this same request. Qt 6.4
    // does so now and then although it has already handed that answer (cut
    // or whole) to its caller, whom the repeat's answer never reaches: no
    // client made this request.
    bool repeated = false;

    QByteArray path() const;   // target without the query
    QByteArray query() const;  // after "?", empty when none
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// What the fake service does with one request.
struct FakeResponse {
    enum class Mode {
        Normal,       // status line, headers, body (with Content-Length unless chunks are given)
        Stall,        // read the request and never answer
        CutHalfway,   // announce the full length, send half the body, close
        Close,        // close the connection without answering
        Held,         // read the request and answer only when the test releases it
        Endless,      // status line, headers, then `body` again and again until the client hangs up
    };

    int status = 200;
    QByteArray reason;  // standard phrase when empty
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Mode mode = Mode::Normal;

    // Streaming: when not empty, the body is sent as these pieces, one write each,
    // `chunkDelayMs` apart, without Content-Length; then the connection closes
    // unless `keepOpen` is set (a stream that stalls after its last piece).
    QList<QByteArray> chunks;
    int chunkDelayMs = 0;
    bool keepOpen = false;
    // With a piece's place here, the stream stops after writing that piece
    // and goes on (`chunkDelayMs` later) only when the test calls
    // FakeService::releaseHeld(): a benchmark sends what it times only once
    // the client has taken in the pieces before.
    qsizetype holdAfterPiece = -1;
    // The stream stops so after every piece but the last: a test that looks
    // at each piece's effect sends the next only once it has.
    bool holdAfterEveryPiece = false;
    // A job's feed as the service resumes it: each event of the pieces opens
    // with "id: <seq>" and ends with a blank line, and a request carrying
    // "Last-Event-ID" gets only the events after that one.
    bool resumesFeed = false;

    FakeResponse& header(const QByteArray& name, const QByteArray& value);

    static FakeResponse json(int status, const QByteArray& body);
    static FakeResponse text(int status, const QByteArray& body,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
    static FakeResponse empty(int status);
    static FakeResponse redirect(int status, const QByteArray& location);
    static FakeResponse eventStream(QList<QByteArray> chunks, int chunkDelayMs = 0);
    static FakeResponse stall();
    static FakeResponse cutHalfway(int status, const QByteArray& body);
    static FakeResponse close();
    // `answer`, sent only once the test calls FakeService::releaseHeld(): a
    // slow answer whose moment of arrival the test chooses.
    static FakeResponse held(FakeResponse answer);
    // A body that never ends: `piece` written again and again, as fast as the
    // connection takes it, without Content-Length (the end of the body would
    // be the end of the connection) unless `announcedLength` is given; it
    // ends only when the client closes the connection
    // (FakeService::endlessAnswerEnded).
    static FakeResponse endless(int status, const QByteArray& piece, std::optional<qint64> announcedLength = {});
};

// A scripted HTTP/1.1 service on 127.0.0.1 for network tests. Routes answer
// by method and path (query ignored); a route given several responses uses
// them in turn and repeats the last. Unrouted requests go to the fallback
// handler, or get 404 {"detail":"Not Found"}. Every request is recorded. A
// repeated request (RecordedRequest::repeated) gets the answer of the request
// it repeats: it neither uses up a route's next response nor reaches a handler.
class FakeService : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path` (which should begin with "/").
    QUrl url(const QString& path = {}) const;
    QByteArray origin() const;

    void route(const QByteArray& method, const QByteArray& path, FakeResponse response);
    void route(const QByteArray& method, const QByteArray& path, QList<FakeResponse> responses);
    void route(const QByteArray& method, const QByteArray& path, Handler handler);
    void setFallback(Handler handler);
    void clearRoutes();

    QList<RecordedRequest> requests() const { return m_requests; }
    RecordedRequest lastRequest() const;
    int requestCount() const { return int(m_requests.size()); }
    int connectionCount() const { return m_connections; }
    void clearRequests() { m_requests.clear(); }

    // Spins the event loop until `count` requests have arrived in total.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Spins the event loop until no request has arrived for `quietMs`: the
    // client has done asking, however slowly a busy machine lets it go from
    // one question to the next. False when it still asks at `timeoutMs`.
    bool waitForQuiet(int quietMs = 300, int timeoutMs = 15000);

    // Closes every open connection (ends stalled streams).
    void dropConnections();
    // The service going down: it stops listening and closes every open
    // connection (a feed being sent just ends), so new ones are refused
    // until restart().
    void stop();
    // Back up on the same port, routes and recorded requests kept; false
    // when the port cannot be taken again.
    bool restart();

    // Sends every held answer (FakeResponse::held), in the order their
    // requests arrived, each closing its connection, and lets every stream
    // held after a piece (FakeResponse::holdAfterPiece) go on; answers how
    // many of both.
    int releaseHeld();
    // Sends the held answer whose request came first, closing its
    // connection, and leaves the others held; false when none was sent.
    bool releaseFirstHeld();
    int heldCount() const { return int(m_held.size()); }

Q_SIGNALS:
    void requestReceived(const Zozodadi::Testing::RecordedRequest& request);
    // A piece of a streamed answer (FakeResponse::chunks) was written, its
    // place among the pieces given: a benchmark starts its clock here.
    void streamPieceSent(qsizetype index);
    // The client closed the connection of an endless answer
    // (FakeResponse::endless) after `bodyBytes` of its body had been handed
    // to the connection.
    void endlessAnswerEnded(qint64 bodyBytes);
    // The client closed a connection whose answer the service had not ended
    // (a stream, an endless, stalled or held answer): it called the request
    // off.
    void clientHungUp(const Zozodadi::Testing::RecordedRequest& request);

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        Handler handler;
        QList<FakeResponse> responses;
        int used = 0;
    };
    // The answer a connection is giving, or holding back.
    struct Exchange {
        RecordedRequest request;
        FakeResponse response;
        bool begun = false; // some of the answer was sent
    };
    // An answer the service began and then ended by closing its connection.
    struct ClosedExchange {
        Exchange exchange;
        qint64 closedAt = 0; // on m_clock
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request, const FakeResponse& response);
    FakeResponse responseFor(const RecordedRequest& request);
    std::optional<FakeResponse> repeatedAnswer(const RecordedRequest& request);
    void writeResponse(QTcpSocket* socket, const FakeResponse& response, bool keepAlive);
    void writeEndless(QTcpSocket* socket, const FakeResponse& response);
    void closeConnection(QTcpSocket* socket);
    void noteClosing(QTcpSocket* socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QMap<QTcpSocket*, Exchange> m_exchanges;
    QList<ClosedExchange> m_closed;
    QElapsedTimer m_clock;
    qint64 m_lastArrival = 0; // on m_clock
    QList<QPair<QPointer<QTcpSocket>, FakeResponse>> m_held;
    QList<std::function<void()>> m_heldStreams;
    int m_connections = 0;
};

}  // namespace Zozodadi::Testing
