#pragma once

// Helpers shared by the service client's tests.

#include "Models/Contracts/Contracts.h"
#include "Services/ServiceClient.h"
#include "Services/TransferError.h"
#include "Testing/TaskRunner.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace ServiceTestSupport {

using namespace Zozodadi;

// A session that keeps every request it is asked to send, so a test can read
// what only the client side knows (the time limit, the redirect policy).
class RecordingSession : public QNetworkAccessManager {
public:
    RecordingSession() { m_clock.start(); }

    QList<QNetworkRequest> requests;
    // When the client made each request, in ms since the session was made:
    // the client's own timing, which a busy fake service cannot blur by
    // reading a request late.
    QList<qint64> madeAt;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        requests.append(request);
        madeAt.append(m_clock.elapsed());
        return QNetworkAccessManager::createRequest(operation, request, data);
    }

private:
    QElapsedTimer m_clock;
};

// The canned answers of tests/data/service/responses.json, by name.
inline QJsonObject responses()
{
    static const QJsonObject all = [] {
        QFile file(QStringLiteral(ZOZODADI_TEST_DATA "/service/responses.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("responses.json missing");
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return all;
}

// Compact JSON text with sorted keys: two texts of the same JSON compare equal.
inline QByteArray canonical(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return {};
}

inline QByteArray canonical(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? canonical(QJsonValue(document.array())) : canonical(QJsonValue(document.object()));
}

inline QByteArray response(const QString& name)
{
    return canonical(responses().value(name));
}

template<class T>
QByteArray written(const T& value)
{
    return canonical(ContractCoding::encoder().encodeValue(value));
}

// One operation of the client, its result written back as JSON text (empty
// for the operations that return nothing).
using ClientCall = std::function<QCoro::Task<QByteArray>(ServiceClient)>;

#define CALL(...) \
    ServiceTestSupport::ClientCall([](ServiceClient c) -> QCoro::Task<QByteArray> { \
        co_return ServiceTestSupport::written(co_await c.__VA_ARGS__); \
    })
#define CALL_VOID(...) \
    ServiceTestSupport::ClientCall([](ServiceClient c) -> QCoro::Task<QByteArray> { \
        co_await c.__VA_ARGS__; \
        co_return QByteArray(); \
    })

// The error `task` fails with; the test process ends when it does not fail
// so.
template<class Error = ServiceError, class T>
Error fails(QCoro::Task<T> task)
{
    try {
        Zozodadi::Testing::runTask(std::move(task));
    } catch (const Error& error) {
        return error;
    }
    qFatal("the call did not fail with the expected error");
}

// What an exception out of a call was, in words a failing test can print.
inline QByteArray described(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Zozodadi::Testing::TaskTimeout&) {
        return "did not end in time";
    } catch (const ServiceError& failure) {
        return "failed with a ServiceError: " + failure.description().toUtf8();
    } catch (const TransferError& failure) {
        static const char* const kinds[] = {"Network", "File", "TooLarge"};
        return QByteArray("failed with a TransferError (") + kinds[int(failure.kind())]
            + "): " + failure.description().toUtf8();
    } catch (const std::exception& failure) {
        return QByteArray("failed with ") + failure.what();
    } catch (...) {
        return "failed with an exception of an unknown type";
    }
}

// How a call ended, for a test to read without letting an exception out of
// the test function, which QtTest 6.4 takes for the end of the whole
// program: every later row and test unrun. `instead` says what happened when
// the call did not end as the test expects.
template<class Value>
struct Ending {
    std::optional<Value> value;
    QByteArray instead;
};

// The call's value (std::monostate for void) when it succeeds.
template<class T>
auto succeeding(QCoro::Task<T> task, int timeoutMs = 15000)
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    try {
        if constexpr (std::is_void_v<T>) {
            Zozodadi::Testing::runTask(std::move(task), timeoutMs);
            return Ending<Value>{std::monostate(), {}};
        } else {
            return Ending<Value>{Zozodadi::Testing::runTask(std::move(task), timeoutMs), {}};
        }
    } catch (...) {
        return Ending<Value>{std::nullopt, "the call " + described(std::current_exception())};
    }
}

// The call's error when it fails with `Error`.
template<class Error, class T>
Ending<Error> failing(QCoro::Task<T> task, int timeoutMs = 15000)
{
    try {
        Zozodadi::Testing::runTask(std::move(task), timeoutMs);
        return {std::nullopt, "the call succeeded"};
    } catch (const Error& error) {
        return {error, {}};
    } catch (...) {
        return {std::nullopt, "the call " + described(std::current_exception())};
    }
}

// `task` (and optionally its time limit in ms) must succeed; else the test
// fails with what happened.
#define QVERIFY_SUCCEEDS(...)                                                                                    \
    do {                                                                                                         \
        const auto ending_ = ServiceTestSupport::succeeding(__VA_ARGS__);                                        \
        QVERIFY2(ending_.value, ending_.instead.constData());                                                    \
    } while (false)
// Declares `name`, the value `task` succeeds with.
#define QVERIFY_SUCCEEDS_WITH(name, ...)                                                                         \
    const auto name##Ending_ = ServiceTestSupport::succeeding(__VA_ARGS__);                                      \
    QVERIFY2(name##Ending_.value, name##Ending_.instead.constData());                                            \
    const auto& name = *name##Ending_.value
// Declares `name`, the `Error` that `task` fails with.
#define QVERIFY_FAILS_WITH(Error, name, ...)                                                                     \
    const auto name##Ending_ = ServiceTestSupport::failing<Error>(__VA_ARGS__);                                  \
    QVERIFY2(name##Ending_.value, name##Ending_.instead.constData());                                            \
    const Error& name = *name##Ending_.value

// `json` padded with spaces to `size` bytes: the same answer, as long as a
// test needs it.
inline QByteArray padded(const QByteArray& json, qint64 size)
{
    return json.left(json.size() - 1) + QByteArray(size - json.size(), ' ') + json.right(1);
}

// The sources of a notebook as large as users keep, each with a title and
// an address of about 80 characters, as real documents have.
inline QList<Source> manySources(int count)
{
    QList<Source> sources;
    sources.reserve(count);
    const QDateTime created(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        sources.append({QStringLiteral("src_%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("nb_7f3a9c"),
                        SourceKind::pdf,
                        QStringLiteral("Relatório anual de sustentabilidade e governança corporativa, volume ") + n,
                        QStringLiteral("https://repositorio.example.org/documentos/relatorios/2023/sustentabilidade/"
                                       "volume-")
                            + n + QStringLiteral(".pdf"),
                        SourceStatus::ready, std::nullopt, 120 + i % 50,
                        QStringLiteral("job_%1").arg(i, 8, 10, QLatin1Char('0')), created.addSecs(i)});
    }
    return sources;
}

// The most the system lets one connection hold in its buffers, on the
// receiving and the sending side: the third figure of tcp_rmem and
// tcp_wmem. A connection read quickly grows its buffers up to them.
struct ConnectionBuffers {
    qint64 receiving = 0;
    qint64 sending = 0;

    // What may be on its way past the point where the client stops
    // reading: both of the system's buffers full, and as much again in
    // Qt's network thread, which takes all the receiving buffer holds in
    // one read whenever its own is empty (an answer of unknown length is
    // read "as far as the socket has it"), however small the reply's read
    // buffer.
    qint64 onTheWay() const { return 2 * receiving + sending; }
};

inline std::optional<ConnectionBuffers> connectionBuffers()
{
    ConnectionBuffers buffers;
    for (const auto& [name, figure] : {std::pair{"/proc/sys/net/ipv4/tcp_rmem", &buffers.receiving},
                                       std::pair{"/proc/sys/net/ipv4/tcp_wmem", &buffers.sending}}) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> figures = file.readAll().simplified().split(' ');
        bool read = false;
        *figure = figures.value(2).toLongLong(&read);
        if (!read)
            return std::nullopt;
    }
    return buffers;
}

// Waits for the fake service's endless answer to end (`ended` follows its
// endlessAnswerEnded) and checks that what it sent passed `cap` by no more
// than what was on its way when the client hung up (ConnectionBuffers) and
// what the fake holds unsent.
inline void checkSentNearCap(QSignalSpy& ended, qint64 cap)
{
    const std::optional<ConnectionBuffers> buffers = connectionBuffers();
    if (!buffers)
        QFAIL("the system's connection buffers cannot be read from /proc/sys/net/ipv4: they bound what is on "
              "its way when the client hangs up");
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    const qint64 sent = ended.constFirst().constFirst().toLongLong();
    QVERIFY2(sent <= cap + buffers->onTheWay() + 4 * 1024 * 1024, qPrintable(QString::number(sent)));
}

}  // namespace ServiceTestSupport

Q_DECLARE_METATYPE(ServiceTestSupport::ClientCall)
