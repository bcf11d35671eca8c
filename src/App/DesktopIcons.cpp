// Build-time tool: draws the application icon and the notebook package's
// icon with the icon art the application itself draws, into the desktop's
// "hicolor" icon theme, as
//   <folder>/hicolor/<N>x<N>/apps/<application icon>.png
//   <folder>/hicolor/<N>x<N>/mimetypes/<package icon>.png
// for every size N given.
//
//   desktopicons <folder> <application icon> <package icon> <size>...

#include "Look/BundledFonts.h"
#include "Look/Icons/IconArt.h"
#include "Services/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

using namespace Zozodadi;

namespace {

bool write(const QString& path, const IconArt::Image& image, int pixels)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray bytes = IconArt::png(image, pixels);
    return !WholeFile::replace(path, bytes, WholeFile::Access::user);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fputs("usage: desktopicons <folder> <application icon> <package icon> <size>...\n", stderr);
        return 2;
    }
    // The document icon's lettering is in the faces the application ships.
    BundledFonts::registerFonts();
    const QString theme = arguments.at(1) + QStringLiteral("/hicolor/");
    for (const QString& given : arguments.mid(4)) {
        bool number = false;
        const int side = given.toInt(&number);
        if (!number || side <= 0) {
            std::fprintf(stderr, "desktopicons: not a size: %s\n", qPrintable(given));
            return 2;
        }
        const QString folder = theme + QStringLiteral("%1x%1/").arg(side);
        const QString app = folder + QStringLiteral("apps/") + arguments.at(2) + QStringLiteral(".png");
        const QString package = folder + QStringLiteral("mimetypes/") + arguments.at(3) + QStringLiteral(".png");
        try {
            if (!write(app, IconArt::appIcon(side), side) || !write(package, IconArt::documentIcon(side), side)) {
                std::fprintf(stderr, "desktopicons: cannot write into %s\n", qPrintable(folder));
                return 1;
            }
        } catch (const IconArt::FileError& error) {
            std::fprintf(stderr, "desktopicons: %s\n", error.what());
            return 1;
        }
    }
    return 0;
}
