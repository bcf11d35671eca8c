#pragma once

#include <QString>
#include <QStringList>

namespace Zozodadi {

// What the process's arguments ask of a start, read as plain text before any
// application object exists (a mode without a window must not need a
// display). Each flag counts only as a whole argument with an argument after
// it: the first "--render-icons" decides the icon mode before any review
// flag is looked at; of "--review-reporter" and "--preview-reporter" the
// first one names the folder, and the run takes snapshots whenever
// "--review-reporter" stands anywhere. Relative folders are taken from the
// working directory. Every other argument ending in ".zozodadi" is a
// notebook file to open.
struct LaunchArguments {
    enum class Mode { normal, icons, review, preview };

    static constexpr char iconsFlag[] = "--render-icons";
    static constexpr char notebookExtension[] = ".zozodadi";

    Mode mode = Mode::normal;
    // The folder of the icon, review or preview mode, absolute.
    QString folder;
    // The notebook files, absolute, in their order.
    QStringList files;

    // `arguments` starts with the program.
    static LaunchArguments read(const QStringList& arguments, const QString& workingDirectory);

    // The icon and review modes also run where no display exists.
    bool runsWithoutDisplay() const { return mode == Mode::icons || mode == Mode::review; }

    bool operator==(const LaunchArguments&) const = default;
};

} // namespace Zozodadi
