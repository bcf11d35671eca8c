#pragma once

#include "DazizivUpdater/Appcast.h"
#include "DazizivUpdater/UpdateError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QVersionNumber>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QSettings;

namespace DazizivUpdater {

class UpdateUserDriver;

// What the engine asks of the object that owns it.
class UpdateEngineDelegate {
public:
    virtual ~UpdateEngineDelegate() = default;
    // The address of the signed update feed.
    virtual QString feedURLString() const = 0;
    // The system-profile entries that may accompany a feed request.
    virtual QStringList allowedSystemProfileKeys() const = 0;
};

// How an engine reaches the world; every member has a standard default.
struct UpdateEngineOptions {
    // The dialogs of a check. None: nothing is confirmed, nothing downloaded.
    QPointer<UpdateUserDriver> userDriver;
    // The HTTP client. None: the engine's own.
    QPointer<QNetworkAccessManager> network;
    // Where the engine keeps the automatic-check choice and the time of the
    // last check. None: the application's settings.
    QPointer<QSettings> settings;
    // Where verified downloads are kept. Empty: the user's download folder.
    QString downloadDirectory;
    // How a verified download is handed to the user. Empty: revealed in the
    // file manager.
    std::function<void(const QString& path)> reveal;
};

// The application's updater: reads the HTTPS update feed, checks the feed's
// and each download's Ed25519 signature against the bundle's public key,
// downloads only after the user confirmed, and hands the verified file to
// the user instead of replacing the running program. Automatic checks only
// announce what they found.
//
// The feed's signature lies beside it, at the feed address followed by
// ".sig": the Base64 text of the 64-byte signature of the feed's bytes.
class UpdateEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
            setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // Reads the public key and the current version from `bundleInfo`; the
    // automatic-check choice from the settings. Starts nothing.
    UpdateEngine(QVariantMap bundleInfo, UpdateEngineDelegate* delegate, UpdateEngineOptions options = {},
        QObject* parent = nullptr);
    ~UpdateEngine() override;

    // Starts the updater: fails, with a reason, when the public key, the
    // current version or the feed address is unusable, or when already started.
    bool startUpdater(QString* error = nullptr);

    // A check can start now: started and no check running.
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    void setAutomaticallyChecksForUpdates(bool enabled);

    // Whether feed requests carry the system profile the delegate allows.
    bool sendsSystemProfile() const { return m_sendsSystemProfile; }
    void setSendsSystemProfile(bool enabled) { m_sendsSystemProfile = enabled; }

    // A user-initiated check with the driver's dialogs; ignored while no check can start.
    void checkForUpdates();
    // The automatic check: announces a newer release, shows nothing else.
    void checkForUpdatesInBackground();

    // Time between automatic checks.
    static constexpr std::chrono::hours checkInterval { 24 };

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool enabled);

private:
    QCoro::Task<void> runCheck(bool userInitiated);
    QCoro::Task<std::optional<AppcastItem>> fetchNewest(bool userInitiated);
    QCoro::Task<void> download(AppcastItem item);
    QUrl feedRequestURL() const;
    void setCanCheckForUpdates(bool canCheck);
    void reportError(bool userInitiated, UpdateError::Kind kind);
    void scheduleAutomaticCheck();

    QVariantMap m_bundleInfo;
    UpdateEngineDelegate* m_delegate;
    UpdateEngineOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<QSettings> m_ownSettings;
    QNetworkAccessManager* m_network = nullptr;
    QSettings* m_settings = nullptr;
    QByteArray m_publicKey;
    QVersionNumber m_currentVersion;
    QUrl m_feedURL;
    QTimer m_automaticCheck;
    bool m_started = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_sendsSystemProfile = false;
};

} // namespace DazizivUpdater
