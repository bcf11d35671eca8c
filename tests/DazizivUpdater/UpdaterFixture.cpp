/*
 * Builds the surroundings the update tests run in. It generates Ed25519 key pairs and detached
 * signatures through libsodium, and writes Info.json maps and application folders to disk. It also
 * supplies a network manager that redirects the feed host to the local fake service, and a driver
 * that records what the engine shows. A test makes an UpdateWorld, serves a feed from appcastXml
 * with serveFeed and payloads with serveFile, writes a bundle with
 * BundleFolders::make(safeInfo(world.keys)), and hands world.options() to the engine. Those
 * options point at members of the world, so the world must outlive any engine using them.
 */
#include "UpdaterFixture.h"

#include "DazizivUpdater/AppUpdater.h"
#include "DazizivUpdater/UpdateKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <sodium.h>

using namespace DazizivUpdater;

using Zozodadi::Testing::FakeResponse;

// serveFeed also serves the feed's signature at this path with ".sig" appended.
const QByteArray UpdateWorld::feedPath = "/zozodadi/updates/appcast.xml";

KeyPair KeyPair::generate()
{
    // Only a negative result means failure; later calls report that the library is already
    // initialised.
    if (sodium_init() < 0)
        qFatal("libsodium did not initialise");
    KeyPair keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

QByteArray KeyPair::sign(QByteArrayView message) const
{
    // The signature length is fixed at crypto_sign_BYTES, so the length out-parameter is passed as
    // null.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char*>(message.data()), static_cast<unsigned long long>(message.size()),
        reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

QVariantMap safeInfo(const KeyPair& keys, const QString& version)
{
    // The values every test starts from; with() derives the variants that change a single key.
    return {
        { UpdateKeys::feedURL, AppUpdater::feedURL(feedHost, QStringLiteral("zozodadi")) },
        { UpdateKeys::publicKey, keys.publicKeyBase64() },
        { UpdateKeys::requireSignedFeed, true },
        { UpdateKeys::verifyBeforeExtraction, true },
        { UpdateKeys::allowAutomaticUpdates, false },
        { UpdateKeys::installAutomatically, false },
        { UpdateKeys::shortVersion, version },
    };
}

QVariantMap with(const QVariantMap& info, const QString& key, const QVariant& value)
{
    QVariantMap changed = info;
    // An invalid QVariant removes the key, so with(info, key, QVariant()) yields info without it.
    if (value.isValid())
        changed.insert(key, value);
    else
        changed.remove(key);
    return changed;
}

ApplicationBundle BundleFolders::make(const QVariantMap& info, const QString& name)
{
    // Reusing a name reuses the folder; an empty info then leaves any earlier Info.json in place.
    const QDir bundle(m_dir.filePath(name));
    bundle.mkpath(QStringLiteral("bin"));
    if (!info.isEmpty()) {
        QFile file(bundle.filePath(QStringLiteral("Info.json")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write Info.json");
        file.write(QJsonDocument(QJsonObject::fromVariantMap(info)).toJson());
    }
    // The bundle is seen from its bin folder, whose parent holds Info.json.
    return ApplicationBundle(bundle.filePath(QStringLiteral("bin")));
}

QNetworkReply* LoopbackNetwork::createRequest(Operation op, const QNetworkRequest& request, QIODevice* data)
{
    QNetworkRequest routed(request);
    QUrl url = request.url();
    if (url.scheme() == u"https" && url.host() == feedHost) {
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        routed.setUrl(url);
    }
    return QNetworkAccessManager::createRequest(op, routed, data);
}

QCoro::Task<bool> RecordingDriver::confirmDownload(AppcastItem item, QVersionNumber)
{
    events.append(QStringLiteral("confirm ") + item.version.toString());
    // Runs before the answer is returned, letting a test act while a check waits on confirmation.
    if (onConfirm)
        onConfirm();
    co_return answer;
}

void RecordingDriver::showUpToDate(const QVersionNumber& current)
{
    events.append(QStringLiteral("up to date ") + current.toString());
}

void RecordingDriver::notifyUpdateAvailable(const AppcastItem& item)
{
    events.append(QStringLiteral("available ") + item.version.toString());
}

void RecordingDriver::showDownloaded(const AppcastItem& item, const QString& path)
{
    events.append(QStringLiteral("downloaded ") + item.version.toString());
    downloadedPath = path;
}

void RecordingDriver::showError(const UpdateError& shown)
{
    events.append(QStringLiteral("error"));
    error = shown.kind();
}

// Members initialise in declaration order, and folder precedes settings, so the temporary folder
// exists when the settings path is taken.
UpdateWorld::UpdateWorld(KeyPair keyPair)
    : keys(std::move(keyPair))
    , settings(std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat))
{
    // Created up front because options() points the download directory here.
    QDir(folder.path()).mkpath(QStringLiteral("Downloads"));
}

void UpdateWorld::serveFeed(const QByteArray& xml, const KeyPair* signer)
{
    const KeyPair& key = signer ? *signer : keys;
    service.route("GET", feedPath, FakeResponse::text(200, xml, "application/rss+xml"));
    // The base64 signature ends with a newline and is served beside the feed; passing another
    // signer makes the signature fail to match the world's public key.
    service.route("GET", feedPath + ".sig", FakeResponse::text(200, key.sign(xml).toBase64() + '\n'));
}

void UpdateWorld::serveFile(const QString& path, const QByteArray& bytes)
{
    service.route("GET", path.toUtf8(), FakeResponse::text(200, bytes, "application/octet-stream"));
}

QByteArray appcastXml(const KeyPair& keys, const QList<FeedEntry>& entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:u=\"https://updates.daziziv.studio/xmlns/appcast\">\n"
                     "<channel><title>Zozodadi</title>\n";
    for (const FeedEntry& entry : entries) {
        // An entry without its own signature gets one made from its file bytes; a given one is
        // used as is.
        const QByteArray signature = entry.signature.isEmpty() ? keys.sign(entry.file) : entry.signature;
        xml += "<item><title>" + entry.version.toUtf8() + "</title><enclosure url=\"" + entry.url.toUtf8()
            + "\" length=\"" + QByteArray::number(entry.file.size())
            + "\" type=\"application/octet-stream\" u:version=\"" + entry.version.toUtf8() + "\" u:signature=\""
            + signature.toBase64() + "\"/></item>\n";
    }
    return xml + "</channel></rss>\n";
}

UpdateEngineOptions UpdateWorld::options()
{
    UpdateEngineOptions options;
    options.userDriver = &driver;
    options.network = &network;
    options.settings = settings.get();
    options.downloadDirectory = folder.filePath(QStringLiteral("Downloads"));
    // Records the paths instead of opening anything, so tests can check what would have been
    // revealed.
    options.reveal = [this](const QString& path) { revealed.append(path); };
    return options;
}

QStringList UpdateWorld::downloadedFiles() const
{
    // Hidden files are listed too.
    return QDir(folder.filePath(QStringLiteral("Downloads"))).entryList(QDir::Files | QDir::Hidden);
}
