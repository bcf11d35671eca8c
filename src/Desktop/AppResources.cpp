/*
 * Finds the process's resource bundle and builds paths into it. locateBundle tries the
 * application's resources folder, then the application folder, then the build-tree bundle. bundle
 * runs that search once from the executable's folder, keeps the result, and stops the program when
 * nothing is found. resource joins a subfolder, name and extension onto that kept folder.
 */
#include "Desktop/AppResources.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Zozodadi::AppResources {

QString applicationFolder(const QString& executableDir)
{
    const QDir dir(executableDir);
    QDir parent(dir);
    // For "/A/X.app/bin" this gives "/A/X.app". For "/A/bin" the parent "A" does not end in
    // ".app", so the folder stays "/A/bin".
    if (dir.dirName() == QLatin1String("bin") && parent.cdUp() && parent.dirName().endsWith(QLatin1String(".app")))
        return parent.absolutePath();
    return dir.absolutePath();
}

namespace {

QString resourcesFolder(const QString& executableDir)
{
    const QString application = applicationFolder(executableDir);
    // Outside an application bundle, the resources folder is the executable's folder itself, with
    // no "Resources" below it.
    if (application == QDir(executableDir).absolutePath())
        return application;
    return application + QLatin1String("/Resources");
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

} // namespace

QString locateBundle(const QString& executableDir, const QString& builtBundle, QString* failure)
{
    const QString name = QString::fromLatin1(bundleName);
    const QString inResources = resourcesFolder(executableDir) + QLatin1Char('/') + name;
    if (isFolder(inResources))
        return inResources;
    const QString beside = applicationFolder(executableDir) + QLatin1Char('/') + name;
    if (isFolder(beside))
        return beside;
    if (isFolder(builtBundle))
        return QDir(builtBundle).absolutePath();
    if (failure)
        *failure = QStringLiteral("could not load resource bundle: from %1 or %2").arg(beside, builtBundle);
    return {};
}

const QDir& bundle()
{
    // The static local is initialised once, on the first call, and later calls reuse it.
    static const QDir found = [] {
        QString failure;
        const QString path = locateBundle(
            QCoreApplication::applicationDirPath(), QString::fromUtf8(ZOZODADI_BUILT_RESOURCE_BUNDLE), &failure);
        if (path.isEmpty())
            qFatal("%s", qUtf8Printable(failure));
        return QDir(path);
    }();
    return found;
}

QString resource(const QString& name, const QString& extension, const QString& subfolder)
{
    // Name "a", extension "b" and subfolder "c" give "c/a.b" inside the bundle; with both empty,
    // just "a".
    QString relative = subfolder.isEmpty() ? name : subfolder + QLatin1Char('/') + name;
    if (!extension.isEmpty())
        relative += QLatin1Char('.') + extension;
    return bundle().filePath(relative);
}

} // namespace Zozodadi::AppResources
