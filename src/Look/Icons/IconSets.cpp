#include "Look/Icons/IconArt.h"

#include "Look/Icons/IcnsWriter.h"
#include "Services/WholeFile.h"

#include <QDir>
#include <QFile>

// Writing the icons to disk as icon sets packed into containers.
namespace Zozodadi::IconArt {

namespace {

[[noreturn]] void failWrite(const QString& path)
{
    throw FileError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(path)));
}

// One icon set: its ten pictures written into "<name>.iconset", then packed
// into "<name>.icns" beside it.
void writeIcns(const QString& name, const QString& folder, const std::function<Image(qreal)>& draw)
{
    const QString iconset = folder + QLatin1Char('/') + name + QLatin1String(".iconset");
    QDir(iconset).removeRecursively(); // a leftover of a failed run; if it stays, creating it fails below
    if (!QDir().mkdir(iconset))
        throw FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(iconset)));
    for (const IcnsWriter::Picture& picture : IcnsWriter::pictures()) {
        const QByteArray bytes = png(draw(picture.pixels()), picture.pixels());
        const QString file = iconset + QLatin1Char('/') + picture.fileName();
        if (WholeFile::replace(file, bytes, WholeFile::Access::user))
            failWrite(file);
    }
    const QString icns = folder + QLatin1Char('/') + name + QLatin1String(".icns");
    if (!IcnsWriter::write(iconset, icns))
        failWrite(icns); // the icon set stays for a look at what went wrong
    QDir(iconset).removeRecursively();
}

} // namespace

void renderAll(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(folder)));
    writeIcns(QStringLiteral("Zozodadi"), folder, appIcon);
    writeIcns(QStringLiteral("Caderno"), folder, [](qreal size) { return documentIcon(size); });
}

} // namespace Zozodadi::IconArt
