/*
 * Runs update checks against an HTTPS feed and downloads releases. runCheck clears
 * canCheckForUpdates for its whole run, then awaits fetchNewest, which fetches the feed and its
 * ".sig", verifies the bytes before parsing, and picks the newest item. On a user-initiated check
 * with confirmation, it then awaits download, which streams into a temporary file, verifies it,
 * and renames it into place. Every coroutine holds a QPointer to the engine and stops after each
 * await if the engine is gone. scheduleAutomaticCheck arms a single-shot timer from the last-check
 * time stored in the settings.
 */
#include "DazizivUpdater/UpdateEngine.h"

#include "DazizivUpdater/FileManagerReveal.h"
#include "DazizivUpdater/UpdateKeys.h"
#include "DazizivUpdater/UpdateSignature.h"
#include "DazizivUpdater/UpdateUserDriver.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUrlQuery>
#include <algorithm>

namespace DazizivUpdater {

namespace {

const QString automaticChecksKey = QStringLiteral("updates/automaticChecks");
const QString lastCheckKey = QStringLiteral("updates/lastCheckTime");

// The feed is capped at 1 MiB (1 << 20 bytes) and its Base64 signature text at 1024 bytes. Larger
// bodies abort the transfer.
constexpr qint64 maxFeedSize = 1 << 20;
constexpr qint64 maxFeedSignatureSize = 1024;
constexpr std::chrono::milliseconds transferTimeout { 30000 };
// An automatic check never runs during the first minute after start-up or
// after the choice was switched on.
constexpr std::chrono::milliseconds minimumAutomaticDelay { 60000 };

// Fetches `url` into `sink`. True only when a 200 answer arrived whole: no
// transport error, no more than `limit` bytes, as many bytes as its
// Content-Length announced (a body cut by a closing peer can otherwise pass
// for complete), and every chunk accepted by `sink`.
QCoro::Task<bool> transfer(
    QPointer<QNetworkAccessManager> network, QUrl url, qint64 limit, std::function<bool(const QByteArray&)> sink)
{
    if (!network)
        co_return false;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(transferTimeout.count()));
    QPointer<QNetworkReply> reply = network->get(request);

    struct State {
        qint64 received = 0;
        bool refused = false;
    };
    auto state = std::make_shared<State>();
    // This runs on each readyRead and once more after finishing. The shared state keeps the count
    // across calls, and once refused, later chunks are ignored.
    const auto drain = [reply, state, limit, sink] {
        if (!reply || state->refused)
            return;
        const QByteArray chunk = reply->readAll();
        state->received += chunk.size();
        if (state->received > limit || !sink(chunk)) {
            state->refused = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    // If the reply is destroyed while waiting, for example with its manager, the QPointer is null
    // and the transfer fails.
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply)
        co_return false;
    // Bytes that arrived after the last readyRead are still in the buffer. Draining them here lets
    // the limit and Content-Length checks see the full body.
    drain();
    // Disconnecting keeps drain from running again on this reply. deleteLater defers deletion, so
    // the reply can still be read below.
    reply->disconnect();
    reply->deleteLater();

    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    co_return !state->refused && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
        && (!announced.isValid() || announced.toLongLong() == state->received);
}

std::function<bool(const QByteArray&)> appendTo(QByteArray& buffer)
{
    // The lambda keeps a reference, so buffer must outlive the transfer. fetchNewest's locals do,
    // because it awaits the transfer in the same frame.
    return [&buffer](const QByteArray& chunk) {
        buffer.append(chunk);
        return true;
    };
}

bool isSafeFileName(const QString& name)
{
    // Rejecting separators, "." and ".." and NUL keeps a name from the feed inside the download
    // folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(u'\0'));
}

// The name of the kept download: the last segment of its address when that
// is a plain file name.
QString downloadName(const AppcastItem& item)
{
    const QString name = item.url.fileName();
    return isSafeFileName(name) ? name : QStringLiteral("atualizacao-%1").arg(item.version.toString());
}

// `name` in `folder`, or "stem (2).suffix" and so on when taken, so that an
// earlier download or a file of the user's is never overwritten.
QString availablePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QString suffix = QFileInfo(name).suffix();
    // The suffix is only the part after the last dot. For a taken "app.tar.gz" the stem is
    // "app.tar", and candidates run "app.tar (2).gz", "app.tar (3).gz" until one is free.
    const QString stem = suffix.isEmpty() ? name : name.chopped(suffix.size() + 1);
    for (int n = 2;; ++n) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1 (%2)").arg(stem).arg(n)
                                                   : QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return dir.filePath(candidate);
    }
}

} // namespace

UpdateEngine::UpdateEngine(
    QVariantMap bundleInfo, UpdateEngineDelegate* delegate, UpdateEngineOptions options, QObject* parent)
    : QObject(parent)
    , m_bundleInfo(std::move(bundleInfo))
    , m_delegate(delegate)
    , m_options(std::move(options))
{
    // Caller-supplied network and settings objects are borrowed. Otherwise the engine owns its own
    // through the unique_ptrs, and the raw pointers point at whichever one is used.
    if (m_options.network) {
        m_network = m_options.network;
    } else {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
    if (m_options.settings) {
        m_settings = m_options.settings;
    } else {
        m_ownSettings = std::make_unique<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi"));
        m_settings = m_ownSettings.get();
    }
    if (!m_options.reveal)
        m_options.reveal = revealInFileManager;
    // Automatic checks stay off until the settings say otherwise. The timer only fires once
    // startUpdater has allowed scheduling.
    m_automaticallyChecksForUpdates = m_settings->value(automaticChecksKey, false).toBool();
    m_automaticCheck.setSingleShot(true);
    connect(&m_automaticCheck, &QTimer::timeout, this, &UpdateEngine::checkForUpdatesInBackground);
}

UpdateEngine::~UpdateEngine() = default;

bool UpdateEngine::startUpdater(QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_started)
        return fail(QStringLiteral("the updater has already started"));
    const auto key = UpdateSignature::publicKey(m_bundleInfo.value(UpdateKeys::publicKey));
    if (!key)
        return fail(QStringLiteral("the public key is not Base64 of 32 bytes"));
    const QVariant versionValue = m_bundleInfo.value(UpdateKeys::shortVersion);
    // Only a string value is accepted, so a numeric JSON version such as 1.2 is refused rather
    // than converted.
    const auto version
        = versionValue.typeId() == QMetaType::QString ? Appcast::parseVersion(versionValue.toString()) : std::nullopt;
    if (!version)
        return fail(QStringLiteral("the bundle has no numeric version"));
    const QUrl feed(m_delegate ? m_delegate->feedURLString() : QString(), QUrl::StrictMode);
    // A feed without HTTPS or a host is refused before any state changes, which leaves the engine
    // unstarted and retryable.
    if (!feed.isValid() || feed.scheme() != u"https" || feed.host().isEmpty())
        return fail(QStringLiteral("the feed address is not an HTTPS address"));

    m_publicKey = *key;
    m_currentVersion = *version;
    m_feedURL = feed;
    m_started = true;
    // Enabling checks before scheduling matters, because scheduleAutomaticCheck does nothing while
    // m_canCheckForUpdates is false.
    setCanCheckForUpdates(true);
    scheduleAutomaticCheck();
    return true;
}

void UpdateEngine::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_automaticallyChecksForUpdates == enabled)
        return;
    m_automaticallyChecksForUpdates = enabled;
    m_settings->setValue(automaticChecksKey, enabled);
    Q_EMIT automaticallyChecksForUpdatesChanged(enabled);
    // Switching on arms the timer for at least one minute; switching off stops it.
    scheduleAutomaticCheck();
}

void UpdateEngine::checkForUpdates()
{
    if (m_canCheckForUpdates)
        runCheck(true);
}

void UpdateEngine::checkForUpdatesInBackground()
{
    // While a check is running, scheduleAutomaticCheck only stops the timer. The running check
    // schedules the next one when it ends.
    if (m_canCheckForUpdates)
        runCheck(false);
    else
        scheduleAutomaticCheck();
}

QCoro::Task<void> UpdateEngine::runCheck(bool userInitiated)
{
    QPointer<UpdateEngine> self(this);
    // Clearing the flag first makes overlapping checks impossible, since both entry points test
    // it. It also signals observers such as the menu action.
    setCanCheckForUpdates(false);
    m_automaticCheck.stop();
    // The time is stored at the start, so a check that fails or gets stuck still pushes the next
    // automatic one a full interval away.
    m_settings->setValue(lastCheckKey, QDateTime::currentDateTimeUtc());

    const std::optional<AppcastItem> item = co_await fetchNewest(userInitiated);
    if (!self)
        co_return;
    QPointer<UpdateUserDriver> driver = m_options.userDriver;
    if (item && driver) {
        if (userInitiated) {
            const bool confirmed = co_await driver->confirmDownload(*item, m_currentVersion);
            if (!self)
                co_return;
            if (confirmed)
                co_await download(*item);
            // The engine may have been destroyed during the download, so this check has to come
            // before touching members.
            if (!self)
                co_return;
        } else {
            driver->notifyUpdateAvailable(*item);
        }
    }
    setCanCheckForUpdates(true);
    scheduleAutomaticCheck();
}

QCoro::Task<std::optional<AppcastItem>> UpdateEngine::fetchNewest(bool userInitiated)
{
    QPointer<UpdateEngine> self(this);
    QUrl signatureURL = m_feedURL;
    // The path gets ".sig" appended, so "/appcast.xml" becomes "/appcast.xml.sig". Because this
    // starts from m_feedURL, it never carries the system-profile query.
    signatureURL.setPath(m_feedURL.path() + QStringLiteral(".sig"));

    QByteArray feed;
    QByteArray signatureText;
    // Each transfer is started in a statement of its own, and only its task
    // awaited: GCC 12 destroys a temporary of a co_await's own expression
    // once too often when the awaited call takes it by value (the sink).
    QCoro::Task<bool> feedTransfer = transfer(m_network, feedRequestURL(), maxFeedSize, appendTo(feed));
    bool fetched = co_await std::move(feedTransfer);
    if (!self)
        co_return std::nullopt;
    if (fetched) {
        QCoro::Task<bool> signatureTransfer
            = transfer(m_network, signatureURL, maxFeedSignatureSize, appendTo(signatureText));
        fetched = co_await std::move(signatureTransfer);
    }
    if (!self)
        co_return std::nullopt;
    if (!fetched) {
        reportError(userInitiated, UpdateError::Kind::FeedUnavailable);
        co_return std::nullopt;
    }

    // Nothing of the feed is read before its signature has been checked.
    const auto signature = UpdateSignature::decodeStrictBase64(signatureText.trimmed());
    const auto items
        = signature && UpdateSignature::verify(feed, *signature, m_publicKey) ? Appcast::parse(feed) : std::nullopt;
    if (!items) {
        reportError(userInitiated, UpdateError::Kind::FeedNotTrusted);
        co_return std::nullopt;
    }
    auto newest = Appcast::newest(*items, m_currentVersion);
    UpdateUserDriver* driver = m_options.userDriver;
    // "Up to date" appears only on request; an automatic check with nothing new stays silent.
    if (!newest && userInitiated && driver)
        driver->showUpToDate(m_currentVersion);
    co_return newest;
}

QCoro::Task<void> UpdateEngine::download(AppcastItem item)
{
    QPointer<UpdateEngine> self(this);
    // The feed itself is HTTPS, but each enclosure's address is checked again here because it
    // comes from feed content.
    if (item.url.scheme() != u"https") {
        reportError(true, UpdateError::Kind::DownloadFailed);
        co_return;
    }
    const QString folder = m_options.downloadDirectory.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
        : m_options.downloadDirectory;
    // The partial file lives beside its final place so that keeping it is a
    // rename; it removes itself on every path that does not keep it.
    auto partial = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".atualizacao-XXXXXX")));
    // The temporary file is created in the folder only by open, which is why mkpath must come
    // first.
    if (!QDir().mkpath(folder) || !partial->open()) {
        reportError(true, UpdateError::Kind::SaveFailed);
        co_return;
    }
    // Started apart from its co_await, as in fetchNewest.
    QCoro::Task<bool> fileTransfer = transfer(m_network, item.url, item.length,
        [partial](const QByteArray& chunk) { return partial->write(chunk) == chunk.size(); });
    const bool received = co_await std::move(fileTransfer);
    if (!self)
        co_return;
    if (!received || !partial->flush() || partial->size() != item.length) {
        reportError(true, UpdateError::Kind::DownloadFailed);
        co_return;
    }

    // Mapping lets the signature be checked without copying the file into memory. If mapping
    // fails, bytes is null and the file counts as untrusted.
    uchar* bytes = partial->map(0, partial->size());
    const bool trusted
        = bytes && UpdateSignature::verify(QByteArrayView(bytes, partial->size()), item.signature, m_publicKey);
    if (bytes)
        partial->unmap(bytes);
    if (!trusted) {
        reportError(true, UpdateError::Kind::DownloadNotTrusted);
        co_return;
    }

    const QString target = availablePath(folder, downloadName(item));
    if (!partial->rename(target)) {
        reportError(true, UpdateError::Kind::SaveFailed);
        co_return;
    }
    // After the rename the temporary object refers to the kept file. Without this, destroying it
    // would delete the verified download.
    partial->setAutoRemove(false);
    if (UpdateUserDriver* driver = m_options.userDriver)
        driver->showDownloaded(item, target);
    m_options.reveal(target);
}

QUrl UpdateEngine::feedRequestURL() const
{
    // With no allowed keys, the query stays empty and the plain feed address is used, without a
    // bare "?". If only "osName" is allowed, the query holds that single pair.
    if (!m_sendsSystemProfile || !m_delegate)
        return m_feedURL;
    const QList<std::pair<QString, QString>> profile {
        { QStringLiteral("appVersion"), m_currentVersion.toString() },
        { QStringLiteral("osName"), QSysInfo::productType() },
        { QStringLiteral("cpuArch"), QSysInfo::currentCpuArchitecture() },
    };
    const QStringList allowed = m_delegate->allowedSystemProfileKeys();
    QUrlQuery query;
    for (const auto& [key, value] : profile) {
        if (allowed.contains(key))
            query.addQueryItem(key, value);
    }
    QUrl url = m_feedURL;
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

void UpdateEngine::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

void UpdateEngine::reportError(bool userInitiated, UpdateError::Kind kind)
{
    UpdateUserDriver* driver = m_options.userDriver;
    // Automatic checks report no errors; they only announce updates.
    if (userInitiated && driver)
        driver->showError(UpdateError(kind));
}

void UpdateEngine::scheduleAutomaticCheck()
{
    if (!m_started || !m_automaticallyChecksForUpdates || !m_canCheckForUpdates) {
        m_automaticCheck.stop();
        return;
    }
    using namespace std::chrono;
    const QDateTime last = m_settings->value(lastCheckKey).toDateTime();
    const milliseconds interval = checkInterval;
    // With no stored time, sinceLast equals the interval, so the wait becomes 0 and is clamped up
    // to one minute.
    const milliseconds sinceLast { last.isValid() ? last.msecsTo(QDateTime::currentDateTimeUtc()) : interval.count() };
    // With a 24 h interval and a check 23 h ago, the wait is 1 h. A check 30 h ago gives a
    // negative wait, clamped up to 60 s. A stored time in the future gives more than 24 h, clamped
    // down to 24 h.
    m_automaticCheck.start(std::clamp(interval - sinceLast, minimumAutomaticDelay, interval));
}

} // namespace DazizivUpdater
