#pragma once

#include "DazizivUpdater/ApplicationBundle.h"
#include "DazizivUpdater/UpdateEngine.h"
#include "DazizivUpdater/UpdateUserDriver.h"
#include "Testing/FakeService.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

using namespace DazizivUpdater;

// The host the tests' feeds lie on: the module takes whichever host the
// application names.
inline const QString feedHost = QStringLiteral("updates.daziziv.studio");

// An Ed25519 key pair made for one test.
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;

    static KeyPair generate();
    QByteArray sign(QByteArrayView message) const;
    QString publicKeyBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
};

// The six update keys with their safe values, and the bundle's version.
QVariantMap safeInfo(const KeyPair& keys, const QString& version = QStringLiteral("1.0.0"));

// `info` with one key replaced; an invalid value removes the key.
QVariantMap with(const QVariantMap& info, const QString& key, const QVariant& value);

// Application folders on disk: "<name>/bin" with "<name>/Info.json".
class BundleFolders {
public:
    // Writes `info` as Info.json unless it is empty; answers the bundle seen
    // from "<name>/bin".
    ApplicationBundle make(const QVariantMap& info, const QString& name = QStringLiteral("Zozodadi.app"));
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Sends what is addressed to the update host to the fake service instead,
// over plain HTTP, leaving the engine's HTTPS rule untouched.
class LoopbackNetwork : public QNetworkAccessManager {
    Q_OBJECT

public:
    explicit LoopbackNetwork(const Zozodadi::Testing::FakeService& service)
        : m_port(service.port())
    {
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;

private:
    quint16 m_port;
};

// Records what the engine shows and answers confirmations as told.
class RecordingDriver : public UpdateUserDriver {
    Q_OBJECT

public:
    bool answer = false;
    // Runs when a confirmation is asked, before it is answered.
    std::function<void()> onConfirm;
    QStringList events;
    QString downloadedPath;
    std::optional<UpdateError::Kind> error;

    QCoro::Task<bool> confirmDownload(AppcastItem item, QVersionNumber current) override;
    void showUpToDate(const QVersionNumber& current) override;
    void notifyUpdateAvailable(const AppcastItem& item) override;
    void showDownloaded(const AppcastItem& item, const QString& path) override;
    void showError(const UpdateError& error) override;
};

// One release in a test feed.
struct FeedEntry {
    QString version;
    QString url;
    QByteArray file; // its bytes, for length and signature
    QByteArray signature = {}; // empty: signed with the fixture's key
};

// A feed of `entries`, each signed with `keys` unless it carries its own signature.
QByteArray appcastXml(const KeyPair& keys, const QList<FeedEntry>& entries);

// An engine's surroundings against the fake service: the key pair, the
// loopback network, a temporary settings file and download folder, a
// recording driver and a recorded reveal step.
class UpdateWorld {
public:
    explicit UpdateWorld(KeyPair keyPair = KeyPair::generate());

    // Serves `xml` as the feed with a signature made by `signer` (by default
    // the world's own key).
    void serveFeed(const QByteArray& xml, const KeyPair* signer = nullptr);
    void serveFile(const QString& path, const QByteArray& bytes);
    QByteArray appcast(const QList<FeedEntry>& entries) const { return appcastXml(keys, entries); }
    UpdateEngineOptions options();
    QStringList downloadedFiles() const;

    KeyPair keys;
    Zozodadi::Testing::FakeService service;
    LoopbackNetwork network { service };
    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    RecordingDriver driver;
    QStringList revealed;

    static const QByteArray feedPath;
};
