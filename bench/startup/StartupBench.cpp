// The application's start-up, from a fresh process to the end of the turn of
// the event loop that paints the main window's face for the first time, with
// 500 notebooks in the local copy and the access code in the keyring, against
// a bare Qt window started and timed the same way. Both run offscreen in a
// home of their own, inside one private D-Bus session whose keyring is
// unlocked and holds the code, several times each; the medians are compared.
// The first start of the application (nothing in the user's cache yet) is
// printed apart.
//
// Run: build/bench/startup/StartupBench [runs]
// It starts its own session bus and keyring (dbus-run-session and
// gnome-keyring-daemon must be installed).

#include "App/MainWindow.h"
#include "App/ZozodadiApp.h"
#include "Models/AppModel.h"
#include "Services/LocalArchive.h"
#include "Services/TokenKeychain.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char appMode[] = "--bench-app";
const char bareMode[] = "--bench-bare";
const char sessionMode[] = "--bench-session";
const QString code = QStringLiteral("codigo-de-acesso");

// Ends the process at the end of the turn of the event loop in which the
// window's content is painted for the first time: for the application, the
// face of its main window. The paint is delivered here, so that the end is
// queued after it returned, and runs once the turn (the rest of the window's
// paint and its flush) is over.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(bool application)
        : m_application(application)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (m_application) {
            const auto* window = qobject_cast<Zozodadi::MainWindow*>(widget->window());
            const bool face = window && window->content()
                && (widget == window->content() || window->content()->isAncestorOf(widget));
            if (!face)
                return false;
        }
        m_painted = true;
        widget->removeEventFilter(this);
        QCoreApplication::sendEvent(widget, event);
        QTimer::singleShot(0, [] {
            std::fflush(stdout);
            _exit(0);
        });
        return true;
    }

private:
    bool m_application;
    bool m_painted = false;
};

bool benchApplication = false;

void watchFirstFrame()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        qApp->installEventFilter(new FirstFrame(benchApplication));
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from the start of the child to its end after the first frame.
double timeRun(const QString& mode, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), { mode });
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "StartupBench: the %s run did not paint\n", qPrintable(mode));
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Inside the private session: the keyring unlocked and holding the code,
// then the runs.
int measure(int runs)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Unlocked as the tests' keyring is (scripts/run-tests.sh).
    QProcess keyring;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    keyring.write("pw");
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
        std::fprintf(stderr, "StartupBench: the keyring did not start\n");
        return 1;
    }
    if (!TokenKeychain().write(code)) {
        std::fprintf(stderr, "StartupBench: the keyring did not take the code\n");
        return 1;
    }

    // 500 notebooks in the local copy of the account the start will use:
    // the default address and the code in the keyring.
    QList<Notebook> notebooks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 500; ++i) {
        notebooks.append({ .id = QStringLiteral("nb-%1").arg(i),
            .title = QStringLiteral("Caderno de pesquisa número %1").arg(i),
            .externalProcessing = i % 2 == 0,
            .createdAt = now,
            .updatedAt = now });
    }
    LocalArchive(home + QStringLiteral("/.local/share/Zozodadi"))
        .scoped(Zozodadi::AppModel::defaultURL(), code)
        .saveNotebooks(notebooks);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.remove(QString::fromLatin1(name));

    // The first start finds the user's cache empty.
    const double first = timeRun(QString::fromLatin1(appMode), environment);
    QList<double> app, bare;
    for (int i = 0; i < runs; ++i) {
        bare.append(timeRun(QString::fromLatin1(bareMode), environment));
        app.append(timeRun(QString::fromLatin1(appMode), environment));
    }
    if (first < 0 || app.contains(-1) || bare.contains(-1))
        return 1;
    const double ratio = median(app) / median(bare);
    std::printf("first start (empty cache): application %.1f ms\n", first);
    std::printf("start-up to the face's first frame, median of %d runs: application %.1f ms, bare window %.1f ms\n",
        runs, median(app), median(bare));
    std::printf("ratio %.2f (goal at most 1.5)\n", ratio);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == appMode) {
        benchApplication = true;
        return Zozodadi::ZozodadiApp::run(argc, argv);
    }
    if (mode == bareMode) {
        QApplication application(argc, argv);
        QWidget window;
        window.resize(1296, 864);
        window.show();
        return application.exec();
    }

    QCoreApplication application(argc, argv);
    if (mode == sessionMode)
        return measure(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 9);

    // Everything runs again inside a session bus of its own.
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (session.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        std::fprintf(stderr, "StartupBench: needs dbus-run-session and gnome-keyring-daemon\n");
        return 1;
    }
    QProcess inside;
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(session,
        { QStringLiteral("--"), QCoreApplication::applicationFilePath(), QString::fromLatin1(sessionMode),
            mode.isEmpty() ? QStringLiteral("9") : QString::fromLocal8Bit(mode) });
    if (!inside.waitForFinished(-1))
        return 1;
    return inside.exitCode();
}
