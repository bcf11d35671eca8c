#pragma once

#include <QDir>
#include <QString>

namespace Zozodadi::AppResources {

// The folder name of the resource bundle that holds "Fonts" and "Reporter".
inline constexpr char bundleName[] = "Zozodadi_Zozodadi.bundle";

// The folder of the application bundle: "X.app" when the executable lies in
// "X.app/bin", else the executable's own folder.
QString applicationFolder(const QString& executableDir);

// The resource bundle of this process, found once on first use. When it is
// nowhere to be found the program stops: it cannot draw without it.
const QDir& bundle();

// The path of a resource of the bundle (a file, or a folder when the
// extension is empty), whether or not it exists.
QString resource(const QString& name, const QString& extension = {}, const QString& subfolder = {});

// Where the bundle lies for an executable in `executableDir`, tried in order:
// the resources folder of the application ("X.app/Resources" for
// "X.app/bin", the executable's own folder otherwise), the application's
// own folder, then `builtBundle` (the bundle of the build tree). Gives the
// first that exists; otherwise an empty path and, in `failure`, the message
// naming the last two places tried.
QString locateBundle(const QString& executableDir, const QString& builtBundle, QString* failure);

} // namespace Zozodadi::AppResources
