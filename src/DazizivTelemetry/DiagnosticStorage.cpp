/*
 * Keeps crash data in one private folder per consent period under a base folder, with a settings
 * key naming the current period. directoryForConsentedRun reuses the stored generation or makes a
 * new one, and creates its folder before it stores the key. revoke drops the key and then deletes
 * the whole base folder, so the next consented run starts a fresh generation.
 */
#include "DazizivTelemetry/DiagnosticStorage.h"

#include "DazizivTelemetry/TelemetrySupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace DazizivTelemetry {

const QString DiagnosticStorage::generationKey = QStringLiteral("betaDiagnosticsGeneration");

namespace {

// Creates `path` and its missing parents, each new folder readable by its
// owner only.
bool makePrivatePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // Walks up the path until it reaches an existing folder. A file standing where a folder is
    // needed stops the whole chain, and a folder that already exists keeps its permissions.
    if (info.exists() || !makePrivatePath(info.absolutePath()))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

DiagnosticStorage::DiagnosticStorage(
    const QString& bundleIdentifier, std::shared_ptr<QSettings> defaults, std::optional<QString> base, Remove remove)
    : m_defaults(defaults ? std::move(defaults) : std::make_shared<QSettings>())
    , m_base(base.value_or(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/')
          + bundleIdentifier + QStringLiteral("/BetaDiagnostics")))
    , m_remove(remove ? std::move(remove) : [](const QString& path) { return QDir(path).removeRecursively(); })
{
}

std::optional<QString> DiagnosticStorage::directoryForConsentedRun()
{
    const QUuid generation = parseUuidText(m_defaults->value(generationKey).toString()).value_or(QUuid::createUuid());
    const QString folder = QDir(m_base).filePath(uuidText(generation));
    if (!makePrivatePath(folder))
        return std::nullopt;
    m_defaults->setValue(generationKey, uuidText(generation));
    // Written through at once: a crash soon after must still find its
    // generation at the next start.
    m_defaults->sync();
    return folder;
}

void DiagnosticStorage::revoke()
{
    m_defaults->remove(generationKey);
    m_defaults->sync();
    m_remove(m_base);
}

} // namespace DazizivTelemetry
