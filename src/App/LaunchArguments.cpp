/*
 * Decides the start's mode, folder and files: the icon flag is checked first, then the reporter
 * review flags, and only then the plain file arguments.
 */
#include "App/LaunchArguments.h"

#include "Models/ReporterReview.h"

namespace Zozodadi {

LaunchArguments LaunchArguments::read(const QStringList& arguments, const QString& workingDirectory)
{
    LaunchArguments launch;
    // Searching from 1 skips the program; a trailing flag is ignored, and the other modes decide.
    const qsizetype icons = arguments.indexOf(QLatin1String(iconsFlag), 1);
    if (icons > 0 && icons + 1 < arguments.size()) {
        launch.mode = Mode::icons;
        launch.folder = ReporterReview::folderPath(arguments.at(icons + 1), workingDirectory);
        return launch;
    }
    if (const std::optional<QString> folder = ReporterReview::destination(arguments, workingDirectory)) {
        launch.mode = ReporterReview::captures(arguments) ? Mode::review : Mode::preview;
        launch.folder = *folder;
        return launch;
    }
    for (const QString& argument : arguments.mid(1)) {
        const QString path = ReporterReview::folderPath(argument, workingDirectory);
        // Dashed arguments never count as files, even when they end in the notebook extension.
        if (!argument.startsWith(u'-') && path.endsWith(QLatin1String(notebookExtension)))
            launch.files.append(path);
    }
    return launch;
}

} // namespace Zozodadi
