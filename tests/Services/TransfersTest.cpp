#include "Services/MultipartForm.h"
#include "Services/ServiceClient.h"
#include "Services/TransferError.h"

#include "Services/ServiceTestSupport.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <signal.h>
#include <sys/resource.h>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace ServiceTestSupport;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QString token = QStringLiteral("s3cret-token");
// The cap downloads get in the tests of their bounds.
constexpr qint64 downloadCap = 4 * 1024 * 1024;
const QByteArray pdfBytes("%PDF-1.4\r\n\0\xff--zozodadi\r\nfim", 27);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The boundary the request announced, checked for its form.
QByteArray announcedBoundary(const RecordedRequest& request)
{
    static const QRegularExpression form(
        QStringLiteral("^multipart/form-data; boundary=(zozodadi-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(request.header("Content-Type")));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The system's limit on the size of any file this process writes, lowered
// for as long as this lives: a write past it fails, and the SIGXFSZ it
// raises is counted instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        s_passed = 0;
        struct sigaction counting = {};
        counting.sa_handler = [](int) { s_passed = 1; };
        sigemptyset(&counting.sa_mask);
        m_held = getrlimit(RLIMIT_FSIZE, &m_before) == 0 && sigaction(SIGXFSZ, &counting, &m_action) == 0;
        rlimit lowered = m_before;
        lowered.rlim_cur = rlim_t(bytes);
        m_set = m_held && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (!m_held)
            return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        sigaction(SIGXFSZ, &m_action, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }
    // A write went past the limit.
    bool passed() const { return s_passed != 0; }

private:
    static inline volatile std::sig_atomic_t s_passed = 0;
    rlimit m_before = {};
    struct sigaction m_action = {};
    bool m_held = false;
    bool m_set = false;
};

}  // namespace

class TransfersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt warns when a reply is read after an abort or aborted after it
    // failed: none of that may happen here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    void multipartBodyMatchesFixture()
    {
        const QByteArray boundary = "zozodadi-0F8E2C1A-5B6D-4E7F-8091-A2B3C4D5E6F7";
        QCOMPARE(MultipartForm::body(boundary, QStringLiteral("relatório \"final\".pdf"), "application/octet-stream", pdfBytes),
                 readFile(QStringLiteral(ZOZODADI_TEST_DATA "/service/multipart-source.bin")));

        // An empty file: the blank line, then at once the closing delimiter.
        QVERIFY(MultipartForm::body(boundary, QStringLiteral("a"), "application/zip", {})
                    .endsWith("Content-Type: application/zip\r\n\r\n\r\n--" + boundary + "--\r\n"));
    }

    void announcedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("announced");
        QTest::newRow("spaces and accents stay") << QStringLiteral("Notas de aula é.md") << QStringLiteral("Notas de aula é.md");
        QTest::newRow("double quotes go") << QStringLiteral("\"a\"b\".txt") << QStringLiteral("ab.txt");
        QTest::newRow("line breaks go") << QStringLiteral("a\r\nContent-Type: x.txt") << QStringLiteral("aContent-Type: x.txt");
    }

    void announcedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, announced);
        QCOMPARE(MultipartForm::announcedName(name), announced);
    }

    void uploadSourceSendsTheFileAsAForm()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("relatório \"final\".pdf"));
        writeFile(path, pdfBytes);

        FakeService service;
        service.route("POST", "/api/v1/notebooks/nb-1/sources/file", FakeResponse::json(201, response(QStringLiteral("source"))));
        auto session = std::make_shared<RecordingSession>();
        const ServiceClient client(ServiceConfiguration{service.url(QStringLiteral("/api")), token}, session);

        QVERIFY_SUCCEEDS_WITH(source, client.uploadSource(QStringLiteral("nb-1"), path));
        QCOMPARE(written(source), response(QStringLiteral("source")));

        const RecordedRequest request = service.lastRequest();
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        const QByteArray boundary = announcedBoundary(request);
        QVERIFY(!boundary.isEmpty());
        QCOMPARE(request.body, MultipartForm::body(boundary, QStringLiteral("relatório final.pdf"),
                                                   "application/octet-stream", pdfBytes));
        QCOMPARE(session->requests.first().transferTimeout(), 300 * 1000);

        // A second upload differs only in its boundary.
        QVERIFY_SUCCEEDS(client.uploadSource(QStringLiteral("nb-1"), path));
        const QByteArray second = announcedBoundary(service.lastRequest());
        QVERIFY(second != boundary);
        QCOMPARE(service.lastRequest().body, QByteArray(request.body).replace(boundary, second));
    }

    void importBundleAnnouncesCadernoZip()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Meu caderno.zozodadi.zip"));
        writeFile(path, "PK\x03\x04zip");

        FakeService service;
        service.route("POST", "/v1/bundles", FakeResponse::json(200, response(QStringLiteral("bundleImport"))));
        auto session = std::make_shared<RecordingSession>();
        const ServiceClient client(ServiceConfiguration{service.url(), token}, session);

        QVERIFY_SUCCEEDS_WITH(imported, client.importBundle(path));
        QCOMPARE(written(imported), response(QStringLiteral("bundleImport")));
        const RecordedRequest request = service.lastRequest();
        QCOMPARE(request.body, MultipartForm::body(announcedBoundary(request), QStringLiteral("caderno.zip"),
                                                   "application/zip", "PK\x03\x04zip"));
        QCOMPARE(session->requests.first().transferTimeout(), 300 * 1000);
    }

    // The service echoes the title a package holds, at whatever length:
    // the import succeeds, and the title arrives cut as every title is,
    // whether it came as letters or as escapes six bytes each.
    void importedHugeTitlesAreCut_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QChar>("character");
        QTest::newRow("letters") << QByteArray("a") << QChar(u'a');
        QTest::newRow("escapes") << QByteArray("\\u00e3") << QChar(u'\u00e3');
    }

    void importedHugeTitlesAreCut()
    {
        QFETCH(QByteArray, written);
        QFETCH(QChar, character);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("caderno.zip"));
        writeFile(path, "PK\x03\x04zip");
        const QByteArray answer = "{\"notebook\":{\"id\":\"nb-3\",\"title\":\"" + written.repeated(20'000'000)
            + "\",\"external_processing\":false,\"created_at\":\"2024-05-05T00:00:00Z\","
              "\"updated_at\":\"2024-05-05T00:00:00Z\"},\"created\":true}";
        FakeService service;
        service.route("POST", "/v1/bundles", FakeResponse::json(200, answer));
        const ServiceClient client(ServiceConfiguration{service.url(), token});

        QVERIFY_SUCCEEDS_WITH(imported, client.importBundle(path), 60000);
        QCOMPARE(imported.notebook.id, QStringLiteral("nb-3"));
        QCOMPARE(imported.notebook.title, QString(4095, character) + QChar(u'\u2026'));
        QVERIFY(imported.created);
    }

    void unreadableUploadSendsNothing()
    {
        QTemporaryDir folder;
        FakeService service;
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        const QString missing = folder.filePath(QStringLiteral("missing.pdf"));
        QVERIFY_FAILS_WITH(TransferError, error, client.uploadSource(QStringLiteral("nb-1"), missing));
        QCOMPARE(error.kind(), TransferError::Kind::File);
        QCOMPARE(error.description(), QStringLiteral("Não foi possível ler o arquivo %1.").arg(missing));
        QCOMPARE(service.requestCount(), 0);
    }

    void uploadFailuresAreServiceErrors()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.txt"));
        writeFile(path, "texto");
        FakeService service;
        service.route("POST", "/v1/notebooks/nb-1/sources/file", FakeResponse::json(413, R"({"detail":"arquivo grande demais"})"));
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        QVERIFY_FAILS_WITH(ServiceError, error, client.uploadSource(QStringLiteral("nb-1"), path));
        QCOMPARE(error, ServiceError::rejected(413, QStringLiteral("arquivo grande demais")));
    }

    void downloadAudioCreatesItsFolderAndReplaces()
    {
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("Produções/nb-1/pr-1.m4a"));
        FakeService service;
        service.route("GET", "/api/v1/productions/pr-1/audio",
                      QList<FakeResponse>{FakeResponse::text(200, QByteArray(100000, 'a'), "audio/mp4"),
                                          FakeResponse::text(200, "second", "audio/mp4")});
        auto session = std::make_shared<RecordingSession>();
        const ServiceClient client(ServiceConfiguration{service.url(QStringLiteral("/api")), token}, session);

        QVERIFY_SUCCEEDS(client.downloadAudio(QStringLiteral("pr-1"), destination));
        QCOMPARE(readFile(destination), QByteArray(100000, 'a'));
        QCOMPARE(service.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(session->requests.first().transferTimeout(), 60 * 1000);

        QVERIFY_SUCCEEDS(client.downloadAudio(QStringLiteral("pr-1"), destination));
        QCOMPARE(readFile(destination), QByteArray("second"));
        QCOMPARE(QDir(QFileInfo(destination).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("pr-1.m4a")});
    }

    void exportBundleNeedsItsFolder()
    {
        QTemporaryDir folder;
        FakeService service;
        service.route("GET", "/v1/notebooks/nb-1/bundle", FakeResponse::text(200, "PK zip", "application/zip"));
        auto session = std::make_shared<RecordingSession>();
        const ServiceClient client(ServiceConfiguration{service.url(), token}, session);

        const QString destination = folder.filePath(QStringLiteral("caderno.zip"));
        QVERIFY_SUCCEEDS(client.exportBundle(QStringLiteral("nb-1"), destination));
        QCOMPARE(readFile(destination), QByteArray("PK zip"));
        QCOMPARE(session->requests.first().transferTimeout(), 300 * 1000);

        const QString nowhere = folder.filePath(QStringLiteral("missing/caderno.zip"));
        QVERIFY_FAILS_WITH(TransferError, error, client.exportBundle(QStringLiteral("nb-1"), nowhere));
        QCOMPARE(error.kind(), TransferError::Kind::File);
        QCOMPARE(error.description(), QStringLiteral("Não foi possível gravar o arquivo %1.").arg(nowhere));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
    }

    // A failed download leaves the destination as it was and nothing else
    // behind; transport failures are the HTTP client's own errors.
    void failedDownloadLeavesDestination_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("transport");
        QTest::newRow("404") << FakeResponse::json(404, R"({"detail":"sem áudio"})") << false;
        // Its body is not read, and not waited for.
        QTest::newRow("a 404 that never ends") << FakeResponse::endless(404, QByteArray(64 * 1024, 'x')) << false;
        QTest::newRow("cut halfway") << FakeResponse::cutHalfway(200, QByteArray(50000, 'b')) << true;
        QTest::newRow("closed without answer") << FakeResponse::close() << true;
    }

    void failedDownloadLeavesDestination()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, transport);
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("pr-1.m4a"));
        writeFile(destination, "old audio");
        FakeService service;
        service.route("GET", "/v1/productions/pr-1/audio", answer);
        const ServiceClient client(ServiceConfiguration{service.url(), token});

        if (transport) {
            QVERIFY_FAILS_WITH(TransferError, error, client.downloadAudio(QStringLiteral("pr-1"), destination));
            QCOMPARE(error.kind(), TransferError::Kind::Network);
            QVERIFY(!error.description().isEmpty());
        } else {
            // No body is read: the detail is the status's text.
            QVERIFY_FAILS_WITH(ServiceError, error, client.downloadAudio(QStringLiteral("pr-1"), destination));
            QCOMPARE(error, ServiceError::notFound(QStringLiteral("O serviço não encontrou o que foi pedido.")));
        }
        QCOMPARE(readFile(destination), QByteArray("old audio"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pr-1.m4a")});
    }

    // A download follows a redirect only within the service's origin: the
    // token goes nowhere else, and the destination stays as it was.
    void downloadRedirectsStayWithinTheOrigin()
    {
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("pr-1.m4a"));
        writeFile(destination, "old audio");
        FakeService service;
        FakeService elsewhere;
        elsewhere.setFallback([](const RecordedRequest&) { return FakeResponse::text(200, "stolen", "audio/mp4"); });
        service.route("GET", "/v1/productions/pr-1/audio",
                      FakeResponse::redirect(302, elsewhere.url(QStringLiteral("/steal")).toEncoded()));
        service.route("GET", "/v1/productions/pr-2/audio", FakeResponse::redirect(307, "/files/pr-2.m4a"));
        service.route("GET", "/files/pr-2.m4a", FakeResponse::text(200, "audio", "audio/mp4"));
        const ServiceClient client(ServiceConfiguration{service.url(), token});

        QVERIFY_FAILS_WITH(ServiceError, error, client.downloadAudio(QStringLiteral("pr-1"), destination));
        QCOMPARE(error, ServiceError::rejected(302, QStringLiteral("encontrado em outro endereço")));
        QCOMPARE(elsewhere.requestCount(), 0);
        QCOMPARE(readFile(destination), QByteArray("old audio"));

        QVERIFY_SUCCEEDS(client.downloadAudio(QStringLiteral("pr-2"), destination));
        QCOMPARE(readFile(destination), QByteArray("audio"));
        QCOMPARE(service.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
    }

    // A download is written to disk as it arrives and may not pass its cap
    // (announced, received, or received once decompressed) nor the length it
    // announced: past it the transfer stops at once, the call says why, the
    // destination stays as it was and nothing else is left. Not a byte past
    // the cap reaches the disk, not even in a file thrown away at once: the
    // system's limit on the size of a file is set at the cap. The service's
    // streams below never end by themselves.
    void downloadsStopAtTheirBounds_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QByteArray>("written"); // null: the download fails
        const QByteArray piece(64 * 1024, 'x');
        QTest::newRow("endless audio") << false << FakeResponse::endless(200, piece) << QByteArray();
        QTest::newRow("an endless bundle") << true << FakeResponse::endless(200, piece) << QByteArray();
        QTest::newRow("announced past the cap")
            << false << FakeResponse::endless(200, piece, downloadCap + 1) << QByteArray();
        // Known from the headers alone: the call does not wait for a body.
        FakeResponse announcedThenHeld;
        announcedThenHeld.chunks = {QByteArray()};
        announcedThenHeld.keepOpen = true;
        announcedThenHeld.header("Content-Type", "application/zip")
            .header("Content-Length", QByteArray::number(downloadCap + 1));
        QTest::newRow("announced past the cap, then held") << true << announcedThenHeld << QByteArray();
        // Twice the cap of half-bytes, about half as long on the connection:
        // what counts is what arrives once decompressed.
        QByteArray nibbles(2 * downloadCap, '\0');
        QRandomGenerator random(53);
        for (char& byte : nibbles)
            byte = char(random.bounded(16));
        const QByteArray deflated = qCompress(nibbles, 9).mid(4);
        QTest::newRow("a compressed body past the cap")
            << true << FakeResponse::text(200, deflated, "application/zip").header("Content-Encoding", "deflate")
            << QByteArray();
        // Nothing past its length reaches the file, however much follows.
        QTest::newRow("more than it announced")
            << false << FakeResponse::endless(200, piece, 100000) << QByteArray(100000, 'x');
        QTest::newRow("exactly the cap")
            << true << FakeResponse::text(200, QByteArray(downloadCap, 'z'), "application/zip")
            << QByteArray(downloadCap, 'z');
    }
    void downloadsStopAtTheirBounds()
    {
        QFETCH(bool, bundle);
        QFETCH(FakeResponse, answer);
        QFETCH(QByteArray, written);
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("destino"));
        writeFile(destination, "old");
        FakeService service;
        service.setFallback([&](const RecordedRequest&) { return answer; });
        QSignalSpy ended(&service, &FakeService::endlessAnswerEnded);
        const ServiceClient client = ServiceClient(ServiceConfiguration{service.url(), token})
                                         .withDownloadLimits({downloadCap, std::chrono::seconds(20),
                                                              std::chrono::seconds(20), 1});
        const auto download = [&] {
            return bundle ? client.exportBundle(QStringLiteral("nb-1"), destination)
                          : client.downloadAudio(QStringLiteral("pr-1"), destination);
        };
        if (!written.isNull()) {
            {
                FileSizeLimit limit(downloadCap);
                QVERIFY2(limit.isSet(), "the system's limit on the size of a file cannot be set");
                QVERIFY_SUCCEEDS(download());
                QVERIFY2(!limit.passed(), "a byte past the cap was written");
            }
            QCOMPARE(readFile(destination), written);
        } else {
            FileSizeLimit limit(downloadCap);
            QVERIFY2(limit.isSet(), "the system's limit on the size of a file cannot be set");
            QVERIFY_FAILS_WITH(TransferError, error, download());
            QVERIFY2(!limit.passed(), "a byte past the cap was written");
            QCOMPARE(error.kind(), TransferError::Kind::TooLarge);
            QCOMPARE(error.description(), QStringLiteral("O arquivo do serviço passa de 4 MiB."));
            QCOMPARE(readFile(destination), QByteArray("old"));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("destino")});
        QCOMPARE(service.requestCount(), 1);
        if (answer.mode != FakeResponse::Mode::Endless)
            return;
        // The client hung up: what went out past the cap is what was on its
        // way.
        checkSentNearCap(ended, downloadCap);
    }

    // A download has no total time limit, but it keeps a pace: a trickle,
    // whose bytes keep its silence limit from running out, ends once it falls
    // behind its pace by more than a silence's worth, with the text that says
    // so; a steady one goes on, window after window, however long it takes,
    // and arrives whole; and so does one that sends fast and then falls
    // silent for less than its silence limit, twice: silence is the silence
    // limit's to judge.
    void downloadsKeepTheirPace_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QByteArray>("written"); // null: the download ends as a trickle
        FakeResponse trickle = FakeResponse::text(200, {}, "audio/mp4");
        trickle.chunks = QList<QByteArray>(300, QByteArray(1, 't'));
        trickle.chunkDelayMs = 20;
        QTest::newRow("a byte at a time") << trickle << QByteArray();
        FakeResponse steady = FakeResponse::text(200, {}, "audio/mp4");
        steady.chunks = QList<QByteArray>(70, QByteArray(8 * 1024, 's'));
        steady.chunkDelayMs = 50;
        QTest::newRow("steady, for several windows") << steady << QByteArray(70 * 8 * 1024, 's');
        FakeResponse pausing = FakeResponse::text(200, {}, "audio/mp4");
        pausing.chunks = QList<QByteArray>(2, QByteArray(1024 * 1024, 'f'));
        pausing.chunkDelayMs = 1500;
        QTest::newRow("fast, then silent for half its silence limit")
            << pausing << QByteArray(2 * 1024 * 1024, 'f');
    }
    void downloadsKeepTheirPace()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QByteArray, written);
        QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("pr-1.m4a"));
        FakeService service;
        service.route("GET", "/v1/productions/pr-1/audio", answer);
        QSignalSpy hungUp(&service, &FakeService::clientHungUp);
        // Windows of half a second, each to bring a kilobyte, and three
        // seconds of silence allowed. The trickle brings 50 bytes a second
        // for six seconds, three seconds' worth behind after about three; the
        // steady answer 160 KB a second for three and a half; the fast one a
        // megabyte at once, then nothing for a second and a half, twice, each
        // silence three windows long.
        const ServiceClient client = ServiceClient(ServiceConfiguration{service.url(), token})
                                         .withDownloadLimits({AnswerLimits::audio, std::chrono::seconds(3),
                                                              std::chrono::milliseconds(500), 1024});
        if (!written.isNull()) {
            QVERIFY_SUCCEEDS(client.downloadAudio(QStringLiteral("pr-1"), destination), 20000);
            QCOMPARE(readFile(destination), written);
            QCOMPARE(hungUp.count(), 0);
            return;
        }
        QVERIFY_FAILS_WITH(TransferError, error, client.downloadAudio(QStringLiteral("pr-1"), destination));
        QCOMPARE(error.kind(), TransferError::Kind::Network);
        QCOMPARE(error.description(),
                 QStringLiteral("O serviço enviou a resposta devagar demais, e a transferência foi interrompida."));
        QVERIFY(!QFileInfo::exists(destination));
        QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // The transfer stopped; the trickle would have run six seconds.
        QTRY_COMPARE_WITH_TIMEOUT(hungUp.count(), 1, 4000);
    }

    void flowDiagram()
    {
        FakeService service;
        service.route("GET", "/api/v1/productions/pr-1/flow.svg", FakeResponse::text(200, "<svg/>", "image/svg+xml"));
        service.route("GET", "/api/v1/productions/pr-1/path.svg", FakeResponse::empty(200));
        service.route("GET", "/api/v1/productions/pr-2/flow.svg", FakeResponse::json(404, R"({"detail":"sem diagrama"})"));
        auto session = std::make_shared<RecordingSession>();
        const ServiceClient client(ServiceConfiguration{service.url(QStringLiteral("/api")), token}, session);

        QVERIFY_SUCCEEDS_WITH(diagram, client.flowSVG(QStringLiteral("pr-1")));
        QCOMPARE(diagram, QByteArray("<svg/>"));
        QCOMPARE(service.lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(session->requests.first().transferTimeout(), 60 * 1000);
        QVERIFY_SUCCEEDS_WITH(empty, client.flowSVG(QStringLiteral("pr-1"), QStringLiteral("path.svg")));
        QCOMPARE(empty, QByteArray());
        // The diagram reads the body, so the service's detail reaches the user.
        QVERIFY_FAILS_WITH(ServiceError, refused, client.flowSVG(QStringLiteral("pr-2")));
        QCOMPARE(refused, ServiceError::notFound(QStringLiteral("sem diagrama")));
        QVERIFY_FAILS_WITH(ServiceError, unsafe, client.flowSVG(QStringLiteral("pr-1"), QStringLiteral("..")));
        QCOMPARE(unsafe, ServiceError::invalidResponse());

        QUrl closed;
        {
            FakeService gone;
            closed = gone.url();
        }
        QVERIFY_FAILS_WITH(TransferError, unreachable,
                           ServiceClient(ServiceConfiguration{closed, token}).flowSVG(QStringLiteral("pr-1")));
        QCOMPARE(unreachable.kind(), TransferError::Kind::Network);
    }

    // A diagram is read only up to the cap: past it, announced or streamed,
    // the exchange is dropped at once, also while the service keeps sending
    // (the streams below never end by themselves). A refusal's body is held
    // to the cap of every refusal: past it, the refusal fails with its
    // status's text. A body of exactly the cap is read whole.
    void flowDiagramStopsAtTheCap_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("failure"); // empty: read whole
        const qsizetype cap = ServiceClient::maxDiagramBytes;
        const QByteArray megabyte(1024 * 1024, 'x');
        const QString tooLarge = QStringLiteral("O arquivo do serviço passa de 4 MiB.");
        const QString refused = QStringLiteral("O serviço falhou ao atender o pedido (500): erro interno do serviço");
        QTest::newRow("announced past the cap")
            << FakeResponse::text(200, QByteArray(cap + 1, 'x'), "image/svg+xml") << tooLarge;
        FakeResponse endless;
        endless.chunks = QList<QByteArray>(12, megabyte);
        endless.chunkDelayMs = 50;
        endless.keepOpen = true;
        endless.header("Content-Type", "image/svg+xml");
        QTest::newRow("streamed past the cap, never ending") << endless << tooLarge;
        QTest::newRow("a refusal past its cap") << FakeResponse::text(500, QByteArray(cap + 1, 'x')) << refused;
        QTest::newRow("a refusal that never ends") << FakeResponse::endless(500, megabyte) << refused;
        FakeResponse whole;
        whole.chunks = QList<QByteArray>(4, megabyte);
        QTest::newRow("exactly the cap, streamed") << whole << QString();
        QTest::newRow("exactly the cap, announced")
            << FakeResponse::text(200, QByteArray(cap, 'x'), "image/svg+xml") << QString();
    }
    void flowDiagramStopsAtTheCap()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, failure);
        FakeService service;
        service.route("GET", "/v1/productions/pr-1/flow.svg", response);
        const ServiceClient client(ServiceConfiguration{service.url(), token});
        if (failure.isEmpty()) {
            QVERIFY_SUCCEEDS_WITH(diagram, client.flowSVG(QStringLiteral("pr-1")), 5000);
            QCOMPARE(diagram.size(), ServiceClient::maxDiagramBytes);
            return;
        }
        try {
            runTask(client.flowSVG(QStringLiteral("pr-1")), 5000);
            QFAIL("a diagram past the cap was read");
        } catch (const TransferError& error) {
            QCOMPARE(error.kind(), TransferError::Kind::TooLarge);
            QCOMPARE(error.description(), failure);
        } catch (const ServiceError& error) {
            QCOMPARE(error.description(), failure);
        } catch (const TaskTimeout&) {
            QFAIL("the call waited for the end of a body past the cap");
        } catch (...) {
            QFAIL(("the call " + described(std::current_exception())).constData());
        }
    }
};

QTEST_GUILESS_MAIN(TransfersTest)
#include "TransfersTest.moc"
