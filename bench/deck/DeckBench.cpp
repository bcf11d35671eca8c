// The recorder face (chassis, deck and player bar) in a 1536 x 1024
// offscreen window for ten seconds of playback and ten seconds paused: the
// CPU time of the whole process in per cent of one core, and what the deck
// repainted. The engine runs on a platform player that stands in for the
// sound device: its position follows the clock while it plays, and the
// audio under it is a tone whose loudness swells and falls, so the needle
// moves as it would with speech.

#include "DeckTesting.h"
#include "PaneTesting.h"
#include "Support/BundledFonts.h"
#include "Testing/FakePlatformPlayer.h"
#include "Testing/TaskRunner.h"
#include "Views/ReporterCounter.h"
#include "Views/ReporterNeedle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sys/resource.h>

using namespace Zozodadi;

namespace {

constexpr int measuredMs = 10000;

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
    }

    int count = 0;
    int focused = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++count;
            focused += region.intersects(m_focus);
            painted += region;
        }
        return false;
    }

private:
    QRegion m_focus;
};

// Ten minutes of a 440 Hz tone whose loudness swells and falls twice a
// second between -40 and -6 dBFS.
bool writeSpeechLikeAudio(const QString& path)
{
    constexpr int rate = 8000;
    constexpr double seconds = 600;
    QList<float> samples(qint64(rate * seconds));
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double level = -23 + 17 * std::sin(2 * std::numbers::pi * 2 * t);
        samples[i] = float(std::pow(10, level / 20) * std::sin(2 * std::numbers::pi * 440 * t));
    }
    return TestMedia::writeWav(path, rate, { samples });
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BundledFonts::registerFonts();

    DeckTesting::Production production(1);
    if (!writeSpeechLikeAudio(production.audioPath())) {
        std::fprintf(stderr, "could not write the test audio\n");
        return 1;
    }
    FakePlatformPlayer::Script script;
    script.duration = 600;
    AudioPlayer player(production.directory(), FakePlatformPlayer::factory(script));
    PaneTesting::Motion motion;
    DeckTesting::Face face(player, motion.preference(), ReporterLayout::size.toSize());
    face.chassis.show();
    Zozodadi::Testing::runTask(player.load(production.detail), 60000);
    if (!player.ready()) {
        std::fprintf(stderr, "the player is not ready: %s\n", qPrintable(player.error()));
        return 1;
    }

    // The stand-in for the sound device: its position runs with the clock.
    QElapsedTimer clock;
    clock.start();
    QTimer device;
    device.setInterval(10);
    QObject::connect(&device, &QTimer::timeout, [&] {
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        if (script.last().isPlaying())
            script.last().advance(elapsed);
    });
    // Like a sound device, it runs only while it plays.
    QObject::connect(&player, &AudioPlayer::isPlayingChanged, &device, [&](bool playing) {
        clock.restart();
        if (playing)
            device.start();
        else
            device.stop();
    });

    const QRegion reels = QRegion(face.area(ReporterTransport::supplyReelFrame))
        + QRegion(face.area(ReporterTransport::takeUpReelFrame));
    PaintWatch deck(face.transport, reels);
    PaintWatch needle(face.transport->findChild<ReporterNeedle*>());
    PaintWatch counter(face.transport->findChild<ReporterCounter*>());
    // Beneath the needle and the counter the deck is repainted with them.
    const QRegion instruments
        = QRegion(face.area(ReporterTransport::needleFrame)) + QRegion(face.area(ReporterTransport::counterFrame));
    const auto measure = [&](const char* name) {
        runFor(1000); // past the knob's turn and the first roll of the counter
        for (PaintWatch* watch : { &deck, &needle, &counter })
            watch->reset();
        const double cpu = cpuSeconds();
        const double mainThread = cpuSeconds(RUSAGE_THREAD);
        QElapsedTimer wall;
        wall.start();
        runFor(measuredMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const auto perSecond = [&](const PaintWatch& watch) { return watch.count / seconds; };
        std::printf("%-8s %5.2f %% of one core (main thread %5.2f %%)\n", name, (cpuSeconds() - cpu) / seconds * 100,
            (cpuSeconds(RUSAGE_THREAD) - mainThread) / seconds * 100);
        const QRegion stray = deck.painted - reels - instruments;
        std::printf("         reels redrawn %4.1f times a second%s; needle %4.1f, counter %4.1f\n",
            deck.focused / seconds, stray.isEmpty() ? ", the deck nowhere else" : ", and the deck elsewhere too",
            perSecond(needle), perSecond(counter));
        if (!stray.isEmpty()) {
            const QRect where = stray.boundingRect();
            std::printf("         elsewhere: %d, %d, %d x %d\n", where.x(), where.y(), where.width(), where.height());
        }
    };

    player.play();
    measure("playing");
    player.pause();
    measure("paused");
    return 0;
}
