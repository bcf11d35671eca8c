// The application's start-up, from a fresh process to the first paint of the
// main window, with 500 notebooks in the local copy, against a bare Qt
// window started the same way. Both run offscreen in a home of their own,
// several times each; the medians are compared.
//
// Run: build/bench/startup/StartupBench [runs]

#include "App/MainWindow.h"
#include "App/ZozodadiApp.h"
#include "Models/AppModel.h"
#include "Services/LocalArchive.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char appMode[] = "--bench-app";
const char bareMode[] = "--bench-bare";

// Ends the process at the first paint of a window's content: for the
// application, its main window's face.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(bool application)
        : m_application(application)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const auto* window = widget ? qobject_cast<Zozodadi::MainWindow*>(widget->window()) : nullptr;
            const bool face
                = window && (widget == window->content() || window->content()->isAncestorOf(widget));
            if (!m_application || face) {
                std::fflush(stdout);
                _exit(0);
            }
        }
        return false;
    }

private:
    bool m_application;
};

bool benchApplication = false;

void watchFirstPaint()
{
    qApp->installEventFilter(new FirstPaint(benchApplication));
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from the start of the child to its end at the first paint.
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
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // 500 notebooks in the local copy of the account the start will use:
    // the default address, no keyring (the session bus leads nowhere), so
    // no code.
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
        .scoped(Zozodadi::AppModel::defaultURL(), QString())
        .saveNotebooks(notebooks);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.remove(QString::fromLatin1(name));

    QList<double> app, bare;
    for (int i = 0; i < runs; ++i) {
        bare.append(timeRun(QString::fromLatin1(bareMode), environment));
        app.append(timeRun(QString::fromLatin1(appMode), environment));
    }
    if (app.contains(-1) || bare.contains(-1))
        return 1;
    const double ratio = median(app) / median(bare);
    std::printf("start-up to the first paint, median of %d runs: application %.1f ms, bare window %.1f ms\n", runs,
        median(app), median(bare));
    std::printf("ratio %.2fx (goal at most 1.5x)\n", ratio);
    return 0;
}
