#pragma once

#include "DazizivUpdater/ApplicationBundle.h"
#include "DazizivUpdater/UpdateEngine.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace DazizivUpdater {

// The application's updater: starts the update engine only inside an
// application bundle whose update keys hold exactly the safe configuration,
// and mirrors the engine's two flags for the menu command and the settings.
// Never throws and never shows an error: whatever is not safe or not
// configured leaves the updater unavailable. The module knows no host of its
// own: the application names the host its feed lies on, the same one the
// build writes into the feed key, so a bundle whose key names any other
// address is refused.
class AppUpdater : public QObject, public UpdateEngineDelegate {
    Q_OBJECT
    Q_PROPERTY(QString app READ app CONSTANT)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
            setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // The updater of `app`, whose feed lies on `host` (reached over HTTPS).
    AppUpdater(const QString& app, const QString& host, QObject* parent = nullptr);
    ~AppUpdater() override;

    QString app() const { return m_app; }
    QString host() const { return m_host; }
    bool isAvailable() const { return m_isAvailable; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // Passed on to the engine whenever the engine's own flag differs.
    void setAutomaticallyChecksForUpdates(bool enabled);

    // "https://<host>/<app>/updates/appcast.xml"
    static QString feedURL(const QString& host, const QString& app);
    QString feedURL() const { return feedURL(m_host, m_app); }
    // Available and the engine can start a check now. Changes with
    // isAvailableChanged and canCheckForUpdatesChanged.
    bool canRequestUpdate() const { return m_isAvailable && m_canCheckForUpdates; }

    // How the engine is built when start() creates it: its dialogs (the
    // application installs the standard ones of DazizivUpdaterWidgets), and
    // for tests its network, settings, download folder and reveal step.
    void setEngineOptions(UpdateEngineOptions options) { m_engineOptions = std::move(options); }

    // Runs once per instance, on the main thread; the bundle of the running process.
    void start();
    // The same with the bundle given.
    void start(const ApplicationBundle& bundle);

    // The six update keys of `info` hold the one safe configuration for `feedURL`.
    static bool hasSafeConfiguration(const QVariantMap& info, const QString& feedURL);

    // A user-initiated check with the engine's dialogs; ignored unless canRequestUpdate().
    void checkForUpdates();

    // The engine, present while available.
    UpdateEngine* controller() const { return m_controller.get(); }

    // UpdateEngineDelegate
    QString feedURLString() const override { return feedURL(); }
    QStringList allowedSystemProfileKeys() const override { return {}; }

Q_SIGNALS:
    void isAvailableChanged(bool available);
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool enabled);

private:
    void setIsAvailable(bool available);
    void setCanCheckForUpdates(bool canCheck);
    void observeEngine(UpdateEngine& engine);

    const QString m_app;
    const QString m_host;
    bool m_isAvailable = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    std::unique_ptr<UpdateEngine> m_controller;
    QList<QMetaObject::Connection> m_observations;
    bool m_started = false;
    UpdateEngineOptions m_engineOptions;
};

} // namespace DazizivUpdater
