#include "Support/BundledFonts.h"

#include "Support/AppResources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QSet>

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

bool isFontFile(const QFileInfo& file)
{
    // Case-sensitive on purpose: the bundle is built with lower-case names.
    const QString suffix = file.suffix();
    return suffix == QLatin1String("ttf") || suffix == QLatin1String("otf");
}

} // namespace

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
    registerFolder(AppResources::resource(QStringLiteral("Fonts")));
}

} // namespace Zozodadi::BundledFonts
