#include "App/ZozodadiApp.h"

#include "App/AppDelegate.h"
#include "App/AppTelemetry.h"
#include "App/AppUpdates.h"
#include "App/InstanceChannel.h"
#include "App/LaunchArguments.h"
#include "App/MainWindow.h"
#include "App/QtTranslations.h"
#include "App/ReviewSnapshots.h"
#include "App/StartupMark.h"
#include "DazizivTelemetry/Telemetry.h"
#include "DazizivTelemetry/TelemetryConfiguration.h"
#include "DazizivUpdater/AppUpdater.h"
#include "DazizivUpdater/UpdateDialogs.h"
#include "Desktop/SessionBus.h"
#include "Libraries/ImageFormats.h"
#include "Look/BundledFonts.h"
#include "Look/Icons/IconArt.h"
#include "Look/MotionPreference.h"
#include "Look/ReporterAssets.h"
#include "Look/SymbolIcons.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/ReporterReview.h"
#include "Services/FallbackTokenStore.h"
#include "Services/LocalArchive.h"
#include "Services/TokenKeychain.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/DialogFilePanels.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <cstdio>
#include <memory>
#include <optional>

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

// How a normal start meets the single-instance channel: it hands its files
// to a running instance and ends with `exitStatus`, or listens for the
// starts that come after it. Without a channel (`channel` none) it goes on
// as a window of its own.
struct ChannelStart {
    std::optional<int> exitStatus;
    std::unique_ptr<InstanceChannel> channel;
};

ChannelStart startChannel(const QStringList& files)
{
    const QString alone = QStringLiteral("; esta janela não receberá os cadernos de outras aberturas do Zozodadi.");
    const std::optional<QString> path = InstanceChannel::defaultPath();
    if (!path) {
        say(stderr, QStringLiteral("Zozodadi: a pasta de execução do usuário (XDG_RUNTIME_DIR) não é privada") + alone);
        return {};
    }
    switch (InstanceChannel::forward(*path, files)) {
    case InstanceChannel::Handover::delivered:
        return { 0, nullptr };
    case InstanceChannel::Handover::unanswered:
        say(stderr, QStringLiteral("O Zozodadi já está aberto e não respondeu."));
        return { 1, nullptr };
    case InstanceChannel::Handover::foreign:
        say(stderr, QStringLiteral("Zozodadi: outro usuário atende em %1").arg(*path) + alone);
        return {};
    case InstanceChannel::Handover::noInstance:
        break;
    }
    auto channel = std::make_unique<InstanceChannel>(*path);
    if (!channel->listen()) {
        say(stderr,
            QStringLiteral("Zozodadi: não foi possível abrir o canal de instância única (%1)")
                    .arg(channel->errorString())
                + alone);
        return {};
    }
    return { std::nullopt, std::move(channel) };
}

// The start-up task of the main window's content. It follows the mode read
// at launch: the application object has taken its own options out of the
// arguments since, so reading them again could find another mode.
QCoro::Task<void> startUp(LaunchArguments launch, AppDelegate* delegate, ViewEnvironment environment)
{
    AppModel& model = environment.model;
    switch (launch.mode) {
    case LaunchArguments::Mode::icons:
        // Drawn before any window exists: no window starts up in this mode.
        co_return;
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

// What must be in place before the application object exists: for the
// modes without windows, a display.
LaunchArguments readLaunch(int argc, char** argv)
{
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    const LaunchArguments launch = LaunchArguments::read(given, QDir::currentPath());
    if (launch.runsWithoutDisplay() && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return launch;
}

void describe(QApplication& application)
{
    QCoreApplication::setOrganizationName(QStringLiteral("studio.daziziv"));
    QCoreApplication::setApplicationName(QStringLiteral("zozodadi"));
    // The version the bundle's information gives, as the telemetry module
    // reads it for its reports: one version, read from one place.
    QCoreApplication::setApplicationVersion(
        DazizivTelemetry::TelemetryConfiguration::bundled(QCoreApplication::applicationName()).version);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zozodadi"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.daziziv.zozodadi"));
    QtTranslations::install(application);
}

int renderIcons(const QString& folder)
{
    try {
        IconArt::renderAll(folder);
    } catch (...) {
        say(stderr, QStringLiteral("Falha ao gerar ícones: ") + failureText());
        return 1;
    }
    return 0;
}

// What a run with windows holds for as long as the event loop runs; the
// windows' callbacks reach it, never the locals of the step that made it.
struct Shell {
    Shell(LaunchArguments given, AppDelegate& receiver)
        : launch(std::move(given))
        , delegate(receiver)
    {
    }

    const LaunchArguments launch;
    AppDelegate& delegate;
    DazizivTelemetry::Telemetry& telemetry = AppTelemetry::shared();
    DazizivUpdater::AppUpdater& updater = AppUpdates::shared();
    std::unique_ptr<AppModel> model;
    std::shared_ptr<TokenStore> tokens;
    std::unique_ptr<InstanceChannel> channel;
    std::unique_ptr<DazizivUpdater::UpdateDialogs> dialogs;
};

// The review and the preview: the model of the sample data. The exit status
// when it cannot be made, each mode saying so in its own words.
std::optional<int> prepareSample(Shell& shell)
{
    try {
        shell.model = ReporterReview::makeModel(shell.launch.folder, shell.telemetry);
    } catch (...) {
        const bool preview = shell.launch.mode == LaunchArguments::Mode::preview;
        say(stderr,
            (preview ? QStringLiteral("Falha na prévia Rovudoru: ") : QStringLiteral("Falha na revisão Rovudoru: "))
                + failureText());
        return 1;
    }
    // Never read: the model of the sample data has no service.
    shell.tokens = std::make_shared<MemoryTokenStore>();
    return std::nullopt;
}

// A normal run: the single-instance channel, the model of the user's
// account, the telemetry and the updater. The exit status when another
// instance took the files, or did not answer.
std::optional<int> prepareNormal(Shell& shell)
{
    // An instance already running opens the files itself.
    ChannelStart start = startChannel(shell.launch.files);
    if (start.exitStatus)
        return *start.exitStatus;
    shell.channel = std::move(start.channel);
    shell.tokens = userTokens();
    shell.model = std::make_unique<AppModel>(LocalArchive::standard(), true, nullptr, shell.tokens, shell.telemetry,
        std::make_shared<QNetworkAccessManager>());
    // What saves and opens of an earlier run left behind when it was cut short.
    shell.model->files().removeLeftovers();
    shell.telemetry.start();
    shell.dialogs = std::make_unique<DazizivUpdater::UpdateDialogs>();
    shell.updater.setEngineOptions({ .userDriver = shell.dialogs.get(),
        .network = nullptr,
        .settings = nullptr,
        .downloadDirectory = {},
        .reveal = {} });
    shell.updater.start();
    shell.delegate.open(shell.launch.files);
    return std::nullopt;
}

// The windows go before the model they show: the registry's own, and the
// dialogs that closed on the way out and wait for their deletion. Nothing
// else is deleted here: every other widget goes with its owner.
void closeWindows(AppWindows& windows)
{
    windows.deleteAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Declares the windows, shows the main one and runs the event loop; its
// exit status.
int showWindows(Shell& shell)
{
    // A first start finds no pictures of the face in the cache: the window
    // shows at once on a plain face and the art comes in as it is made. The
    // review's snapshots wait for the art instead.
    ReporterAssets::shared().setMakesInBackground(shell.launch.mode != LaunchArguments::Mode::review);
    // Every window and dialog within the screen it opens on, and kept there
    // as it grows: Qt's own and the modules' too. Not the review's
    // snapshots, each drawn in a window of its exact size whatever the
    // screen.
    if (shell.launch.mode != LaunchArguments::Mode::review)
        WindowFit::keepEveryWindow();
    MotionPreference motion;
    AppWindows windows;
    DialogFilePanels panels;
    const ViewEnvironment environment { *shell.model, SymbolIcons::shared(), motion, windows, panels };
    windows.registerWindow(MainWindow::windowID, [&shell, &environment] {
        auto* window = new MainWindow(environment, shell.updater);
        if (shell.dialogs)
            shell.dialogs->setWindow(window);
        QObject::connect(window, &MainWindow::contentShown, window,
            [&shell, &environment] { startUp(shell.launch, &shell.delegate, environment); });
        return window;
    });
    MissionLogWindow::declare(environment);
    SettingsView::declare(environment, *shell.tokens, shell.telemetry, shell.updater);
    if (shell.channel) {
        QObject::connect(shell.channel.get(), &InstanceChannel::requested, &shell.delegate,
            [&shell, &windows](const QStringList& files) {
                shell.delegate.open(files);
                windows.open(MainWindow::windowID);
            });
    }
    windows.open(MainWindow::windowID);

    const int status = QApplication::exec();
    closeWindows(windows);
    return status;
}

} // namespace

std::shared_ptr<TokenStore> userTokens()
{
    return std::make_shared<FallbackTokenStore>(std::make_shared<TokenKeychain>());
}

int run(int argc, char** argv)
{
    const std::shared_future<void> fontConfiguration = BundledFonts::readConfigurationInBackground();
    const LaunchArguments launch = readLaunch(argc, argv);
    // Only a normal start keeps its settings in the user's: the sample
    // data's modes keep theirs in their folder, from before anything of the
    // process reads or writes one.
    if (launch.mode == LaunchArguments::Mode::review || launch.mode == LaunchArguments::Mode::preview)
        ReporterReview::keepSettingsIn(launch.folder);
    QApplication application(argc, argv);
    ImageFormats::loadInBackground();
    SessionBus::connectInBackground();
    describe(application);
    StartupMark::installIfAsked();

    AppDelegate delegate;
    if (launch.mode == LaunchArguments::Mode::icons) {
        BundledFonts::registerFonts();
        return renderIcons(launch.folder);
    }

    // The fonts are registered on a worker while the model is made (it asks
    // the keyring for the access code, which answers while the window is
    // built), and are in place before the first window exists. Nothing before
    // that point draws text; if something did, the fonts would still be
    // registered, file by file (see registerFonts).
    QFuture<void> fonts = BundledFonts::registerFontsInBackground(fontConfiguration);
    Shell shell(launch, delegate);
    const std::optional<int> refused
        = launch.mode == LaunchArguments::Mode::normal ? prepareNormal(shell) : prepareSample(shell);
    fonts.waitForFinished();
    if (refused)
        return *refused;
    return showWindows(shell);
}

} // namespace Zozodadi::ZozodadiApp
