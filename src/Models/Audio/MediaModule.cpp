/*
 * Loads the media module on first use and passes each call through to the module's entry table, or
 * refuses the call when the module cannot be loaded. entry() runs load() at most once per process,
 * under a once flag, and keeps its result. A null result is kept too, so a failed load is neither
 * tried nor logged again. isLoaded() only reads that kept result and never loads anything.
 */
#include "Models/Audio/MediaModule.h"

#include "Desktop/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <dlfcn.h>
#include <mutex>

namespace Zozodadi::MediaModule {

namespace {

Q_LOGGING_CATEGORY(lcMedia, "studio.daziziv.zozodadi.Media")

const QString fileName = QStringLiteral("libzozodadi_media.so");

const MediaEntry* load()
{
    const QStringList tried = places(QCoreApplication::applicationDirPath());
    QStringList failures;
    // Folders are tried in the order places() gives; the first file that opens and exports the
    // entry point wins. A folder without the file adds no failure; a file that will not open, or
    // that lacks the entry point, adds its reason.
    for (const QString& place : tried) {
        const QString path = place + QLatin1Char('/') + fileName;
        if (!QFile::exists(path))
            continue;
        // Every library the module needs, and every function of theirs it
        // calls, is found now or the load fails.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failures.append(QString::fromLocal8Bit(dlerror()));
            continue;
        }
        // The entry point is called only here; its table is kept by entry() for the rest of the
        // process.
        if (auto* entry = reinterpret_cast<MediaEntryPoint>(dlsym(handle, mediaEntryName)))
            return entry();
        failures.append(path + QStringLiteral(": sem ") + QLatin1String(mediaEntryName));
    }
    qCWarning(lcMedia).noquote() << QStringLiteral("Zozodadi: módulo de mídia indisponível (%1 em %2)%3")
                                        .arg(fileName, tried.join(QStringLiteral(", ")),
                                            failures.isEmpty() ? QString()
                                                               : QStringLiteral(": ") + failures.join(u"; "));
    return nullptr;
}

struct Loaded {
    std::once_flag once;
    const MediaEntry* entry = nullptr;
};

Loaded& loaded()
{
    static Loaded module;
    return module;
}

const MediaEntry* entry()
{
    Loaded& module = loaded();
    std::call_once(module.once, [&module] { module.entry = load(); });
    return module.entry;
}

} // namespace

QStringList places(const QString& executableDir)
{
    // For executableDir "/opt/app/bin" this is "/opt/app/lib".
    const QString own = QDir::cleanPath(QDir(executableDir).absoluteFilePath(QStringLiteral("../lib")));
    // The build-time folder is added, after the program's own "lib", only when applicationFolder()
    // gives back the executable's own folder.
    if (AppResources::applicationFolder(executableDir) != QDir(executableDir).absolutePath())
        return { own };
    return { own, QStringLiteral(ZOZODADI_BUILT_MEDIA_MODULE_DIR) };
}

bool isLoaded()
{
    return loaded().entry != nullptr;
}

std::unique_ptr<SoundPlayer> makePlayer()
{
    const MediaEntry* module = entry();
    // The module hands over a raw player, which is owned from here on.
    return std::unique_ptr<SoundPlayer>(module ? module->makePlayer() : nullptr);
}

SoundPlayerFactory playerFactory()
{
    // The module is not loaded until the engine asks for its first player.
    return [] { return makePlayer(); };
}

std::optional<MediaEntry::WriteFailure> writeAac(
    const QString& path, const std::vector<float>& samples, int rate, int bitRate)
{
    if (const MediaEntry* module = entry())
        return module->writeAac(path, samples, rate, bitRate);
    return MediaEntry::WriteFailure { QStringLiteral("módulo de mídia indisponível"), 0, {} };
}

MediaEntry::EnvelopeRead readEnvelope(const QString& path, const std::atomic_bool& cancelled)
{
    if (const MediaEntry* module = entry())
        return module->readEnvelope(path, cancelled);
    return { {}, MediaEntry::EnvelopeRead::Failure::NoModule };
}

bool serverAnswers(std::chrono::milliseconds limit)
{
    const MediaEntry* module = entry();
    // Without the module, this gives false without calling anything.
    return module && module->serverAnswers(limit);
}

} // namespace Zozodadi::MediaModule
