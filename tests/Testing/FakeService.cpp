/*
 * Runs a small HTTP/1.1 server on the loopback address, at a port the system picks, so that a test
 * can script what a web service answers and can keep what the client asked. Each connection's
 * bytes gather in a buffer until takeRequest can cut a whole request from it. onReadyRead then
 * records the request, emits requestReceived and passes answer the response that repeatedAnswer or
 * responseFor chose, and answer writes it according to the response's mode. m_exchanges keeps the
 * open request and response of each socket; when the service closes a connection whose answer had
 * begun, noteClosing moves that exchange to m_closed, so an identical request arriving within
 * repeatWindowMs gets the same response again and not the route's next one. Held answers and held
 * stream steps wait in m_held and m_heldStreams until releaseHeld, releaseFirstHeld or the
 * destructor lets them go on.
 */
#include "Testing/FakeService.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace Zozodadi::Testing {

namespace {

// Qt repeats a request at once; a client's own next attempt comes later (the
// job event stream pauses a second or more first).
constexpr qint64 repeatWindowMs = 400;

// Set on a connection the service itself closes.
constexpr char closingProperty[] = "zozodadi_closing";

// Method, target, every header and body must all be equal, so a retry that adds or changes any
// header counts as a new request and takes the route's next response.
bool sameRequest(const RecordedRequest& a, const RecordedRequest& b)
{
    return a.method == b.method && a.target == b.target && a.headers == b.headers && a.body == b.body;
}

// Any status not listed gets the word "Status", so the status line still has a reason phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The pieces of a feed without the events up to `lastEventID` (none: all of
// them), each event a block ending in a blank line and opening with
// "id: <seq>". A piece left empty goes, but for one empty piece when none is
// left, so that the answer is still a feed the service closes.
QList<QByteArray> piecesAfter(const QList<QByteArray>& pieces, const QByteArray& lastEventID)
{
    // A missing or non-numeric Last-Event-ID leaves the feed whole.
    bool given = false;
    const qint64 last = lastEventID.toLongLong(&given);
    if (!given)
        return pieces;
    QList<QByteArray> after;
    for (const QByteArray& piece : pieces) {
        QByteArray kept;
        // Blocks are cut after each blank line; a tail with no blank line is one block up to the
        // piece's end.
        for (qsizetype start = 0; start < piece.size();) {
            const qsizetype blank = piece.indexOf("\n\n", start);
            const qsizetype end = blank < 0 ? piece.size() : blank + 2;
            const QByteArray block = piece.mid(start, end - start);
            start = end;
            const QByteArray firstLine = block.left(block.indexOf('\n'));
            // A block with no "id:" first line, such as a retry line, is always kept. With last
            // "2" and pieces "id: 1…\n\nid: 2…\n\n" and "id: 3…\n\n", the first piece keeps
            // nothing and goes, and only the second is left.
            if (!firstLine.startsWith("id:") || firstLine.mid(3).trimmed().toLongLong() > last)
                kept += block;
        }
        if (!kept.isEmpty())
            after.append(kept);
    }
    if (after.isEmpty())
        after.append(QByteArray());
    return after;
}

// Parses one complete request from the front of `buffer`; removes it and
// returns it, or returns nothing while the request is still incomplete.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer)
{
    // Nothing is parsed until the blank line closing the head has arrived.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;

    RecordedRequest request;
    // Splitting on '\n' and trimming each line also strips the '\r' of each "\r\n".
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // "GET /jobs?x=1 HTTP/1.1" gives method "GET" and target "/jobs?x=1"; a missing part is empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with nothing before it, is skipped.
        if (colon <= 0)
            continue;
        // Names are lowercased, so header() is asked with lowercase names such as
        // "content-length".
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    qsizetype position = headerEnd + 4;
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", position);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            // The size line is hex and may carry extensions: "1a;x=y" gives 26. An unreadable size
            // leaves the request waiting, not failed.
            const qsizetype size = buffer.mid(position, lineEnd - position).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            position = lineEnd + 2;
            // After the zero chunk only one more "\r\n" is looked for, so a request with trailer
            // lines is cut at the first of them.
            if (size == 0) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", position);
                if (trailerEnd < 0)
                    return std::nullopt;
                position = trailerEnd + 2;
                break;
            }
            // The chunk's data and its closing "\r\n" must both have arrived.
            if (buffer.size() < position + size + 2)
                return std::nullopt;
            body += buffer.mid(position, size);
            position += size + 2;
        }
        request.body = body;
    } else {
        // Without Content-Length the length reads as 0 and the body is empty.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < position + length)
            return std::nullopt;
        request.body = buffer.mid(position, length);
        position += length;
    }
    // Only the bytes of this request go; a pipelined request behind it stays for the next pass.
    buffer.remove(0, position);
    return request;
}

}  // namespace

// "/a?b=c" gives "/a"; query() gives "b=c", or empty when there is no '?'.
QByteArray RecordedRequest::path() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? QByteArray() : target.mid(question + 1);
}

// Headers are appended, not replaced: a name given twice is written twice, in order.
FakeResponse& FakeResponse::header(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

FakeResponse FakeResponse::json(int status, const QByteArray& body)
{
    return text(status, body, "application/json");
}

FakeResponse FakeResponse::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = body;
    response.header("Content-Type", contentType);
    return response;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

FakeResponse FakeResponse::redirect(int status, const QByteArray& location)
{
    FakeResponse response;
    response.status = status;
    response.header("Location", location);
    return response;
}

// The chunks are written one at a time, each after chunkDelayMs, with no Content-Length, so the
// body ends when the connection does.
FakeResponse FakeResponse::eventStream(QList<QByteArray> chunks, int chunkDelayMs)
{
    FakeResponse response;
    response.status = 200;
    response.header("Content-Type", "text/event-stream");
    response.header("Cache-Control", "no-cache");
    response.chunks = std::move(chunks);
    response.chunkDelayMs = chunkDelayMs;
    return response;
}

FakeResponse FakeResponse::stall()
{
    FakeResponse response;
    response.mode = Mode::Stall;
    return response;
}

// The head announces the full body's length, but only its first half is sent before the connection
// closes.
FakeResponse FakeResponse::cutHalfway(int status, const QByteArray& body)
{
    FakeResponse response = text(status, body, "application/octet-stream");
    response.mode = Mode::CutHalfway;
    return response;
}

FakeResponse FakeResponse::close()
{
    FakeResponse response;
    response.mode = Mode::Close;
    return response;
}

// The answer's contents stay; it is sent as a normal answer, on a closing connection, when
// released.
FakeResponse FakeResponse::held(FakeResponse answer)
{
    answer.mode = Mode::Held;
    return answer;
}

// The piece is repeated for as long as the client reads; announcedLength, when given, is sent as
// Content-Length whatever the body becomes.
FakeResponse FakeResponse::endless(int status, const QByteArray& piece, std::optional<qint64> announcedLength)
{
    FakeResponse response = json(status, piece);
    response.mode = Mode::Endless;
    if (announcedLength)
        response.header("Content-Length", QByteArray::number(*announcedLength));
    return response;
}

FakeService::FakeService(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    // Port 0 lets the system choose a free port.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeService: cannot listen on 127.0.0.1");
    // Kept so that restart can listen again on the same port after stop.
    m_port = m_server.serverPort();
}

FakeService::~FakeService()
{
    // Dropping first means each held stream step finds its socket no longer connected and finishes
    // without writing.
    dropConnections();
    // A held stream goes on to find its connection closed, and ends.
    for (const auto& goOn : std::exchange(m_heldStreams, {}))
        goOn();
}

quint16 FakeService::port() const
{
    return m_port;
}

QUrl FakeService::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

QByteArray FakeService::origin() const
{
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void FakeService::route(const QByteArray& method, const QByteArray& path, FakeResponse response)
{
    route(method, path, QList<FakeResponse>{std::move(response)});
}

void FakeService::route(const QByteArray& method, const QByteArray& path, QList<FakeResponse> responses)
{
    // Routing the same method and path again replaces the old route, and its response count starts
    // again at 0.
    m_routes.removeIf([&](const Route& r) { return r.method == method && r.path == path; });
    m_routes.append(Route{method, path, {}, std::move(responses), 0});
}

void FakeService::route(const QByteArray& method, const QByteArray& path, Handler handler)
{
    m_routes.removeIf([&](const Route& r) { return r.method == method && r.path == path; });
    m_routes.append(Route{method, path, std::move(handler), {}, 0});
}

void FakeService::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FakeService::clearRoutes()
{
    m_routes.clear();
    m_fallback = {};
}

RecordedRequest FakeService::lastRequest() const
{
    // An empty request when none has arrived.
    return m_requests.isEmpty() ? RecordedRequest{} : m_requests.constLast();
}

bool FakeService::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

bool FakeService::waitForQuiet(int quietMs, int timeoutMs)
{
    // True once quietMs have passed since the last request arrived.
    return QTest::qWaitFor([&] { return m_clock.elapsed() - m_lastArrival >= quietMs; }, timeoutMs);
}

void FakeService::dropConnections()
{
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets) {
        // Noted before the abort, so a begun answer stays repeatable; the property makes the
        // disconnected handler emit no clientHungUp.
        noteClosing(socket);
        socket->setProperty(closingProperty, true);
        socket->abort();
        socket->deleteLater();
    }
    m_buffers.clear();
    m_exchanges.clear();
}

void FakeService::stop()
{
    // No new connection is accepted; open ones close after their pending bytes are written.
    m_server.close();
    // As when a process ends: the system closes its connections, so a feed
    // without a length simply ends.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets)
        closeConnection(socket);
}

bool FakeService::restart()
{
    // Fails when the port has been taken meanwhile.
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

int FakeService::releaseHeld()
{
    // Each held answer is written on a closing connection; one whose socket is gone is skipped but
    // still counted in the result.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, response] : held) {
        if (socket)
            writeResponse(socket, response, false);
    }
    const auto streams = std::exchange(m_heldStreams, {});
    for (const auto& goOn : streams)
        goOn();
    return int(held.size() + streams.size());
}

bool FakeService::releaseFirstHeld()
{
    // Held answers whose socket has gone are discarded until one can be written.
    while (!m_held.isEmpty()) {
        const auto [socket, response] = m_held.takeFirst();
        if (socket) {
            writeResponse(socket, response, false);
            return true;
        }
    }
    return false;
}

void FakeService::onNewConnection()
{
    // Every pending connection is taken, since one signal may stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            const auto open = m_exchanges.constFind(socket);
            // clientHungUp is emitted only when an exchange is still open and the service did not
            // close the connection itself.
            if (open != m_exchanges.cend() && !socket->property(closingProperty).toBool())
                Q_EMIT clientHungUp(open->request);
            m_exchanges.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::onReadyRead(QTcpSocket* socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    it.value() += socket->readAll();
    // One read may hold several requests; the buffer is looked up again each pass because
    // answering can close the socket, and its disconnected handler removes the buffer.
    while (m_buffers.contains(socket)) {
        QByteArray& buffer = m_buffers[socket];
        std::optional<RecordedRequest> request = takeRequest(buffer);
        if (!request)
            return;
        // A repeat is answered with the response of the exchange it repeats, and the route's count
        // does not advance.
        const std::optional<FakeResponse> repeat = repeatedAnswer(*request);
        request->repeated = repeat.has_value();
        m_requests.append(*request);
        m_lastArrival = m_clock.elapsed();
        Q_EMIT requestReceived(*request);
        answer(socket, *request, repeat ? *repeat : responseFor(*request));
        // A stalled or streaming connection answers nothing further.
        if (socket->property("zozodadi_busy").toBool())
            return;
    }
}

// Query strings play no part in matching: "/jobs?page=2" matches the route for "/jobs".
FakeResponse FakeService::responseFor(const RecordedRequest& request)
{
    const QByteArray path = request.path();
    for (Route& route : m_routes) {
        if (route.method != request.method || route.path != path)
            continue;
        if (route.handler)
            return route.handler(request);
        // The last response repeats once the list runs out: with [A, B], requests get A, B, B, B…
        // An empty list answers 200 with no body.
        const int index = std::min(route.used, int(route.responses.size()) - 1);
        ++route.used;
        return index >= 0 ? route.responses[index] : FakeResponse::empty(200);
    }
    if (m_fallback)
        return m_fallback(request);
    // A request no route or fallback takes gets a JSON 404.
    return FakeResponse::json(404, R"({"detail":"Not Found"})");
}

std::optional<FakeResponse> FakeService::repeatedAnswer(const RecordedRequest& request)
{
    const qint64 now = m_clock.elapsed();
    // Closed exchanges older than the window are forgotten first; the most recent match is taken
    // and removed, so it serves a single repeat.
    m_closed.removeIf([now](const ClosedExchange& closed) { return now - closed.closedAt > repeatWindowMs; });
    for (qsizetype i = m_closed.size() - 1; i >= 0; --i) {
        if (sameRequest(m_closed.at(i).exchange.request, request))
            return m_closed.takeAt(i).exchange.response;
    }
    return std::nullopt;
}

void FakeService::answer(QTcpSocket* socket, const RecordedRequest& request, const FakeResponse& response)
{
    // The exchange is not begun until bytes of its answer are written.
    m_exchanges.insert(socket, Exchange { request, response });
    switch (response.mode) {
    case FakeResponse::Mode::Stall:
        // Nothing is written; the connection stays open until the client or the service closes it.
        socket->setProperty("zozodadi_busy", true);
        return;
    case FakeResponse::Mode::Close:
        // Nothing was answered: Qt sends the request again as a new one,
        // which gets the route's next response.
        socket->setProperty(closingProperty, true);
        socket->disconnectFromHost();
        return;
    // The socket is kept through a QPointer, so a connection deleted meanwhile is skipped on
    // release.
    case FakeResponse::Mode::Held: {
        socket->setProperty("zozodadi_busy", true);
        FakeResponse later = response;
        later.mode = FakeResponse::Mode::Normal;
        m_held.append({QPointer<QTcpSocket>(socket), std::move(later)});
        return;
    }
    case FakeResponse::Mode::CutHalfway: {
        // A 10-byte body is announced as 10 bytes and 5 are sent; the close 50 ms later goes
        // through noteClosing, so a prompt identical request gets this same answer.
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            bytes += name + ": " + value + "\r\n";
        // No "Connection: close": Qt takes a short body on a closing connection as complete.
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        bytes += response.body.left(response.body.size() / 2);
        socket->setProperty("zozodadi_busy", true);
        m_exchanges[socket].begun = true;
        socket->write(bytes);
        socket->flush();
        // With the socket as context, the timer does not fire once the socket is deleted.
        QTimer::singleShot(50, socket, [this, socket] { closeConnection(socket); });
        return;
    }
    case FakeResponse::Mode::Endless:
        writeEndless(socket, response);
        return;
    case FakeResponse::Mode::Normal:
        break;
    }

    // The client's Last-Event-ID drops the events it already has; the rest is written on a closing
    // connection.
    if (response.resumesFeed && !response.chunks.isEmpty()) {
        FakeResponse resumed = response;
        resumed.chunks = piecesAfter(response.chunks, request.header("last-event-id"));
        writeResponse(socket, resumed, false);
        return;
    }
    // Only a whole body to a client that did not ask to close keeps the connection.
    const bool keepAlive = response.chunks.isEmpty()
        && request.header("connection").toLower() != "close";
    writeResponse(socket, response, keepAlive);
}

void FakeService::closeConnection(QTcpSocket* socket)
{
    noteClosing(socket);
    socket->setProperty(closingProperty, true);
    socket->disconnectFromHost();
}

void FakeService::noteClosing(QTcpSocket* socket)
{
    const auto exchange = m_exchanges.constFind(socket);
    // Only an answer that had begun is remembered: a Close answer wrote nothing, so the client's
    // resent request takes the route's next response.
    if (exchange == m_exchanges.cend() || !exchange->begun)
        return;
    m_closed.append(ClosedExchange { *exchange, m_clock.elapsed() });
    m_exchanges.erase(exchange);
}

void FakeService::writeResponse(QTcpSocket* socket, const FakeResponse& response, bool keepAlive)
{
    if (const auto exchange = m_exchanges.find(socket); exchange != m_exchanges.end())
        exchange->begun = true;
    // A response's own reason phrase wins over the standard one.
    const QByteArray reason = response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";

    if (response.chunks.isEmpty()) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        socket->write(head + response.body);
        if (!keepAlive) {
            socket->flush();
            closeConnection(socket);
        } else {
            // Whole, on a connection that stays: closing it later cuts nothing.
            m_exchanges.remove(socket);
        }
        return;
    }

    // Streamed body: no length, the end of the body is the end of the connection.
    head += "Connection: close\r\n\r\n";
    // Marks the connection so onReadyRead parses no further request from it while the stream runs.
    socket->setProperty("zozodadi_busy", true);
    socket->write(head);
    socket->flush();

    QPointer<QTcpSocket> guarded(socket);
    QPointer<FakeService> self(this);
    // The list, the position and the step are shared because the step runs again from timers long
    // after this call returns.
    auto pieces = std::make_shared<QList<QByteArray>>(response.chunks);
    auto index = std::make_shared<qsizetype>(0);
    const bool keepOpen = response.keepOpen;
    const int delay = response.chunkDelayMs;
    const qsizetype holdAfter = response.holdAfterPiece;
    const bool holdEach = response.holdAfterEveryPiece;
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself alive until the stream ends; the reference cycle is
    // broken from outside the running step.
    auto finish = [step] { QTimer::singleShot(0, [step] { *step = nullptr; }); };
    *step = [guarded, self, pieces, index, keepOpen, delay, holdAfter, holdEach, step, finish] {
        QTcpSocket* live = guarded.data();
        // (A dropped connection stays until its deletion, closed.)
        if (!live || !self || live->state() != QAbstractSocket::ConnectedState) {
            finish();
            return;
        }
        if (*index >= pieces->size()) {
            // With keepOpen the connection is left open after the last piece.
            if (!keepOpen)
                self->closeConnection(live);
            finish();
            return;
        }
        live->write(pieces->at((*index)++));
        live->flush();
        Q_EMIT self->streamPieceSent(*index - 1);
        const auto next = [delay, step] { QTimer::singleShot(delay, [step] { if (*step) (*step)(); }); };
        // With holdAfter 1, the step after the second piece waits in m_heldStreams; holdEach holds
        // after every piece but the last.
        if ((*index - 1 == holdAfter || (holdEach && *index < pieces->size())) && self)
            self->m_heldStreams.append(next);
        else
            next();
    };
    // The first piece, too, waits the delay.
    QTimer::singleShot(delay, socket, [step] { if (*step) (*step)(); });
}

void FakeService::writeEndless(QTcpSocket* socket, const FakeResponse& response)
{
    // What the socket may hold unsent: the body is made as fast as the
    // connection takes it, never piled up here.
    constexpr qint64 unsentBytes = 1024 * 1024;
    // An empty piece would never raise the unsent count, and the pump would loop for ever.
    if (response.body.isEmpty())
        qFatal("FakeService: an endless answer needs a piece to repeat");
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->setProperty("zozodadi_busy", true);
    m_exchanges[socket].begun = true;
    socket->write(head);

    auto sent = std::make_shared<qint64>(0);
    const QByteArray piece = response.body;
    // Keeps about 1 MiB unsent on the socket and refills it on each bytesWritten, so the loop
    // never blocks the event loop for long.
    const auto pump = [socket, piece, sent] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < unsentBytes) {
            socket->write(piece);
            *sent += piece.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // Reports the bytes handed to the socket, not those the client read.
    connect(socket, &QTcpSocket::disconnected, this, [this, sent] { Q_EMIT endlessAnswerEnded(*sent); });
    pump();
}

}  // namespace Zozodadi::Testing
