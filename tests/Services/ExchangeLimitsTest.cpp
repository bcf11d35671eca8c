#include "Services/ServiceClient.h"

#include "Services/ServiceTestSupport.h"
#include "Testing/FakeService.h"
#include "Testing/FakeServiceThread.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"
#include "Testing/TaskRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <ctime>
#include <malloc.h>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace ServiceTestSupport;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QString token = QStringLiteral("s3cret-token");
const QString tooLargeText = QStringLiteral("O serviço enviou uma resposta grande demais para ser lida.");

// The process's memory as the system counts it, in bytes: what is resident
// now, and the most that was since the peak was last reset.
struct Memory {
    qint64 resident = -1;
    qint64 peak = -1;
};

std::optional<Memory> memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    Memory read;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3 && fields[2] == "kB" && fields[0] == "VmRSS:")
            read.resident = fields[1].toLongLong() * 1024;
        else if (fields.size() == 3 && fields[2] == "kB" && fields[0] == "VmHWM:")
            read.peak = fields[1].toLongLong() * 1024;
    }
    if (read.resident < 0 || read.peak < 0)
        return std::nullopt;
    return read;
}

// Starts the peak of memory() afresh from what is resident now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A piece of an answer that never ends: notebooks, over and over.
QByteArray endlessPiece()
{
    const QByteArray notebook = response(QStringLiteral("notebook")) + ',';
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece += notebook;
    return piece;
}

}  // namespace

// The bounds of one exchange with the service: the size of what it answers
// and what a large answer costs the process, and the time it may take.
class ExchangeLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt warns when a reply is read after an abort or aborted after it
    // failed: none of that may happen here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    // An answer past its cap is not read on: the exchange is dropped as soon
    // as the cap, or the length the answer announces, is passed, and the
    // call fails with the text that says so. A refusal past its own cap
    // keeps its status; an answer nobody reads succeeds all the same. The
    // cap goes by what the answer holds: a list may be longer than a record.
    void answersPastTheirCapAreNotRead_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind"); // ServiceError::Kind; -1: the call succeeds
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cap"); // the most a never-ending answer may send; -1: the answer ends

        const QByteArray piece = response(QStringLiteral("notebook")) + ',';
        const int tooLarge = int(ServiceError::Kind::TooLarge);
        const qint64 whole = -1;
        QTest::newRow("a record that never ends")
            << CALL(access()) << FakeResponse::endless(200, piece) << tooLarge << 0 << AnswerLimits::record;
        QTest::newRow("a list that never ends")
            << CALL(notebooks()) << FakeResponse::endless(200, piece) << tooLarge << 0 << AnswerLimits::list;
        QTest::newRow("a production that never ends")
            << CALL(production(QStringLiteral("pr-1"))) << FakeResponse::endless(200, piece) << tooLarge << 0
            << AnswerLimits::production;
        QTest::newRow("a length announced past the cap")
            << CALL(notebooks()) << FakeResponse::endless(200, piece, AnswerLimits::list + 1) << tooLarge << 0
            << qint64(0);
        QTest::newRow("a refusal that never ends")
            << CALL(access()) << FakeResponse::endless(500, piece) << int(ServiceError::Kind::Rejected) << 500
            << AnswerLimits::refusal;
        QTest::newRow("a refusal announced past its cap")
            << CALL(access()) << FakeResponse::endless(404, piece, AnswerLimits::refusal + 1)
            << int(ServiceError::Kind::NotFound) << 0 << qint64(0);
        QTest::newRow("an unread answer that never ends")
            << CALL_VOID(deleteSource(QStringLiteral("src-1"))) << FakeResponse::endless(200, piece) << -1 << 0
            << AnswerLimits::record;
        QTest::newRow("a record one byte past its cap")
            << CALL(access())
            << FakeResponse::json(200, padded(response(QStringLiteral("serviceInfo")), AnswerLimits::record + 1))
            << tooLarge << 0 << whole;
        QTest::newRow("a list as long, within its own")
            << CALL(notebooks())
            << FakeResponse::json(200, padded(response(QStringLiteral("notebooks")), AnswerLimits::record + 1))
            << -1 << 0 << whole;
        QTest::newRow("a production as long, within its own")
            << CALL(production(QStringLiteral("pr-1")))
            << FakeResponse::json(200, padded(response(QStringLiteral("productionDetail")), AnswerLimits::record + 1))
            << -1 << 0 << whole;
    }

    void answersPastTheirCapAreNotRead()
    {
        QFETCH(ClientCall, call);
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(qint64, cap);

        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return answer; });
        QSignalSpy ended(&service, &FakeService::endlessAnswerEnded);
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        if (kind < 0) {
            runTask(call(client));
        } else {
            const ServiceError error = fails(call(client));
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.status(), status);
            if (error.kind() == ServiceError::Kind::TooLarge)
                QCOMPARE(error.description(), tooLargeText);
        }
        QCOMPARE(service.requestCount(), 1);
        if (cap < 0)
            return;
        // The client hung up: what went out past the cap is only what was
        // on its way.
        checkSentNearCap(ended, cap);
    }

    // An answer past its cap stops the transfer, not only the reading: the
    // service sends little more than the cap (what the connection's buffers
    // hold on the way), the process holds little more than the cap at its
    // peak, and once the call has failed what it held is let go. Also a
    // refusal that never ends, whose own cap is small. The service sends
    // from a thread of its own, as fast as the connection takes it.
    void endlessAnswersStopTheTransfer_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind"); // ServiceError::Kind; -1: the call succeeds
        QTest::addColumn<qint64>("cap");

        const int tooLarge = int(ServiceError::Kind::TooLarge);
        QTest::newRow("a record") << CALL(access()) << 200 << tooLarge << AnswerLimits::record;
        QTest::newRow("a list") << CALL(notebooks()) << 200 << tooLarge << AnswerLimits::list;
        QTest::newRow("a refusal") << CALL(access()) << 500 << int(ServiceError::Kind::Rejected)
                                   << AnswerLimits::refusal;
        QTest::newRow("an answer nobody reads") << CALL_VOID(deleteSource(QStringLiteral("src-1"))) << 200 << -1
                                                << AnswerLimits::record;
    }

    void endlessAnswersStopTheTransfer()
    {
        QFETCH(ClientCall, call);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(qint64, cap);

        const std::optional<ConnectionBuffers> buffers = connectionBuffers();
        if (!buffers)
            QFAIL("the system's connection buffers cannot be read from /proc/sys/net/ipv4: they bound what is on "
                  "its way when the client hangs up");
        const QByteArray piece = endlessPiece();
        std::atomic<qint64> sent = -1;
        FakeServiceThread served;
        served.on([&](FakeService& service) {
            service.setFallback([&](const RecordedRequest&) { return FakeResponse::endless(status, piece); });
            QObject::connect(&service, &FakeService::endlessAnswerEnded, &service,
                             [&sent](qint64 bytes) { sent = bytes; });
        });
        const ServiceClient client(ServiceConfiguration{served.url(), token},
                                   std::make_shared<QNetworkAccessManager>());

        const std::optional<Memory> before = memory();
        if (!before || !resetPeak())
            QFAIL("the process's memory cannot be read from /proc/self/status, or its peak reset through "
                  "/proc/self/clear_refs: this test needs Linux's proc file system");
        if (kind < 0) {
            runTask(call(client));
        } else {
            const ServiceError error = fails(call(client));
            QCOMPARE(int(error.kind()), kind);
            if (error.kind() == ServiceError::Kind::TooLarge)
                QCOMPARE(error.description(), tooLargeText);
            else
                QCOMPARE(error.status(), status);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(sent >= 0, "the client never hung up", 10000);
        // What the transfer held is given back within a moment: the fake's
        // socket goes on its own thread's next turn, and the allocator keeps
        // freed pages until it is asked to return them.
        const qint64 slack = 16 * 1024 * 1024;
        std::optional<Memory> after;
        const auto settled = [&] {
            malloc_trim(0);
            after = memory();
            return after && after->resident - before->resident <= slack;
        };
        const auto mb = [](qint64 bytes) { return QString::number(bytes / 1024.0 / 1024.0, 'f', 1); };
        QTRY_VERIFY2_WITH_TIMEOUT(settled() || !figuresAreTheProgramsOwn,
            qPrintable(after ? QStringLiteral("%1 MB still held").arg(mb(after->resident - before->resident))
                             : QStringLiteral("/proc/self/status unread")),
            10000);
        QVERIFY(after);
        QVERIFY_FIGURE(after->resident - before->resident <= slack, qPrintable(mb(after->resident - before->resident)));

        // The service's sending went on only while the connection's buffers
        // (ConnectionBuffers), the client's read buffer and the fake's own
        // unsent megabyte took in what was on its way.
        const qint64 onTheWay = buffers->onTheWay() + 4 * 1024 * 1024;
        qInfo("%s MB sent; resident %s MB before, %s MB at the peak, %s MB after", qPrintable(mb(sent)),
              qPrintable(mb(before->resident)), qPrintable(mb(after->peak)), qPrintable(mb(after->resident)));
        QVERIFY2(sent <= cap + onTheWay, qPrintable(mb(sent)));
        QVERIFY_FIGURE(after->peak - before->resident <= cap + 2 * slack, qPrintable(mb(after->peak - before->resident)));
    }

    // What Qt holds of an answer nobody has read yet is bounded by the
    // reply's read buffer, not by what the service can send: while the GUI
    // thread is busy elsewhere (a long layout, a large decode) and the
    // service streams an endless answer as fast as the connection takes it,
    // the process holds barely more than that buffer. Without the bound,
    // Qt's network thread reads on into memory that only the busy thread
    // would let go of, tens of megabytes a second. The process is measured
    // from the GUI thread while it does nothing else.
    void aBusyThreadHoldsLittleOfWhatArrives()
    {
        const QByteArray piece = endlessPiece();
        std::atomic<bool> asked = false;
        FakeServiceThread served;
        served.on([&](FakeService& service) {
            service.setFallback([&](const RecordedRequest&) {
                asked = true;
                return FakeResponse::endless(200, piece);
            });
        });
        ServiceCancellation cancellation;
        const ServiceClient client = ServiceClient(ServiceConfiguration{served.url(), token},
                                                   std::make_shared<QNetworkAccessManager>())
                                         .cancellable(cancellation);
        QCoro::Task<QList<Notebook>> listing = client.notebooks();
        QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
        // The answer under way, read as it comes while the loop turns.
        QTest::qWait(200);

        const std::optional<Memory> before = memory();
        if (!before)
            QFAIL("the process's memory cannot be read from /proc/self/status: this test needs Linux's proc file "
                  "system");
        // Busy for a few seconds, or until the process has clearly taken in
        // far more than the buffer.
        const qint64 bound = 8 * 1024 * 1024;
        qint64 grown = 0;
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 3000 && grown <= 8 * bound) {
            QThread::msleep(10);
            if (const std::optional<Memory> now = memory())
                grown = std::max(grown, now->resident - before->resident);
        }
        cancellation.cancel();
        try {
            runTask(std::move(listing), 60000);
            QFAIL("an endless answer was read whole");
        } catch (const ServiceError& error) {
            QVERIFY2(error.isCancellation(), qPrintable(error.description()));
        }
        qInfo("the process grew by %.1f MB while its GUI thread was busy for %lld ms", grown / 1024.0 / 1024.0,
              busy.elapsed());
        QVERIFY_FIGURE(grown <= bound, qPrintable(QString::number(grown)));
    }

    // A download that never ends stops at its cap, the real one: the
    // service sends little more than the cap (what the connection's buffers
    // hold on the way), what arrived was written to disk as it came, never
    // held, and the file goes with the failure. The service sends from a
    // thread of its own, as fast as the connection takes it.
    void endlessDownloadsStopAtTheirCap()
    {
        const std::optional<ConnectionBuffers> buffers = connectionBuffers();
        if (!buffers)
            QFAIL("the system's connection buffers cannot be read from /proc/sys/net/ipv4: they bound what is on "
                  "its way when the client hangs up");
        const QByteArray piece(256 * 1024, 'a');
        std::atomic<qint64> sent = -1;
        FakeServiceThread served;
        served.on([&](FakeService& service) {
            service.setFallback([&](const RecordedRequest&) { return FakeResponse::endless(200, piece); });
            QObject::connect(&service, &FakeService::endlessAnswerEnded, &service,
                             [&sent](qint64 bytes) { sent = bytes; });
        });
        const ServiceClient client(ServiceConfiguration{served.url(), token}, std::make_shared<QNetworkAccessManager>());
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("Produções/pr-1.m4a"));

        const std::optional<Memory> before = memory();
        if (!before || !resetPeak())
            QFAIL("the process's memory cannot be read from /proc/self/status, or its peak reset through "
                  "/proc/self/clear_refs: this test needs Linux's proc file system");
        QElapsedTimer clock;
        clock.start();
        try {
            runTask(client.downloadAudio(QStringLiteral("pr-1"), destination), 120000);
            QFAIL("an endless download ended well");
        } catch (const TransferError& error) {
            QCOMPARE(error.kind(), TransferError::Kind::TooLarge);
            QCOMPARE(error.description(), QStringLiteral("O arquivo do serviço passa de 512 MiB."));
        }
        const qint64 took = clock.elapsed();
        QTRY_VERIFY2_WITH_TIMEOUT(sent >= 0, "the client never hung up", 10000);
        const std::optional<Memory> after = memory();
        QVERIFY(after);
        QVERIFY(QDir(folder.filePath(QStringLiteral("Produções"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        const auto mb = [](qint64 bytes) { return QString::number(bytes / 1024.0 / 1024.0, 'f', 1); };
        qInfo("%s MB sent in %lld ms; %s MB more at the peak than before", qPrintable(mb(sent)), took,
              qPrintable(mb(after->peak - before->resident)));
        QVERIFY2(sent <= AnswerLimits::audio + buffers->onTheWay() + 4 * 1024 * 1024, qPrintable(mb(sent)));
        // Held at once: what Qt's network thread took from the receiving
        // buffer in one read, the reply's read buffer, the piece on its way
        // to the disk and the fake's unsent bytes, in the same process.
        QVERIFY_FIGURE(after->peak - before->resident <= buffers->receiving + 16 * 1024 * 1024,
                       qPrintable(mb(after->peak - before->resident)));
    }

    // Every ordinary request has a total time limit besides its silence
    // limit: an answer that trickles in, a byte now and then, ends there,
    // and the user reads that the service took too long. A download has no
    // total limit but a pace (TransfersTest): the same trickle, shorter than
    // one of its windows, arrives whole.
    void trickledAnswersEnd_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<QString>("failure"); // empty: the call succeeds

        const QString tookTooLong = QStringLiteral("O serviço demorou demais para atender o pedido.");
        const QString unreachable = QStringLiteral("Não foi possível falar com o serviço. ");
        QTest::newRow("a record") << CALL(access()) << unreachable + tookTooLong;
        QTest::newRow("a list") << CALL(notebooks()) << unreachable + tookTooLong;
        QTest::newRow("the flow diagram") << ClientCall([](ServiceClient c) -> QCoro::Task<QByteArray> {
            co_return co_await c.flowSVG(QStringLiteral("pr-1"));
        }) << tookTooLong;
        QTest::newRow("a download") << ClientCall([](ServiceClient c) -> QCoro::Task<QByteArray> {
            const QTemporaryDir folder;
            co_await c.downloadAudio(QStringLiteral("pr-1"), folder.filePath(QStringLiteral("pr-1.m4a")));
            co_return QByteArray();
        }) << QString();
    }

    void trickledAnswersEnd()
    {
        QFETCH(ClientCall, call);
        QFETCH(QString, failure);
        // Two seconds' worth of bytes one at a time, for any path: a valid
        // service description for the calls that read it.
        const QByteArray body = padded(response(QStringLiteral("serviceInfo")), 100);
        FakeResponse trickle;
        trickle.header("Content-Type", "application/json");
        for (const char byte : body)
            trickle.chunks.append(QByteArray(1, byte));
        trickle.chunkDelayMs = 20;
        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return trickle; });
        const ServiceClient client =
            ServiceClient(ServiceConfiguration{service.url(), token}).withTotalTimeLimit(std::chrono::milliseconds(300));

        if (failure.isEmpty()) {
            runTask(call(client));
            return;
        }
        try {
            runTask(call(client));
            QFAIL("an answer that trickled on past the total time limit was read");
        } catch (const ServiceError& error) {
            QCOMPARE(error.kind(), ServiceError::Kind::Unreachable);
            QCOMPARE(error.description(), failure);
        } catch (const TransferError& error) {
            QCOMPARE(error.kind(), TransferError::Kind::Network);
            QCOMPARE(error.description(), failure);
        }
        QCOMPARE(service.requestCount(), 1);
    }

    // The total time limit bounds a trickle, not a steady transfer: a valid
    // answer that arrives steadily, piece by piece, over several times the
    // base of the limit arrives whole, as a large answer does on a slow
    // link.
    void steadyAnswersArriveWhole_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a list") << CALL(notebooks()) << padded(response(QStringLiteral("notebooks")), 160 * 1024);
        QTest::newRow("the flow diagram") << ClientCall([](ServiceClient c) -> QCoro::Task<QByteArray> {
            co_return co_await c.flowSVG(QStringLiteral("pr-1"));
        }) << QByteArray(160 * 1024, 'x');
    }

    void steadyAnswersArriveWhole()
    {
        QFETCH(ClientCall, call);
        QFETCH(QByteArray, body);
        // Sixteen pieces a tenth of a second apart: over five times the
        // base of the limit, at a hundred kilobytes a second.
        FakeResponse steady;
        steady.header("Content-Type", "application/json");
        const qsizetype pieceBytes = (body.size() + 15) / 16;
        for (qsizetype at = 0; at < body.size(); at += pieceBytes)
            steady.chunks.append(body.mid(at, pieceBytes));
        steady.chunkDelayMs = 100;
        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return steady; });
        const ServiceClient client =
            ServiceClient(ServiceConfiguration{service.url(), token}).withTotalTimeLimit(std::chrono::milliseconds(300));
        QElapsedTimer took;
        took.start();
        const auto cutShort = [&](const QString& why) {
            return QStringLiteral("a steady answer was cut short after %1 ms: %2").arg(took.elapsed()).arg(why);
        };
        try {
            runTask(call(client), 60000);
        } catch (const ServiceError& error) {
            QFAIL(qPrintable(cutShort(error.description())));
        } catch (const TransferError& error) {
            QFAIL(qPrintable(cutShort(error.description())));
        }
        QVERIFY2(took.elapsed() > 300, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(service.requestCount(), 1);
    }

    // A large answer costs the GUI thread little: while a valid list of
    // 100 MB (within its cap) arrives and is read, the event loop never
    // stands still for long, and the list arrives whole. The service sends
    // from a thread of its own, so that the figure is the client's alone.
    void largeAnswersKeepTheEventLoopTurning()
    {
        const QList<Source> sources = manySources(290000);
        // Written a record at a time: the whole list as one JSON document
        // would take several times its size in memory, and many copies of
        // this test run at once on a busy machine.
        QByteArray json;
        json.reserve(110'000'000);
        json += '[';
        for (const Source& source : sources) {
            if (json.size() > 1)
                json += ',';
            json += ContractCoding::encoder().encode(source);
        }
        json += ']';
        QVERIFY2(json.size() > 100'000'000 && json.size() < AnswerLimits::list, qPrintable(QString::number(json.size())));
        FakeServiceThread served;
        served.on([&](FakeService& service) {
            service.route("GET", "/v1/notebooks/nb-1/sources", FakeResponse::json(200, json));
        });
        const ServiceClient client(ServiceConfiguration{served.url(), token},
                                   std::make_shared<QNetworkAccessManager>());

        StallWatch stalls;
        const qint64 cpuBefore = StallWatch::threadMs();
        QThread* resumedOn = nullptr;
        const auto reading = [&]() -> QCoro::Task<QList<Source>> {
            QList<Source> listed = co_await client.sources(QStringLiteral("nb-1"));
            resumedOn = QThread::currentThread();
            co_return listed;
        };
        const QList<Source> read = runTask(reading(), 60000);
        const qint64 longest = stalls.longest();
        const qint64 cpu = StallWatch::threadMs() - cpuBefore;
        QCOMPARE(read.size(), sources.size());
        QCOMPARE(read, sources);
        // Read elsewhere, handed over here.
        QCOMPARE(resumedOn, QThread::currentThread());
        qInfo("%lld bytes read; the event loop stood still for %lld ms at most, the GUI thread worked %lld ms in "
              "all",
              qint64(json.size()), longest, cpu);
        QVERIFY_FIGURE(longest <= 50, qPrintable(QString::number(longest)));
    }

    // A large answer whose memory is made ready ahead of it, and which stops
    // halfway: the call fails as a dropped connection, and what was made
    // ready goes with the half read. Twice in a row, so that a second answer
    // meets the memory of the first gone.
    void largeAnswersCutShortAreTold()
    {
        const QByteArray json = padded(response(QStringLiteral("notebooks")), 24 * 1024 * 1024);
        FakeServiceThread served;
        served.on([&](FakeService& service) {
            service.route("GET", "/v1/notebooks",
                QList<FakeResponse> { FakeResponse::cutHalfway(200, json), FakeResponse::cutHalfway(200, json) });
        });
        const ServiceClient client(ServiceConfiguration{served.url(), token},
                                   std::make_shared<QNetworkAccessManager>());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                runTask(client.notebooks(), 60000);
                QFAIL("a list cut halfway was read");
            } catch (const ServiceError& error) {
                QCOMPARE(error.description(),
                    QStringLiteral("Não foi possível falar com o serviço. A conexão caiu antes do fim da resposta."));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ExchangeLimitsTest)
#include "ExchangeLimitsTest.moc"
