#pragma once

#include <QFuture>
#include <QStringList>
#include <future>

namespace Zozodadi::BundledFonts {

// Registers the fonts of the resource bundle's "Fonts" folder for this
// process: through scanFolder where that works, else file by file with
// registerFolder. Called once at start-up, after the application object
// exists and before anything draws text or asks the font database, so the
// quicker first way can work. (`register` is a C++ keyword.)
void registerFonts();

// Loads fontconfig's configuration and the system's font lists (its
// configuration files parsed, its caches read: once per process) on a thread
// of its own. Called first thing, before the application object, so that
// this loading, most of what the first question to fontconfig costs, is done
// beside the application object's making instead of in the way of the
// fonts' registration. The future is done once it is loaded; a question
// asked meanwhile would load it once more for itself, as it would have
// without this.
std::shared_future<void> readConfigurationInBackground();

// registerFonts() on a worker thread, so that the fonts are scanned and Qt's
// font database is filled while the start sets up what draws no text. The
// worker first waits for `configuration` (the loading above): asked while
// it is under way, fontconfig would load a configuration of its own beside
// it, and throw one of them away. The caller waits for the future before
// anything lays out text or asks the font database, as it would call
// registerFonts() there.
QFuture<void> registerFontsInBackground(std::shared_future<void> configuration);

// Hands the whole of `folder` to fontconfig, which scans it once and keeps
// what it found in its cache under the user's cache folder, so later starts
// read one cache file instead of opening every font file. Qt reads
// fontconfig's list, application folders included, when it first fills its
// font database: this works only before that, and only where Qt's font
// database is fontconfig's. Gives the names of the folder's font files
// (as registerFolder takes them) once Qt lists every family fontconfig found
// there, and remembers them as registered; otherwise gives nothing and
// registers nothing Qt would know of.
QStringList scanFolder(const QString& folder);

// Registers every font file of `folder` (extension "ttf" or "otf", written in
// lower case) that this process has not registered yet, in listing order, and
// gives the names of the files registered now. A file that fails is logged and
// skipped. A missing folder is a packaging fault: a debug build stops, a
// release build goes on with the platform's substitute faces.
QStringList registerFolder(const QString& folder);

} // namespace Zozodadi::BundledFonts
