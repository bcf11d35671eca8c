// The recorder face (chassis, deck and player bar) in a 1536 x 1024
// offscreen window for ten seconds of playback and ten seconds paused, at
// the design scale and at twice it (QT_SCALE_FACTOR=2): the CPU time of the
// whole process in per cent of one core, and what the deck repainted. The
// audio is real: an AAC file whose loudness swells and falls twice a second,
// so the needle moves as it would with speech, played by the platform player
// to the null sink of a PulseAudio server of the benchmark's own. Each scale
// runs in a process of its own; the last line compares the higher share
// while playing with 5 % of one core.
//
// Run: build/bench/deck/DeckBench (pulseaudio and ffmpeg must be installed)

#include "Models/Audio/MediaPlatformPlayer.h"
#include "Support/BundledFonts.h"
#include "Testing/TaskRunner.h"
#include "Views/Deck/DeckTesting.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Shared/PaneTesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Zozodadi;

namespace {

constexpr int measuredMs = 10000;
constexpr double goalShare = 5;
const QString productionID = QStringLiteral("prod_deck");
const char childFolder[] = "ZOZODADI_DECK_BENCH_FOLDER";

double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the paint events a widget gets (those that reach into `focus`
// apart) and keeps the union of what they repainted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget, QRegion focus = {})
        : m_focus(std::move(focus))
    {
        widget->installEventFilter(this);
    }

    void reset()
    {
        count = 0;
        focused = 0;
        painted = {};
        area = 0;
    }

    int count = 0;
    int focused = 0;
    QRegion painted;
    // Pixels repainted, each time counted.
    qint64 area = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++count;
            focused += region.intersects(m_focus);
            painted += region;
            for (const QRect& rect : region)
                area += qint64(rect.width()) * rect.height();
        }
        return false;
    }

private:
    QRegion m_focus;
};

// Two minutes of AAC: a 441 Hz tone whose loudness swells and falls twice a
// second between about -40 and -6 dBFS.
bool writeSpeechLikeAudio(const QString& path)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    // 10^(dB/20) as exp(dB * ln 10 / 20): a comma would end the filter option.
    const QString wave = QStringLiteral("exp((-23+17*sin(4*PI*t))*0.115129)*sin(2*PI*441*t)");
    QProcess process;
    process.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=%1|%1:s=44100:d=120").arg(wave), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("128k"), path });
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One scale, in this process: prints what it measured and, last, the share
// while playing alone on a line.
int measureHere(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    BundledFonts::registerFonts();

    ProductionDetail production;
    production.id = productionID;
    production.format = QStringLiteral("podcast");
    production.duration = 120;
    AudioPlayer player(folder, MediaPlatformPlayer::factory());
    PaneTesting::Motion motion;
    DeckTesting::Face face(player, motion.preference(), ReporterLayout::size.toSize());
    face.chassis.show();
    Zozodadi::Testing::runTask(player.load(production), 60000);
    if (!player.ready()) {
        std::fprintf(stderr, "the player is not ready: %s\n", qPrintable(player.error()));
        return 1;
    }

    const QRegion reels = QRegion(face.area(ReporterTransport::supplyReelFrame))
        + QRegion(face.area(ReporterTransport::takeUpReelFrame));
    PaintWatch deck(face.transport, reels);
    PaintWatch needle(face.transport->findChild<ReporterNeedle*>());
    PaintWatch counter(face.transport->findChild<ReporterCounter*>());
    PaintWatch chassis(&face.chassis);
    // Beneath the needle and the counter the deck is repainted with them.
    const QRegion instruments
        = QRegion(face.area(ReporterTransport::needleFrame)) + QRegion(face.area(ReporterTransport::counterFrame));
    const auto measure = [&](const char* name) {
        runFor(1000); // past the knob's turn and the first roll of the counter
        for (PaintWatch* watch : { &deck, &needle, &counter, &chassis })
            watch->reset();
        const double cpu = cpuSeconds();
        const double mainThread = cpuSeconds(RUSAGE_THREAD);
        QElapsedTimer wall;
        wall.start();
        runFor(measuredMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double share = (cpuSeconds() - cpu) / seconds * 100;
        const auto perSecond = [&](const PaintWatch& watch) { return watch.count / seconds; };
        std::printf("  %-8s %5.2f %% of one core (main thread %5.2f %%)\n", name, share,
            (cpuSeconds(RUSAGE_THREAD) - mainThread) / seconds * 100);
        const QRegion stray = deck.painted - reels - instruments;
        std::printf("           reels redrawn %4.1f times a second%s; needle %4.1f, counter %4.1f\n",
            deck.focused / seconds, stray.isEmpty() ? ", the deck nowhere else" : ", and the deck elsewhere too",
            perSecond(needle), perSecond(counter));
        const qreal ratio = face.chassis.devicePixelRatioF();
        std::printf("           the face repainted %.2f million pixels a second\n",
            double(chassis.area) * ratio * ratio / seconds / 1e6);
        if (!stray.isEmpty()) {
            const QRect where = stray.boundingRect();
            std::printf("           elsewhere: %d, %d, %d x %d\n", where.x(), where.y(), where.width(), where.height());
        }
        return share;
    };

    player.play();
    if (!player.isPlaying()) {
        std::fprintf(stderr, "the player did not start: %s\n", qPrintable(player.error()));
        return 1;
    }
    const double playing = measure("playing");
    player.pause();
    measure("paused");
    std::printf("%.3f\n", playing);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(childFolder))
        return measureHere(argc, argv, qEnvironmentVariable(childFolder));

    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("run"));
    const QString folder = root.filePath(QStringLiteral("audio"));
    QDir().mkpath(runtime);
    QDir().mkpath(folder);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeSpeechLikeAudio(folder + QLatin1Char('/') + productionID + QStringLiteral(".m4a"))) {
        std::fprintf(stderr, "DeckBench: could not make the audio (is ffmpeg installed?)\n");
        return 1;
    }

    // A sound server of our own with a sink that plays to nothing, found by
    // the children through the runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The application's own choice of media backend.
    environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral("pulseaudio"),
        { QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--system=false"), QStringLiteral("--load=module-null-sink sink_name=null"),
            QStringLiteral("--load=module-native-protocol-unix") });
    if (!server.waitForFinished(20000) || server.exitCode() != 0) {
        std::fprintf(stderr, "DeckBench: pulseaudio did not start\n");
        return 1;
    }
    const auto stopServer = qScopeGuard([&] {
        QProcess kill;
        kill.setProcessEnvironment(environment);
        kill.start(QStringLiteral("pulseaudio"), { QStringLiteral("--kill") });
        kill.waitForFinished(10000);
    });

    double highest = 0;
    for (const char* scale : { "1", "2" }) {
        QProcessEnvironment child = environment;
        child.insert(QString::fromLatin1(childFolder), folder);
        child.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        QProcess run;
        run.setProcessEnvironment(child);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {});
        if (!run.waitForFinished(120000) || run.exitCode() != 0) {
            std::fprintf(stderr, "DeckBench: the run at %sx failed\n", scale);
            return 1;
        }
        QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
        const double share = lines.takeLast().toDouble();
        std::printf("at %sx:\n%s\n", scale, lines.join('\n').constData());
        highest = std::max(highest, share);
    }
    std::printf("higher share while playing: %.2f %% of one core\n", highest);
    std::printf("ratio %.2f (goal at most 1)\n", highest / goalShare);
    return 0;
}
