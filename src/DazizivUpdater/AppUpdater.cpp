#include "DazizivUpdater/AppUpdater.h"

#include "DazizivUpdater/UpdateKeys.h"
#include "DazizivUpdater/UpdateSignature.h"

#include <QPointer>

namespace DazizivUpdater {

AppUpdater::AppUpdater(const QString& app, const QString& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
}

AppUpdater::~AppUpdater() = default;

QString AppUpdater::feedURL(const QString& host, const QString& app)
{
    return QStringLiteral("https://%1/%2/updates/appcast.xml").arg(host, app);
}

void AppUpdater::start()
{
    start(ApplicationBundle::main());
}

void AppUpdater::start(const ApplicationBundle& bundle)
{
    // Marked before any test, so that a start that stops is never retried.
    if (m_started)
        return;
    m_started = true;
    if (!bundle.isApplicationBundle())
        return;
    const QVariantMap info = bundle.info();
    if (!hasSafeConfiguration(info, feedURL()))
        return;

    m_controller = std::make_unique<UpdateEngine>(info, this, m_engineOptions);
    m_controller->setSendsSystemProfile(false);
    observeEngine(*m_controller);
    if (m_controller->startUpdater()) {
        setIsAvailable(true);
        return;
    }
    for (const QMetaObject::Connection& observation : std::as_const(m_observations))
        disconnect(observation);
    m_observations.clear();
    m_controller.reset();
    setCanCheckForUpdates(false);
}

void AppUpdater::observeEngine(UpdateEngine& engine)
{
    // Each handler holds the wrapper and the engine weakly and reads the
    // engine's current value rather than the one carried by the notice; it
    // runs once at once so that the wrapper shows the engine's own setting
    // before the start. A notice from another thread is queued to the
    // wrapper's thread, and may arrive after a failed start deleted the
    // engine (disconnecting does not recall a queued notice).
    const auto observe = [this, &engine](auto signal, auto read, auto assign) {
        QPointer<AppUpdater> weak(this);
        QPointer<UpdateEngine> weakEngine(&engine);
        const auto handler = [weak, weakEngine, read, assign] {
            AppUpdater* updater = weak;
            const UpdateEngine* source = weakEngine;
            if (updater && source)
                (updater->*assign)((source->*read)());
        };
        m_observations.append(connect(&engine, signal, this, handler));
        handler();
    };
    observe(&UpdateEngine::canCheckForUpdatesChanged, &UpdateEngine::canCheckForUpdates,
        &AppUpdater::setCanCheckForUpdates);
    observe(&UpdateEngine::automaticallyChecksForUpdatesChanged, &UpdateEngine::automaticallyChecksForUpdates,
        &AppUpdater::setAutomaticallyChecksForUpdates);
}

bool AppUpdater::hasSafeConfiguration(const QVariantMap& info, const QString& feedURL)
{
    const auto isString = [&info](const QString& key) { return info.value(key).typeId() == QMetaType::QString; };
    const auto isBool = [&info](const QString& key, bool expected) {
        const QVariant value = info.value(key);
        return value.typeId() == QMetaType::Bool && value.toBool() == expected;
    };
    return isString(UpdateKeys::feedURL) && info.value(UpdateKeys::feedURL).toString() == feedURL
        && UpdateSignature::publicKey(info.value(UpdateKeys::publicKey)).has_value()
        && isBool(UpdateKeys::requireSignedFeed, true) && isBool(UpdateKeys::verifyBeforeExtraction, true)
        && isBool(UpdateKeys::allowAutomaticUpdates, false) && isBool(UpdateKeys::installAutomatically, false);
}

void AppUpdater::checkForUpdates()
{
    if (canRequestUpdate() && m_controller)
        m_controller->checkForUpdates();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (m_automaticallyChecksForUpdates != enabled) {
        m_automaticallyChecksForUpdates = enabled;
        Q_EMIT automaticallyChecksForUpdatesChanged(enabled);
    }
    // Also for a value the wrapper already holds: the engine may differ.
    if (m_controller && m_controller->automaticallyChecksForUpdates() != enabled)
        m_controller->setAutomaticallyChecksForUpdates(enabled);
}

void AppUpdater::setIsAvailable(bool available)
{
    if (m_isAvailable == available)
        return;
    m_isAvailable = available;
    Q_EMIT isAvailableChanged(available);
}

void AppUpdater::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

} // namespace DazizivUpdater
