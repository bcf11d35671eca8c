#include "App/ZozodadiApp.h"

#include "App/AppDelegate.h"
#include "App/AppTelemetry.h"
#include "App/AppUpdates.h"
#include "App/InstanceChannel.h"
#include "App/LaunchArguments.h"
#include "App/MainWindow.h"
#include "App/QtTranslations.h"
#include "App/ReviewSnapshots.h"
#include "DazizivTelemetry/Telemetry.h"
#include "DazizivUpdater/AppUpdater.h"
#include "DazizivUpdater/UpdateDialogs.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Services/LocalArchive.h"
#include "Services/TokenKeychain.h"
#include "Support/BundledFonts.h"
#include "Support/FFmpegLog.h"
#include "Support/IconArt.h"
#include "Support/MotionPreference.h"
#include "Support/ReporterReview.h"
#include "Support/SymbolIcons.h"
#include "Views/AppWindows.h"
#include "Views/DialogFilePanels.h"
#include "Views/MissionLogWindow.h"
#include "Views/SettingsView.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <cstdio>

namespace Zozodadi::ZozodadiApp {

namespace {

// One line, as UTF-8, at once.
void say(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The start-up task of the main window's content. It follows the mode read
// at launch: the application object has taken its own options out of the
// arguments since, so reading them again could find another mode.
QCoro::Task<void> startUp(LaunchArguments launch, AppDelegate* delegate, ViewEnvironment environment)
{
    AppModel& model = environment.model;
    switch (launch.mode) {
    case LaunchArguments::Mode::icons:
    case LaunchArguments::Mode::normal:
        // The delegate first: its files wait for the check that starts now.
        delegate->setModel(&model);
        co_await model.refresh();
        co_return;
    case LaunchArguments::Mode::preview:
        co_await model.player()->load(ReporterReview::sample());
        co_return;
    case LaunchArguments::Mode::review:
        break;
    }
    try {
        co_await ReviewSnapshots::capture(model, launch.folder, environment);
    } catch (...) {
        say(stdout, QStringLiteral("Falha na revisão: ") + failureText());
        QCoreApplication::exit(1);
        co_return;
    }
    say(stdout, QStringLiteral("Revisão Rovudoru: ") + launch.folder);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace

int run(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    FFmpegLog::keepToErrors();
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    const LaunchArguments launch = LaunchArguments::read(given, QDir::currentPath());
    if (launch.runsWithoutDisplay() && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("studio.daziziv"));
    QCoreApplication::setApplicationName(QStringLiteral("zozodadi"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZOZODADI_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zozodadi"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.daziziv.zozodadi"));
    QtTranslations::install(application, QLocale());

    AppDelegate delegate;
    BundledFonts::registerFonts();

    if (launch.mode == LaunchArguments::Mode::icons) {
        try {
            IconArt::renderAll(launch.folder);
        } catch (...) {
            say(stderr, QStringLiteral("Falha ao gerar ícones: ") + failureText());
            return 1;
        }
        return 0;
    }

    DazizivTelemetry::Telemetry& telemetry = AppTelemetry::shared();
    AppUpdater& updater = AppUpdates::shared();
    std::unique_ptr<AppModel> model;
    std::shared_ptr<TokenStore> tokens;
    std::unique_ptr<InstanceChannel> channel;
    std::unique_ptr<UpdateDialogs> dialogs;
    if (launch.mode != LaunchArguments::Mode::normal) {
        try {
            model = ReporterReview::makeModel(launch.folder, telemetry);
        } catch (...) {
            say(stderr, QStringLiteral("Falha na revisão Rovudoru: ") + failureText());
            return 1;
        }
        // Never read: the model of the sample data has no service.
        tokens = std::make_shared<MemoryTokenStore>();
    } else {
        // An instance already running opens the files itself.
        if (InstanceChannel::forward(InstanceChannel::defaultPath(), launch.files))
            return 0;
        channel = std::make_unique<InstanceChannel>(InstanceChannel::defaultPath());
        channel->listen();
        tokens = std::make_shared<TokenKeychain>();
        model = std::make_unique<AppModel>(
            LocalArchive::standard(), true, nullptr, tokens, telemetry, std::make_shared<QNetworkAccessManager>());
        telemetry.start();
        dialogs = std::make_unique<UpdateDialogs>();
        updater.setEngineOptions({ .userDriver = dialogs.get(),
            .network = nullptr,
            .settings = nullptr,
            .downloadDirectory = {},
            .reveal = {} });
        updater.start();
        delegate.open(launch.files);
    }

    MotionPreference motion;
    AppWindows windows;
    DialogFilePanels panels;
    const ViewEnvironment environment { *model, SymbolIcons::shared(), motion, windows, panels };
    windows.registerWindow(MainWindow::windowID, [&] {
        auto* window = new MainWindow(environment, updater);
        QObject::connect(window, &MainWindow::contentShown, window, [&] { startUp(launch, &delegate, environment); });
        return window;
    });
    MissionLogWindow::declare(environment);
    SettingsView::declare(environment, *tokens, telemetry, updater);
    if (channel) {
        QObject::connect(channel.get(), &InstanceChannel::requested, &delegate, [&](const QStringList& files) {
            delegate.open(files);
            windows.open(MainWindow::windowID);
        });
    }
    windows.open(MainWindow::windowID);

    const int status = QApplication::exec();
    // The windows go before the model they show.
    QList<QPointer<QWidget>> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        open.append(window);
    for (const QPointer<QWidget>& window : open)
        delete window.data();
    return status;
}

} // namespace Zozodadi::ZozodadiApp
