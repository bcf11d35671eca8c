// The application's main window playing a production, as a user has it: the
// window of the preview mode (the sample notebook, its production on the
// ROTEIRO page following the line being read, the recorder face with its
// deck and player bar) at its default size, on a virtual X display of the
// benchmark's own, at the design scale and at twice it (QT_SCALE_FACTOR=2).
// The audio is real: an AAC file two minutes long whose loudness swells and
// falls twice a second, so the needle moves as it would with speech, played
// by the program's player to the null sink of a PulseAudio server of the
// benchmark's own. Measured: the CPU time of the whole process, all its
// threads (from /proc), in per cent of one core, over 30 seconds of playing
// and 10 seconds paused, and what the face repainted. Each scale runs in a
// process of its own; the last line compares the higher share while playing
// with 5 % of one core.
//
// Run: build/bench/deck/DeckBench (Xvfb, pulseaudio and ffmpeg must be
// installed)

#include "App/AppTelemetry.h"
#include "App/AppUpdates.h"
#include "App/MainWindow.h"
#include "common/VirtualDisplay.h"
#include "Look/BundledFonts.h"
#include "Look/MotionPreference.h"
#include "Look/SymbolIcons.h"
#include "Models/AppModel.h"
#include "Models/Audio/AudioPlayer.h"
#include "Models/ReporterReview.h"
#include "Testing/TaskRunner.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/DialogFilePanels.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Zozodadi;

namespace {

constexpr int playingMs = 30000;
constexpr int pausedMs = 10000;
constexpr double goalShare = 5;
const char childFolder[] = "ZOZODADI_DECK_BENCH_FOLDER";

// CPU seconds of the whole process, every thread, from /proc; or of the
// main thread alone.
double processCpuSeconds(bool mainThreadOnly = false)
{
    QFile stat(mainThreadOnly ? QStringLiteral("/proc/self/task/%1/stat").arg(getpid())
                              : QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis, from the state on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Counts the paint events a widget gets and the pixels they cover.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    void reset()
    {
        count = 0;
        area = 0;
    }

    int count = 0;
    qint64 area = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                area += qint64(rect.width()) * rect.height();
        }
        return false;
    }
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

    // The preview's model: the sample notebook with its production, whose
    // audio is replaced by the long one the parent made.
    std::unique_ptr<AppModel> model = ReporterReview::makeModel(folder, AppTelemetry::shared());
    const QString audio = QDir(model->player()->directory()).filePath(ReporterReview::sample().id + QStringLiteral(".m4a"));
    QFile::remove(audio);
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("speech.m4a")), audio)) {
        std::fprintf(stderr, "DeckBench: could not put the audio in place\n");
        return 1;
    }
    MotionPreference motion;
    AppWindows windows;
    DialogFilePanels panels;
    const ViewEnvironment environment { *model, SymbolIcons::shared(), motion, windows, panels };
    MainWindow window(environment, AppUpdates::shared());
    window.show();
    Zozodadi::Testing::runTask(model->player()->load(ReporterReview::sample()), 60000);
    AudioPlayer& player = *model->player();
    QElapsedTimer opening;
    opening.start();
    while (!player.ready() && player.error().isEmpty() && opening.elapsed() < 30000)
        runFor(50);
    if (!player.ready()) {
        std::fprintf(stderr, "the player is not ready: %s\n", qPrintable(player.error()));
        return 1;
    }
    auto* root = qobject_cast<RootView*>(window.content());
    PaintWatch face(root->face());
    PaintWatch needle(root->transport()->findChild<ReporterNeedle*>());
    PaintWatch counter(root->transport()->findChild<ReporterCounter*>());
    PaintWatch transport(root->transport());

    const auto measure = [&](const char* name, int ms) {
        runFor(2000); // past the knob's turn and the first roll of the counter
        for (PaintWatch* watch : { &face, &needle, &counter, &transport })
            watch->reset();
        const double cpu = processCpuSeconds();
        const double mainThread = processCpuSeconds(true);
        QElapsedTimer wall;
        wall.start();
        runFor(ms);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double share = (processCpuSeconds() - cpu) / seconds * 100;
        const auto perSecond = [&](const PaintWatch& watch) { return watch.count / seconds; };
        std::printf("  %-8s %5.2f %% of one core, all threads, over %.0f s (the main thread %.2f %%)\n", name, share,
            seconds, (processCpuSeconds(true) - mainThread) / seconds * 100);
        std::printf("           paints a second: face %4.1f, deck %4.1f, needle %4.1f, counter %4.1f\n",
            perSecond(face), perSecond(transport), perSecond(needle), perSecond(counter));
        const qreal ratio = root->devicePixelRatioF();
        std::printf("           the face repainted %.2f million device pixels a second\n",
            double(face.area) * ratio * ratio / seconds / 1e6);
        return share;
    };

    player.play();
    if (!player.isPlaying()) {
        std::fprintf(stderr, "the player did not start: %s\n", qPrintable(player.error()));
        return 1;
    }
    const double playing = measure("playing", playingMs);
    player.pause();
    measure("paused", pausedMs);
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
    if (!BenchDisplay::available()) {
        std::fprintf(stderr, "DeckBench: needs Xvfb\n");
        return 1;
    }
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("run"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeSpeechLikeAudio(root.filePath(QStringLiteral("speech.m4a")))) {
        std::fprintf(stderr, "DeckBench: could not make the audio (is ffmpeg installed?)\n");
        return 1;
    }

    // Room for the window at twice the scale.
    QProcess display;
    const QString displayName = BenchDisplay::start(display, QStringLiteral("2800x1900"));
    if (displayName.isEmpty()) {
        std::fprintf(stderr, "DeckBench: the virtual display did not start\n");
        return 1;
    }
    const auto stopDisplay = qScopeGuard([&] { BenchDisplay::stop(display); });

    // A sound server of our own with a sink that plays to nothing, found by
    // the children through the runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PULSE_SERVER", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The application's own choice of media backend.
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
        child.insert(QString::fromLatin1(childFolder), root.path());
        child.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        QProcess run;
        run.setProcessEnvironment(child);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {});
        if (!run.waitForFinished(180000) || run.exitCode() != 0) {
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
    return highest < goalShare ? 0 : 1;
}
