#include "Look/BundledFonts.h"

#include "Desktop/AppResources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>

namespace Zozodadi::BundledFonts {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "studio.daziziv.zozodadi.Fonts")

// Qt would add a file registered twice as a second copy of its faces; the
// paths done in this process are remembered so a second run passes them over.
QSet<QString>& registeredPaths()
{
    static QSet<QString> paths;
    return paths;
}

// Fontconfig would add a folder handed over twice as a second copy too.
QSet<QString>& scannedFolders()
{
    static QSet<QString> folders;
    return folders;
}

bool isFontFile(const QFileInfo& file)
{
    // Case-sensitive on purpose: the bundle is built with lower-case names.
    const QString suffix = file.suffix();
    return suffix == QLatin1String("ttf") || suffix == QLatin1String("otf");
}

// The families and files of the faces fontconfig holds from `folder`.
struct Scanned {
    QSet<QString> families;
    QSet<QString> paths;
};

Scanned scannedFrom(const QString& folder)
{
    Scanned scanned;
    const QString prefix = folder + QLatin1Char('/');
    const FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        const QString path = QFile::decodeName(reinterpret_cast<const char*>(file));
        if (!path.startsWith(prefix))
            continue;
        scanned.paths.insert(path);
        scanned.families.insert(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    }
    return scanned;
}

} // namespace

QStringList scanFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty() || scannedFolders().contains(canonical))
        return {};
    scannedFolders().insert(canonical);
    const QByteArray encoded = QFile::encodeName(canonical);
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(encoded.constData())))
        return {};
    const Scanned scanned = scannedFrom(canonical);
    if (scanned.families.isEmpty())
        return {};
    // Asking for the families fills Qt's database now, which the first text
    // drawn would do anyway; a family missing means Qt filled it before, or
    // not from fontconfig.
    const QStringList known = QFontDatabase::families();
    for (const QString& family : scanned.families) {
        if (!known.contains(family))
            return {};
    }
    QStringList registered;
    const QFileInfoList entries = QDir(canonical).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : entries) {
        const QString path = file.canonicalFilePath();
        if (!isFontFile(file) || !scanned.paths.contains(path) || registeredPaths().contains(path))
            continue;
        registeredPaths().insert(path);
        registered.append(file.fileName());
    }
    return registered;
}

QStringList registerFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        Q_ASSERT_X(false, "BundledFonts", "Pasta Fonts ausente do bundle");
        return {};
    }
    QStringList registered;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : entries) {
        if (!isFontFile(file))
            continue;
        const QString path = file.canonicalFilePath();
        if (registeredPaths().contains(path))
            continue;
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCWarning(lcFonts).noquote()
                << QStringLiteral("Zozodadi: falha ao registrar fonte %1").arg(file.fileName());
            continue;
        }
        registeredPaths().insert(path);
        registered.append(file.fileName());
    }
    return registered;
}

void registerFonts()
{
    const QString folder = AppResources::resource(QStringLiteral("Fonts"));
    if (scanFolder(folder).isEmpty())
        registerFolder(folder);
}

std::shared_future<void> readConfigurationInBackground()
{
    return std::async(std::launch::async, [] { FcInit(); }).share();
}

QFuture<void> registerFontsInBackground(std::shared_future<void> configuration)
{
    return QtConcurrent::run([configuration = std::move(configuration)] {
        if (configuration.valid())
            configuration.wait();
        registerFonts();
    });
}

} // namespace Zozodadi::BundledFonts
