#pragma once

#include <QStringList>

namespace Zozodadi::BundledFonts {

// Registers the fonts of the resource bundle's "Fonts" folder for this
// process. Called once at start-up, after the application object exists and
// before any window is shown. (`register` is a C++ keyword.)
void registerFonts();

// Registers every font file of `folder` (extension "ttf" or "otf", written in
// lower case) that this process has not registered yet, in listing order, and
// gives the names of the files registered now. A file that fails is logged and
// skipped. A missing folder is a packaging fault: a debug build stops, a
// release build goes on with the platform's substitute faces.
QStringList registerFolder(const QString& folder);

} // namespace Zozodadi::BundledFonts
