#include "App/ReviewSnapshots.h"
#include "Models/Audio/MediaModule/AudioDecoder.h"
#include "Models/Contracts/ContractCoding.h"
#include "Models/PackageTesting.h"
#include "Models/ReporterReview.h"
#include "Services/LocalArchive.h"
#include "Testing/FakeService.h"
#include "Testing/Figures.h"
#include "Testing/TestMedia.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Shared/ReviewGrab.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace PackageTesting;

namespace {

const QString program = QStringLiteral(ZOZODADI_APP_DIR "/bin/zozodadi");
const QString storeToken = QStringLiteral(ZOZODADI_BUILD_DIR "/tests/App/StoreToken");

struct Snapshot {
    const char* file;
    QSize size;
};
// The review's pictures, one pixel per unit.
const QList<Snapshot> expectedSnapshots {
    { "roteiro-0.png", { 1296, 864 } },
    { "roteiro-1.png", { 1120, 747 } },
    { "tocando.png", { 1296, 864 } },
    { "sources.png", { 1296, 864 } },
    { "productions.png", { 1296, 864 } },
    { "nova-producao.png", { 540, 750 } },
    { "estados-controles.png", { 640, 140 } },
    { "knob-luz-fixa.png", { 684, 189 } },
};

const QStringList archiveFiles { u"notebooks.json"_qs, u"Cadernos/reporter-review-producoes.json"_qs,
    u"Produções/reporter-review-audio.json"_qs, u"Produções/reporter-review-audio.m4a"_qs };

template <class T> FakeResponse answer(const T& value)
{
    return FakeResponse::json(200, ContractCoding::encoder().encode(value));
}

// A notebook with a source and its passages, a conversation whose answer
// cites one, a production, two voices, and a mission that starts and stays
// under way, its feed held open.
void routeAWholeNotebook(FakeService& service)
{
    const QDateTime may1(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    const Notebook notebook { .id = u"nb-1"_qs,
        .title = u"Leituras"_qs,
        .externalProcessing = true,
        .createdAt = may1,
        .updatedAt = may1 };
    const auto voice = [&](const QString& id, const QString& name) {
        return Voice { .id = id,
            .name = name,
            .about = u"sobre"_qs,
            .delivery = u"calma"_qs,
            .provider = u"elevenlabs"_qs,
            .voiceId = u"el-"_qs + id,
            .createdAt = may1 };
    };
    const Source source { .id = u"s-1"_qs,
        .notebookId = notebook.id,
        .kind = SourceKind::pdf,
        .title = u"Relatório do rio"_qs,
        .origin = u"relatorio.pdf"_qs,
        .status = SourceStatus::ready,
        .passageCount = 2,
        .createdAt = may1 };
    const Passage first { .id = u"pa-1"_qs, .sourceId = source.id, .ordinal = 1, .text = u"O rio subiu."_qs };
    const Passage second { .id = u"pa-2"_qs, .sourceId = source.id, .ordinal = 2, .text = u"A ponte fechou."_qs };
    const Conversation conversation { .id = u"c-1"_qs,
        .notebookId = notebook.id,
        .title = u"O rio"_qs,
        .messageCount = 2,
        .createdAt = may1,
        .updatedAt = may1 };
    const QList<Message> messages {
        { .id = u"m-1"_qs, .conversationId = conversation.id, .text = u"O que houve?"_qs, .createdAt = may1 },
        { .id = u"m-2"_qs,
            .conversationId = conversation.id,
            .role = MessageRole::assistant,
            .text = u"O rio subiu [1]."_qs,
            .citations = { { .n = 1, .passageId = first.id } },
            .createdAt = may1 },
    };
    const Production production { .id = u"p-1"_qs,
        .notebookId = notebook.id,
        .missionId = u"job-0"_qs,
        .format = u"podcast"_qs,
        .variant = u"conversa"_qs,
        .title = u"O rio em pauta"_qs,
        .duration = 60,
        .createdAt = may1 };
    const ProductionDetail detail = ProductionDetail::of(production);
    const Job job { .id = u"job-1"_qs,
        .notebookId = notebook.id,
        .kind = JobKind::mission,
        .status = JobStatus::running,
        .createdAt = may1,
        .updatedAt = may1 };
    const JobEvent started { .seq = 1, .jobId = job.id, .at = may1, .type = JobEventType::started, .summary = u"Começou"_qs };

    service.route("GET", "/v1/access",
        answer(ServiceInfo { .status = u"ok"_qs, .service = u"zozodadi"_qs, .version = u"1.0"_qs, .schemaVersion = 1 }));
    service.route("GET", "/v1/notebooks", answer(QList { notebook }));
    service.route("GET", "/v1/models",
        answer(QList { RoleModel {
            .role = u"roteirista"_qs, .label = u"Roteiro"_qs, .provider = u"openai"_qs, .model = u"m"_qs, .available = true } }));
    service.route("GET", "/v1/voices", answer(QList { voice(u"v-1"_qs, u"Ana"_qs), voice(u"v-2"_qs, u"Bruno"_qs) }));
    service.route("GET", "/v1/settings/providers",
        answer(QList { ProviderStatus { .provider = u"elevenlabs"_qs, .configured = true, .source = u"app"_qs } }));
    service.route("GET", "/v1/elevenlabs/voices", answer(QList<AccountVoice> {}));
    service.route("GET", "/v1/notebooks/nb-1/sources", answer(QList { source }));
    service.route("GET", "/v1/sources/s-1/passages", answer(QList { first, second }));
    service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList { conversation }));
    service.route("GET", "/v1/conversations/c-1/messages", answer(messages));
    service.route("GET", "/v1/passages/pa-1",
        answer(PassageView { .id = first.id,
            .sourceId = source.id,
            .ordinal = first.ordinal,
            .text = first.text,
            .sourceTitle = source.title,
            .sourceKind = source.kind }));
    service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList { production }));
    service.route("GET", "/v1/productions/p-1", answer(detail));
    service.route("POST", "/v1/notebooks/nb-1/missions", answer(job));
    service.route("GET", "/v1/jobs/job-1", answer(job));
    // The first event, then the feed stays open and silent.
    FakeResponse feed = FakeResponse::eventStream({ "id: 1\ndata: " + ContractCoding::encoder().encode(started) + "\n\n" });
    feed.keepOpen = true;
    service.route("GET", "/v1/jobs/job-1/events", feed);
}

// A user of its own: a private home and runtime folder, the working
// directory `work`, no display; audio goes to the test run's null sink.
struct User {
    QTemporaryDir root;
    QString home = root.filePath(u"home"_qs);
    QString runtime = root.filePath(u"run"_qs);
    QString work = root.filePath(u"trabalho"_qs);
    // Where the audio server is looked for; empty: the test run's.
    QString pulseServer;

    User()
    {
        QDir().mkpath(home);
        QDir().mkpath(work);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Without a display unless the run is interactive (the preview), which
    // gets the offscreen one.
    QProcessEnvironment environment(bool display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString runtimeOfRun = environment.value(u"XDG_RUNTIME_DIR"_qs);
        if (!pulseServer.isEmpty())
            environment.insert(u"PULSE_SERVER"_qs, pulseServer);
        else if (!runtimeOfRun.isEmpty() && !environment.contains(u"PULSE_SERVER"_qs))
            environment.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + runtimeOfRun + u"/pulse/native"_qs);
        environment.insert(u"HOME"_qs, home);
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        for (const char* name :
            { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(QString::fromLatin1(name));
        if (display)
            environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        return environment;
    }

    // The program with `environment`, in the working folder.
    void launch(QProcess& process, const QProcessEnvironment& environment) const
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work);
        process.start(program, {});
    }

    void start(QProcess& process, const QStringList& arguments) const
    {
        // The modes without a window are run where no display exists.
        const bool windowless = arguments.contains(u"--render-icons"_qs) || arguments.contains(u"--review-reporter"_qs);
        process.setProcessEnvironment(environment(!windowless));
        process.setWorkingDirectory(work);
        process.start(program, arguments);
    }

    struct Run {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList& arguments, int timeoutMs = 60000) const
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError() };
    }

    QString path(const QString& relative) const { return QDir(work).filePath(relative); }
};

// Why a run with a keyring of its own cannot be made here; null when it can.
const char* keyringMissing()
{
    return QStandardPaths::findExecutable(u"dbus-run-session"_qs).isEmpty()
            || QStandardPaths::findExecutable(u"gnome-keyring-daemon"_qs).isEmpty()
        ? "needs dbus-run-session and gnome-keyring-daemon (scripts/install-deps.sh installs them)"
        : nullptr;
}

// Starts the program driven from inside (ProgramDriver) with `arguments`
// as `user`, in a D-Bus session of its own whose keyring holds the access
// code "codigo". With `readKeyring`, the code the keyring holds once the
// program has ended follows on standard output. The run ends with the
// program's status.
void startDriven(QProcess& application, const User& user, const QProcessEnvironment& environment,
    const QStringList& arguments = {}, bool readKeyring = false,
    const QString& driver = QStringLiteral(ZOZODADI_BUILD_DIR "/tests/App/ProgramDriver"))
{
    application.setProcessEnvironment(environment);
    application.setWorkingDirectory(user.work);
    const QString script
        = u"printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
          "store=$1; driver=$2; shift 2; \"$store\" codigo || exit 9; \"$driver\" \"$@\"; status=$?; "_qs
        + (readKeyring ? u"\"$store\" --read || exit 8; "_qs : QString()) + u"exit $status"_qs;
    application.start(
        u"dbus-run-session"_qs, QStringList { u"--"_qs, u"sh"_qs, u"-c"_qs, script, u"sh"_qs, storeToken, driver } + arguments);
}

// The owner's, the group's and the others' bits (the user's repeat the
// owner's).
constexpr QFileDevice::Permissions permissionBits = QFileDevice::Permissions::fromInt(0x7077);

// Every folder under `root` is the user's alone, and every file too.
void checkPrivate(const QString& root)
{
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFileInfo(root).permissions() & permissionBits, owner | QFileDevice::ExeOwner);
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const auto expected = entry.isDir() ? owner | QFileDevice::ExeOwner : owner;
        QVERIFY2((entry.permissions() & permissionBits) == expected, qPrintable(entry.filePath()));
    }
}

// The peak of the decoded samples in [from, to) seconds, per window of
// `window` seconds.
QList<double> peaks(const QList<float>& samples, int rate, double from, double to, double window)
{
    QList<double> result;
    for (double start = from; start + window <= to + 1e-9; start += window) {
        double peak = 0;
        for (auto i = qint64(start * rate); i < qint64((start + window) * rate) && i < samples.size(); ++i)
            peak = std::max(peak, double(std::abs(samples[i])));
        result.append(peak);
    }
    return result;
}

// The program driven from inside (ProgramDriver) by one of its drives, over
// `service`, started as `user` starts it with the access code in a keyring
// of their own; what it says on its error output is gathered as it comes.
struct Drive {
    Drive(FakeService& fake, const User& driving, const QString& drive,
        const QString& drivingProgram = QStringLiteral(ZOZODADI_BUILD_DIR "/tests/App/ProgramDriver"))
        : service(fake)
        , user(driving)
        , driver(drivingProgram)
    {
        writeFile(user.home + u"/.config/studio.daziziv/zozodadi.conf"_qs,
            "[General]\nserviceURL=" + service.url().toString().toUtf8() + "\n");
        QProcessEnvironment environment = user.environment(true);
        environment.insert(u"ZOZODADI_DRIVE"_qs, drive);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(user.work);
    }
    ~Drive()
    {
        process.kill();
        process.waitForFinished();
    }

    bool start()
    {
        if (const char* missing = keyringMissing()) {
            said = missing;
            qWarning("%s", missing);
            return false;
        }
        startDriven(process, user, process.processEnvironment(), {}, false, driver);
        return process.waitForStarted();
    }

    // Waits, turning the event loop (the fake service answers on this
    // thread), until the program has said `line`.
    bool waitFor(const QByteArray& line, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                said += process.readAllStandardError();
                return said.contains(line) || process.state() == QProcess::NotRunning;
            },
            timeoutMs)
            && said.contains(line);
    }

    bool waitForEnd(int timeoutMs)
    {
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
        said += process.readAllStandardError();
        return ended;
    }

    QString report(int run) const
    {
        QByteArray text = said + "asked of the service:";
        for (const RecordedRequest& request : service.requests())
            text += ' ' + request.method + ' ' + request.target;
        return u"run %1 ended with %2 %3:\n%4"_qs.arg(run)
            .arg(process.exitStatus() == QProcess::NormalExit ? u"status"_qs : u"a crash"_qs)
            .arg(process.exitCode())
            .arg(QString::fromUtf8(text));
    }

    // Ended by its quit, with status 0, and without the exit-time handlers.
    void checkEnd(int run) const
    {
        QVERIFY2(process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0,
            qPrintable(report(run)));
        QVERIFY2(said.contains("driver: quitting"), said.constData());
        QVERIFY2(!said.contains("pure virtual"), said.constData());
        QVERIFY2(!said.contains("driver: exit-time handlers ran"), said.constData());
    }

    FakeService& service;
    const User& user;
    const QString driver;
    QProcess process;
    QByteArray said;
};

// A sound server of the user's own: a null sink in the user's runtime
// folder, its cookie in their home, off the session bus.
struct SoundServer {
    explicit SoundServer(const User& user)
        : m_socket(user.runtime + u"/pulse/native"_qs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_qs);
        environment.remove(u"PULSE_SERVER"_qs);
        environment.insert(u"HOME"_qs, user.home);
        environment.insert(u"XDG_RUNTIME_DIR"_qs, user.runtime);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~SoundServer() { kill(); }

    bool start()
    {
        // What a killed server left behind would pass for the new one.
        QFile::remove(m_socket);
        m_server.start(u"pulseaudio"_qs,
            { u"-n"_qs, u"--daemonize=no"_qs, u"--exit-idle-time=-1"_qs, u"--system=false"_qs,
                u"--load=module-null-sink sink_name=null"_qs,
                u"--load=module-native-protocol-unix socket="_qs + m_socket });
        return m_server.waitForStarted() && QTest::qWaitFor([&] { return QFileInfo::exists(m_socket); }, 30000);
    }
    // Gone at once, as a desktop's restart of its audio ends it.
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    const QString& socket() const { return m_socket; }

private:
    QString m_socket;
    QProcess m_server;
};

} // namespace

// The application program itself, run offscreen in a home of its own: its
// command-line modes, and a normal start against the fake service.
class AppProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconsAreRendered()
    {
        User user;
        const User::Run run = user.run({ u"--render-icons"_qs, u"icones"_qs });
        QCOMPARE(run.status, 0);
        QCOMPARE(QDir(user.path(u"icones"_qs)).entryList(QDir::Files, QDir::Name),
            (QStringList { u"Caderno.icns"_qs, u"Zozodadi.icns"_qs }));
        for (const QString& name : { u"Caderno.icns"_qs, u"Zozodadi.icns"_qs }) {
            QFile file(user.path(u"icones/"_qs + name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(4), QByteArray("icns"));
        }
    }

    // Together with a review flag only the icons are made.
    void iconsComeBeforeTheReview()
    {
        User user;
        const User::Run run = user.run({ u"--review-reporter"_qs, u"revisao"_qs, u"--render-icons"_qs, u"icones"_qs });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(QFile::exists(user.path(u"icones/Zozodadi.icns"_qs)));
        QVERIFY(!QFile::exists(user.path(u"revisao"_qs)));
    }

    // A folder that cannot be made: a file stands where its parent should be.
    // The line says why, in Portuguese ("%1" stands for the working folder).
    void failuresOfTheModesBeforeAnyWindow_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("reason");
        const QString sampleFolder = u"Não foi possível criar a pasta %1/arquivo: já existe um item com esse nome"_qs;
        QTest::newRow("icons") << u"--render-icons"_qs << QByteArray("Falha ao gerar ícones: ")
                               << u"Não foi possível criar a pasta %1/arquivo/pasta."_qs;
        QTest::newRow("review") << u"--review-reporter"_qs << QByteArray("Falha na revisão Rovudoru: ")
                                << sampleFolder;
        QTest::newRow("preview") << u"--preview-reporter"_qs << QByteArray("Falha na prévia Rovudoru: ")
                                 << sampleFolder;
    }
    void failuresOfTheModesBeforeAnyWindow()
    {
        QFETCH(QString, flag);
        QFETCH(QByteArray, message);
        QFETCH(QString, reason);
        User user;
        QFile blocker(user.path(u"arquivo"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const User::Run run = user.run({ flag, u"arquivo/pasta"_qs });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        const QList<QByteArray> lines = run.err.split('\n');
        const auto line
            = std::find_if(lines.cbegin(), lines.cend(), [&](const QByteArray& l) { return l.startsWith(message); });
        QVERIFY2(line != lines.cend(), run.err.constData());
        QCOMPARE(QString::fromUtf8(*line), QString::fromUtf8(message) + reason.arg(user.work));
        QVERIFY(run.err.contains(*line + '\n'));
    }

    // The review: one line on standard output, the sample archive, the eight
    // pictures and the tone; a second run replaces every file.
    void review()
    {
        User user;
        const QString folder = user.path(u"revisao"_qs);
        User::Run run = user.run({ u"--review-reporter"_qs, u"revisao"_qs });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, (u"Revisão Rovudoru: "_qs + folder + u'\n').toUtf8());
        // The encoder's and decoders' notes ("[aac @ 0x…] Qavg: …") stay
        // out of the user's terminal, as do the media plugin's note on its
        // codecs and a painter's complaint about a key laid out empty.
        for (const char* noise : { " @ 0x", ">>>> listing codecs", "QPainter::begin", "Cannot render" })
            QVERIFY2(!run.err.contains(noise), run.err.constData());
        checkReview(folder);

        // Spoil every file; the second run writes each anew.
        for (const Snapshot& snapshot : expectedSnapshots)
            spoil(QDir(folder).filePath(QString::fromLatin1(snapshot.file)));
        for (const QString& file : archiveFiles)
            spoil(folder + u"/dados/"_qs + file);
        run = user.run({ u"--review-reporter"_qs, u"revisao"_qs });
        QCOMPARE(run.status, 0);
        checkReview(folder);
    }

    // A picture that cannot be written stops the run there: the line says
    // why, the status is 1, and what came before stays.
    void aSnapshotThatFails()
    {
        User user;
        QVERIFY(QDir().mkpath(user.path(u"revisao/sources.png"_qs)));
        const User::Run run = user.run({ u"--review-reporter"_qs, u"revisao"_qs });
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.startsWith("Falha na revisão: "), run.out.constData());
        QVERIFY(run.out.endsWith('\n') && run.out.count('\n') == 1);
        for (const char* written : { "roteiro-0.png", "roteiro-1.png", "tocando.png" })
            QVERIFY(QFile::exists(user.path(u"revisao/"_qs + QLatin1String(written))));
        for (const char* never : { "productions.png", "nova-producao.png", "knob-luz-fixa.png" })
            QVERIFY(!QFile::exists(user.path(u"revisao/"_qs + QLatin1String(never))));
    }

    // A picture that cannot be written names the reason in Portuguese.
    void aSnapshotThatFailsSaysWhy()
    {
        User user;
        QVERIFY(QDir().mkpath(user.path(u"revisao/roteiro-0.png"_qs)));
        const User::Run run = user.run({ u"--review-reporter"_qs, u"revisao"_qs });
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.out),
            u"Falha na revisão: Não foi possível gravar %1: já existe uma pasta com esse nome\n"_qs.arg(
                user.path(u"revisao/roteiro-0.png"_qs)));
    }

    // Without an audio output the deck cannot play: the review fails with
    // the player's reason instead of taking pictures of the failure.
    void aReviewWithoutAudioOutputFails()
    {
        User user;
        user.pulseServer = u"unix:"_qs + user.runtime + u"/sem-som/native"_qs;
        const User::Run run = user.run({ u"--review-reporter"_qs, u"revisao"_qs });
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.out), u"Falha na revisão: Não foi possível iniciar a reprodução.\n"_qs);
        QVERIFY(!QFile::exists(user.path(u"revisao/tocando.png"_qs)));
    }

    // The preview writes the archive, takes no picture and keeps running.
    void previewKeepsRunning()
    {
        User user;
        QProcess process;
        user.start(process, { u"--preview-reporter"_qs, u"previa"_qs });
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(user.path(u"previa/dados/Produções/reporter-review-audio.m4a"_qs)), 20000);
        QVERIFY(!process.waitForFinished(3000));
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(QDir(user.path(u"previa"_qs)).entryList({ u"*.png"_qs }, QDir::Files), QStringList());
        process.kill();
        process.waitForFinished();
    }

    // The preview keeps its settings in its folder and its code in memory:
    // an address and a code saved with "Salvar e conectar" in its settings
    // window leave the user's settings and keyring as they were, ask the
    // service nothing, and are the preview's own. The program is driven from
    // inside (ProgramDriver) with a keyring of the user's own.
    void thePreviewLeavesTheUsersSettingsAlone()
    {
        if (const char* missing = keyringMissing())
            QFAIL(missing);
        FakeService service;
        User user;
        const QString config = user.home + u"/.config/studio.daziziv/zozodadi.conf"_qs;
        const QByteArray usersOwn = "[General]\nserviceURL=https://servico.exemplo/zozodadi-api\n";
        writeFile(config, usersOwn);
        QProcessEnvironment environment = user.environment(true);
        environment.insert(u"ZOZODADI_DRIVE_ADDRESS"_qs, service.url().toString());
        environment.insert(u"ZOZODADI_DRIVE_CODE"_qs, u"codigo-da-previa"_qs);
        QProcess application;
        startDriven(application, user, environment, { u"--preview-reporter"_qs, u"previa"_qs }, true);
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&] {
            application.kill();
            application.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(application.state() == QProcess::NotRunning, 240000);
        const QByteArray said = application.readAllStandardError();
        QVERIFY2(application.exitStatus() == QProcess::NormalExit && application.exitCode() == 0, said.constData());
        QVERIFY2(said.contains("driver: quitting"), said.constData());

        QCOMPARE(application.readAllStandardOutput(), QByteArray("codigo\n"));
        QFile users(config);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), usersOwn);
        QCOMPARE(service.requestCount(), 0);
        const QSettings previews(user.path(u"previa/ajustes/studio.daziziv/zozodadi.conf"_qs), QSettings::IniFormat);
        QCOMPARE(previews.value(u"serviceURL"_qs).toString(), service.url().toString());
    }

    // A normal start with a notebook package, against the fake service
    // whose address is in the user's settings and whose code is in a keyring
    // of the user's own. The package is imported only once the stalled
    // access check has answered; a second start hands its package to the
    // first and ends at once. Nothing having played, the start has loaded no
    // FFmpeg library.
    void aNormalStartOpensItsPackagesAfterTheCheck()
    {
        if (const char* missing = keyringMissing())
            QFAIL(missing);
        User user;
        FakeService service;
        service.route("GET", "/v1/access",
            FakeResponse::held(answer(ServiceInfo {
                .status = u"ok"_qs, .service = u"zozodadi"_qs, .version = u"1.0"_qs, .schemaVersion = 1 })));
        service.route("GET", "/v1/notebooks", answer(QList<Notebook> {}));
        service.route("GET", "/v1/models", answer(QList<RoleModel> {}));
        service.route("GET", "/v1/voices", answer(QList<Voice> {}));
        service.route("GET", "/v1/settings/providers", answer(QList<ProviderStatus> {}));
        QStringList imported;
        service.route("POST", "/v1/bundles", [&](const RecordedRequest& request) {
            imported << QString::fromUtf8(zipEntries(uploadedFile(request.body)).value(u"manifesto.json"_qs));
            const Notebook notebook { .id = u"nb-"_qs + QString::number(imported.size()),
                .title = imported.last(),
                .externalProcessing = false,
                .createdAt = QDateTime::currentDateTimeUtc(),
                .updatedAt = QDateTime::currentDateTimeUtc() };
            return answer(BundleImport { notebook, true });
        });
        writeFile(user.home + u"/.config/studio.daziziv/zozodadi.conf"_qs,
            "[General]\nserviceURL=" + service.url().toString().toUtf8() + "\n");
        const QString first = makePackage(user, u"primeiro"_qs);
        const QString second = makePackage(user, u"segundo"_qs);

        QProcess application;
        application.setProcessEnvironment(user.environment(true));
        application.setWorkingDirectory(user.work);
        const QString pidFile = user.root.filePath(u"pid"_qs);
        // The keyring of the user's own session holds the code; then the
        // program takes the place of the shell.
        const QString script = u"printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
                               "\"$1\" codigo || exit 9; echo $$ > \"$2\"; exec \"$3\" \"$4\""_qs;
        application.start(u"dbus-run-session"_qs,
            { u"--"_qs, u"sh"_qs, u"-c"_qs, script, u"sh"_qs, storeToken, pidFile, program, u"primeiro.zozodadi"_qs });
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&] {
            QFile pid(pidFile);
            if (pid.open(QIODevice::ReadOnly))
                QProcess::execute(u"kill"_qs, { QString::fromLatin1(pid.readAll().trimmed()) });
            application.waitForFinished(10000);
        });

        QTRY_COMPARE_WITH_TIMEOUT(service.heldCount(), 1, 30000);
        QCOMPARE(service.lastRequest().header("authorization"), QByteArray("Bearer codigo"));
        // Several polls long: nothing is imported while the check runs.
        QTest::qWait(1000);
        QVERIFY(imported.isEmpty());
        service.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(imported, QStringList { u"primeiro"_qs }, 10000);
        // Nothing has played: the FFmpeg libraries, loaded on first use, are
        // not in the process.
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        QFile maps(u"/proc/"_qs + QString::fromLatin1(pid.readAll().trimmed()) + u"/maps"_qs);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Widgets"));
        for (const char* library : { "libavcodec", "libavformat", "libswresample", "libavutil" })
            QVERIFY2(!mapped.contains(library), library);

        const User::Run handed = user.run({ u"segundo.zozodadi"_qs, u"outro.txt"_qs }, 20000);
        QCOMPARE(handed.status, 0);
        QTRY_COMPARE_WITH_TIMEOUT(imported, (QStringList { u"primeiro"_qs, u"segundo"_qs }), 10000);
        QCOMPARE(application.state(), QProcess::Running);
        Q_UNUSED(first);
        Q_UNUSED(second);
    }

    // Every list and window shown, then Ctrl+Q: the program quits with
    // status 0, whatever order its windows go in (that order changes from
    // run to run), with the mission's feed still open, and without the
    // exit-time handlers of the libraries it loaded. The program is driven
    // from inside (ProgramDriver), started as a user starts it with the
    // access code in its keyring.
    void quitsCleanlyAfterEveryWindow()
    {
        if (const char* missing = keyringMissing())
            QFAIL(missing);
        FakeService service;
        routeAWholeNotebook(service);
        // Several runs: a fault of the order in which windows go shows in
        // some orders only.
        for (int run = 1; run <= 3; ++run) {
            User user;
            Drive drive(service, user, u"windows"_qs);
            QVERIFY2(drive.start(), drive.said.constData());
            QVERIFY2(drive.waitForEnd(240000), qPrintable(drive.report(run)));
            drive.checkEnd(run);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!drive.said.contains("without a parent"), drive.said.constData());
        }
    }

    // The sound server goes away while a production plays: the deck says
    // the sound output was lost; the server comes back and Play plays again;
    // and Ctrl+Q then ends the program within two seconds (the player whose
    // server went away is never torn down, which would wait for ever). The
    // server is the test's own, killed as a desktop that restarts its audio
    // kills it.
    void quitsAfterTheSoundServerWent()
    {
        FakeService service;
        routeAWholeNotebook(service);
        QTemporaryDir media;
        const QString tone = media.filePath(u"tom.m4a"_qs);
        QVERIFY(TestMedia::makeAac(tone, 30, 0.5));
        QFile toneFile(tone);
        QVERIFY(toneFile.open(QIODevice::ReadOnly));
        FakeResponse audio;
        audio.body = toneFile.readAll();
        audio.header("Content-Type", "audio/mp4");
        service.route("GET", "/v1/productions/p-1/audio", audio);
        for (int run = 1; run <= 3; ++run) {
            User user;
            SoundServer sound(user);
            QVERIFY2(sound.start(), "pulseaudio (package pulseaudio) could not be started");
            user.pulseServer = u"unix:"_qs + sound.socket();
            const QString soundBack = user.root.filePath(u"som-de-volta"_qs);
            Drive drive(service, user, u"sound"_qs);
            QProcessEnvironment environment = drive.process.processEnvironment();
            environment.insert(u"ZOZODADI_DRIVE_SOUND_BACK"_qs, soundBack);
            drive.process.setProcessEnvironment(environment);
            QVERIFY2(drive.start(), drive.said.constData());
            QVERIFY2(drive.waitFor("driver: playing\n", 120000), qPrintable(drive.report(run)));
            sound.kill();
            QVERIFY2(drive.waitFor("driver: sound lost\n", 60000), qPrintable(drive.report(run)));
            QVERIFY2(sound.start(), "pulseaudio (package pulseaudio) could not be started again");
            QFile back(soundBack);
            QVERIFY(back.open(QIODevice::WriteOnly));
            back.close();
            QVERIFY2(drive.waitFor("driver: playing again\n", 60000), qPrintable(drive.report(run)));
            QVERIFY2(drive.waitFor("driver: quitting\n", 60000), qPrintable(drive.report(run)));
            QElapsedTimer quitting;
            quitting.start();
            QVERIFY2(drive.waitForEnd(30000), qPrintable(drive.report(run)));
            const qint64 took = quitting.elapsed();
            qInfo("run %d: ended %lld ms after Ctrl+Q", run, took);
            drive.checkEnd(run);
            if (QTest::currentTestFailed())
                return;
            QVERIFY_FIGURE(took <= 2000, qPrintable(QString::number(took)));
        }
    }

    // "Buscar atualizações…" in a bundle whose update keys are the safe
    // ones: its dialog (the check fails, the update host hanging up) belongs
    // to the main window and holds it, window-modal.
    void updateDialogsStandOverTheMainWindow()
    {
        FakeService service;
        routeAWholeNotebook(service);
        User user;
        // The driver as the program of a bundle of the test's own, beside
        // the build's libraries and resources.
        const QString bundle = user.root.filePath(u"Zozodadi.app"_qs);
        QVERIFY(QDir().mkpath(bundle + u"/bin"_qs));
        const QString driver = bundle + u"/bin/ProgramDriver"_qs;
        const QByteArray built = QFile::encodeName(QStringLiteral(ZOZODADI_BUILD_DIR "/tests/App/ProgramDriver"));
        QVERIFY(::link(built.constData(), QFile::encodeName(driver).constData()) == 0
            || QFile::copy(QString::fromLocal8Bit(built), driver));
        for (const QString& folder : { u"lib"_qs, u"Resources"_qs })
            QVERIFY(QFile::link(QStringLiteral(ZOZODADI_APP_DIR "/") + folder, bundle + u'/' + folder));
        QByteArray publicKey(32, 'k');
        QFile info(bundle + u"/Info.json"_qs);
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write(QJsonDocument(QJsonObject {
                                     { u"CFBundleShortVersionString"_qs, u"1.0.0"_qs },
                                     { u"DazizivUpdateFeedURL"_qs, QStringLiteral(ZOZODADI_UPDATE_FEED_URL) },
                                     { u"DazizivUpdatePublicKey"_qs, QString::fromLatin1(publicKey.toBase64()) },
                                     { u"DazizivUpdateRequireSignedFeed"_qs, true },
                                     { u"DazizivUpdateVerifyBeforeExtraction"_qs, true },
                                     { u"DazizivUpdateAllowAutomaticUpdates"_qs, false },
                                     { u"DazizivUpdateInstallAutomatically"_qs, false },
                                 })
                       .toJson());
        info.close();
        Drive drive(service, user, u"updates"_qs, driver);
        QVERIFY2(drive.start(), drive.said.constData());
        QVERIFY2(drive.waitForEnd(240000), qPrintable(drive.report(1)));
        drive.checkEnd(1);
    }

    // Ctrl+Q while the notebook is being saved to its package (the bundle
    // comes slowly: a second and a half) asks first, and never loses the
    // save without a word: "Sair ao terminar" waits for it and quits once
    // the new package stands; "Sair agora" quits at once and the package
    // stays as it was. Either way the program ends with status 0. Driven
    // from inside (ProgramDriver) through the program's own commands.
    void aQuitWhileSavingAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("manifest");
        QTest::newRow("when saved") << u"Sair ao terminar"_qs << QByteArray("novo");
        QTest::newRow("now") << u"Sair agora"_qs << QByteArray("Leituras");
    }
    void aQuitWhileSavingAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, manifest);
        if (const char* missing = keyringMissing())
            QFAIL(missing);
        FakeService service;
        routeAWholeNotebook(service);
        const QByteArray zip = makeZip({ Item::makeFile("manifesto.json", "novo"), Item::makeFolder("fontes/") });
        FakeResponse slowly = FakeResponse::text(200, {}, "application/zip");
        slowly.chunks = { zip.left(100), zip.mid(100, 100), zip.mid(200) };
        slowly.chunkDelayMs = 500;
        service.route("GET", "/v1/notebooks/nb-1/bundle", slowly);
        User user;
        const QString package = makePackage(user, u"Leituras"_qs);
        {
            QSettings settings(user.home + u"/.config/studio.daziziv/zozodadi.conf"_qs, QSettings::IniFormat);
            settings.setValue(u"serviceURL"_qs, service.url().toString());
            settings.setValue(u"notebookFiles"_qs, QVariantMap { { u"nb-1"_qs, package } });
        }
        // A save cut short leaves its working folder in the temporary
        // folder, for the next start to remove: the user's own here.
        const QString temporary = user.root.filePath(u"tmp"_qs);
        QDir().mkpath(temporary);

        QProcessEnvironment environment = user.environment(true);
        environment.insert(u"TMPDIR"_qs, temporary);
        environment.insert(u"ZOZODADI_DRIVE"_qs, u"quit-while-saving"_qs);
        environment.insert(u"ZOZODADI_DRIVE_ANSWER"_qs, answer);
        QProcess application;
        startDriven(application, user, environment);
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&] {
            application.kill();
            application.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(application.state() == QProcess::NotRunning, 120000);
        const QByteArray said = application.readAllStandardError();
        QVERIFY2(application.exitStatus() == QProcess::NormalExit && application.exitCode() == 0,
            qPrintable(u"ended with %1: %2"_qs.arg(application.exitCode()).arg(QString::fromUtf8(said))));
        QVERIFY2(said.contains("driver: answered"), said.constData());
        QCOMPARE(folderContents(package).value(u"manifesto.json"_qs), manifest);
        // Nothing else beside the package, whatever the answer.
        QCOMPARE(QDir(user.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { u"Leituras.zozodadi"_qs });
    }

    // What saves of an earlier run left when it was killed half-way (its
    // working folder in the temporary folder, its staging folder beside a
    // remembered package or wherever the list in the data folder says a save
    // was made) is gone soon after a normal start; a folder merely named
    // like one, or one beside a package not remembered and never listed,
    // stays.
    void aStartRemovesWhatCutShortSavesLeft()
    {
        User user;
        const QString temporary = user.root.filePath(u"tmp"_qs);
        const QString package = makePackage(user, u"Leituras"_qs);
        const QString elsewhere = user.root.filePath(u"outra"_qs);
        {
            QSettings settings(user.home + u"/.config/studio.daziziv/zozodadi.conf"_qs, QSettings::IniFormat);
            settings.setValue(u"notebookFiles"_qs, QVariantMap { { u"nb-1"_qs, package } });
        }
        const auto leave = [](const QString& folder, const QString& name, const QString& inside) {
            const QString path = folder + u'/' + name;
            writeFile(path + u'/' + inside, "x");
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return path;
        };
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString staging = leave(user.work, u".zozodadi-"_qs + id, u"Leituras.zozodadi/manifesto.json"_qs);
        const QString working = leave(temporary, u"zozodadi-"_qs + id, u"caderno.zip"_qs);
        // A save killed while unpacking into a new folder.
        const QString listed
            = leave(user.root.filePath(u"nova"_qs), u".zozodadi-"_qs + id, u"Novo.zozodadi/manifesto.json"_qs);
        writeFile(user.home + u"/.local/share/Zozodadi/salvamentos-em-curso.json"_qs,
            QJsonDocument(QJsonArray { listed }).toJson());
        const QStringList kept { leave(user.work, u".zozodadi-"_qs + id + u"-meu"_qs, u"notas.txt"_qs),
            leave(elsewhere, u".zozodadi-"_qs + id, u"Leituras.zozodadi/manifesto.json"_qs) };

        QProcessEnvironment environment = user.environment(true);
        environment.insert(u"TMPDIR"_qs, temporary);
        QProcess application;
        user.launch(application, environment);
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&] {
            application.kill();
            application.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFileInfo::exists(staging) && !QFileInfo::exists(working) && !QFileInfo::exists(listed), 30000);
        for (const QString& path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo::exists(package + u"/manifesto.json"_qs));
        QCOMPARE(application.state(), QProcess::Running);
    }

    // A first instance that is alive but stalled keeps its name: a second
    // start sends nothing, says so and ends with 1, and once the first goes
    // on it takes the next start's files as before.
    void aStalledInstanceKeepsItsName()
    {
        User user;
        QProcess first;
        user.start(first, {});
        QVERIFY(first.waitForStarted());
        const auto stop = qScopeGuard([&] {
            ::kill(pid_t(first.processId()), SIGCONT);
            first.kill();
            first.waitForFinished();
        });
        const QString socket = user.runtime + u"/studio.daziziv.zozodadi.abrir"_qs;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists(), 30000);

        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
        const User::Run second = user.run({ makePackage(user, u"segundo"_qs) }, 30000);
        QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        QCOMPARE(second.status, 1);
        QVERIFY2(second.err.contains("O Zozodadi já está aberto e não respondeu.\n"), second.err.constData());

        const User::Run third = user.run({}, 30000);
        QCOMPARE(third.status, 0);
        QCOMPARE(first.state(), QProcess::Running);
    }

    // Without a channel of its own the start says why on standard error and
    // goes on as a window of its own; no socket is made anywhere, the
    // shared temporary folder included.
    void noChannelButAWindow_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("runtime folder not the user's alone")
            << u"link"_qs
            << QByteArray("Zozodadi: a pasta de execução do usuário (XDG_RUNTIME_DIR) não é privada; esta janela não "
                          "receberá os cadernos de outras aberturas do Zozodadi.\n");
        QTest::newRow("the name held by a folder")
            << u"folder"_qs << QByteArray("Zozodadi: não foi possível abrir o canal de instância única (");
    }
    void noChannelButAWindow()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, line);
        User user;
        QProcessEnvironment environment = user.environment(true);
        const QString temporary = user.root.filePath(u"tmp"_qs);
        QVERIFY(QDir().mkpath(temporary));
        environment.insert(u"TMPDIR"_qs, temporary);
        if (setting == u"link"_qs) {
            // Unset, the fallback is "runtime-<user>" in the temporary
            // folder, where someone else put a link.
            const passwd* self = ::getpwuid(::geteuid());
            QVERIFY(self);
            QVERIFY(QFile::link(user.runtime, temporary + u"/runtime-"_qs + QString::fromLocal8Bit(self->pw_name)));
            environment.remove(u"XDG_RUNTIME_DIR"_qs);
        } else {
            QVERIFY(QDir().mkpath(user.runtime + u"/studio.daziziv.zozodadi.abrir"_qs));
        }
        QProcess application;
        user.launch(application, environment);
        QVERIFY(application.waitForStarted());
        const auto stop = qScopeGuard([&] {
            application.kill();
            application.waitForFinished();
        });
        QByteArray err;
        QTRY_VERIFY2_WITH_TIMEOUT((err += application.readAllStandardError()).contains(line), err.constData(), 30000);
        QVERIFY(!application.waitForFinished(1000));
        QDirIterator sockets(
            user.root.path(), QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QVERIFY2(!sockets.hasNext(), qPrintable(sockets.hasNext() ? sockets.next() : QString()));
    }

private:
    // A package in the working folder whose manifest names it.
    static QString makePackage(const User& user, const QString& name)
    {
        const QString path = user.path(name + u".zozodadi"_qs);
        writeFile(path + u"/manifesto.json"_qs, name.toUtf8());
        return path;
    }

    static void spoil(const QString& path)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        file.write("x");
    }

    static void checkReview(const QString& folder)
    {
        // The pictures, at their sizes.
        QStringList names;
        for (const Snapshot& snapshot : expectedSnapshots) {
            const QString name = QString::fromLatin1(snapshot.file);
            names << name;
            const QImage image(QDir(folder).filePath(name));
            QVERIFY2(!image.isNull(), snapshot.file);
            QCOMPARE(image.size(), snapshot.size);
            const QString kept = ReviewGrab::folder() + u"/revisao-"_qs + name;
            QFile::remove(kept);
            QFile::copy(QDir(folder).filePath(name), kept);
        }
        names.sort();
        QStringList pictures = QDir(folder).entryList({ u"*.png"_qs }, QDir::Files, QDir::Name);
        QCOMPARE(pictures, names);

        // The archive, read back as the sample.
        const QString archiveFolder = QDir(folder).filePath(u"dados"_qs);
        checkPrivate(archiveFolder);
        const LocalArchive archive(archiveFolder);
        const QList<Notebook> notebooks = archive.loadNotebooks();
        QCOMPARE(notebooks.size(), 1);
        QCOMPARE(notebooks.first().id, u"reporter-review"_qs);
        QCOMPARE(notebooks.first().title, u"O espaço das ideias"_qs);
        QVERIFY(!notebooks.first().externalProcessing);
        std::optional<ProductionDetail> detail = archive.loadProduction(u"reporter-review-audio"_qs);
        QVERIFY(detail);
        ProductionDetail sample = ReporterReview::sample();
        sample.createdAt = detail->createdAt;
        QCOMPARE(*detail, sample);
        const QList<Production> listed = archive.loadProductions(u"reporter-review"_qs);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, sample.id);
        QCOMPARE(listed.first().title, sample.title);
        QCOMPARE(listed.first().duration, 24.0);

        checkTone(archive.productionsDirectory() + u"/reporter-review-audio.m4a"_qs);

        // The player ran in the sink: the reels turned and the needle rose.
        const QImage playing(QDir(folder).filePath(u"tocando.png"_qs));
        const QImage paused(QDir(folder).filePath(u"roteiro-0.png"_qs));
        QCOMPARE(playing.size(), paused.size());
        const qreal scale = playing.width() / 1536.0;
        for (const QRectF& frame : { ReporterTransport::supplyReelFrame, ReporterTransport::needleFrame }) {
            const QRect area = QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect();
            QVERIFY2(playing.copy(area) != paused.copy(area),
                qPrintable(QStringLiteral("unchanged at %1,%2").arg(area.x()).arg(area.y())));
        }
    }

    static void checkTone(const QString& path)
    {
        AudioDecoder decoder(path);
        QCOMPARE(decoder.sampleRate(), 22050);
        QCOMPARE(decoder.channelCount(), 1);
        QList<float> samples;
        while (decoder.next())
            samples.append(QList<float>(decoder.channel(0), decoder.channel(0) + decoder.frameCount()));
        const double seconds = double(samples.size()) / 22050;
        QVERIFY2(std::abs(seconds - 24) < 0.1, qPrintable(QString::number(seconds)));
        for (int second = 0; second < 24; ++second) {
            // Clear of the edges, where the encoder blurs the steps.
            const QList<double> found = peaks(samples, 22050, second + 0.1, second + 0.9, 0.05);
            for (const double peak : found) {
                if (second % 4 == 3)
                    QVERIFY2(peak < 0.01, qPrintable(QStringLiteral("second %1: %2").arg(second).arg(peak)));
                else
                    QVERIFY2(
                        peak > 0.1 && peak < 0.34, qPrintable(QStringLiteral("second %1: %2").arg(second).arg(peak)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(AppProgramTest)
#include "AppProgramTest.moc"
