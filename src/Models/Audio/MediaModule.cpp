#include "Models/Audio/MediaModule.h"

#include "Desktop/AppResources.h"
#include "Libraries/FFmpegLog.h"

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

struct Loaded {
    std::once_flag once;
    MakeMediaPlayback make = nullptr;
};

Loaded& loaded()
{
    static Loaded module;
    return module;
}

MakeMediaPlayback load()
{
    const QStringList tried = places(QCoreApplication::applicationDirPath());
    QStringList failures;
    for (const QString& place : tried) {
        const QString path = place + QLatin1Char('/') + fileName;
        if (!QFile::exists(path))
            continue;
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failures.append(QString::fromLocal8Bit(dlerror()));
            continue;
        }
        if (auto* make = reinterpret_cast<MakeMediaPlayback>(dlsym(handle, makeMediaPlaybackName)))
            return make;
        failures.append(path + QStringLiteral(": sem ") + QLatin1String(makeMediaPlaybackName));
    }
    qCWarning(lcMedia).noquote() << QStringLiteral("Zozodadi: módulo de mídia indisponível (%1 em %2)%3")
                                        .arg(fileName, tried.join(QStringLiteral(", ")),
                                            failures.isEmpty() ? QString()
                                                               : QStringLiteral(": ") + failures.join(u"; "));
    return nullptr;
}

} // namespace

QStringList places(const QString& executableDir)
{
    const QString own = QDir::cleanPath(QDir(executableDir).absoluteFilePath(QStringLiteral("../lib")));
    if (AppResources::applicationFolder(executableDir) != QDir(executableDir).absolutePath())
        return { own };
    return { own, QStringLiteral(ZOZODADI_BUILT_MEDIA_MODULE_DIR) };
}

bool isLoaded()
{
    return loaded().make != nullptr;
}

MediaPlayback::Owner make()
{
    Loaded& module = loaded();
    std::call_once(module.once, [&module] { module.make = load(); });
    if (!module.make)
        return nullptr;
    // The playback decodes with the FFmpeg libraries, which the
    // program loads only now.
    FFmpegLog::keepToErrors();
    return MediaPlayback::Owner(module.make());
}

} // namespace Zozodadi::MediaModule
