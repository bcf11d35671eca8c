#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// Packs an icon set folder ("<name>.iconset" holding one PNG per size and
// scale) into an ICNS container: the magic "icns" and the big-endian length
// of the whole file, then one element per picture, each its four-letter type,
// its big-endian length (header included) and the PNG bytes.
namespace Zozodadi::IcnsWriter {

// One picture of an icon set.
struct Picture {
    int size; // points
    int scale; // 1, or 2 for the double-density picture of the same size
    const char* type; // the container's element type for this size and scale

    int pixels() const { return size * scale; }
    // "icon_16x16.png", "icon_16x16@2x.png", …
    QString fileName() const;
};

// The ten pictures of an icon set, in the order they are drawn and packed:
// sizes 16, 32, 128, 256 and 512, each at scale 1 and then 2.
const std::array<Picture, 10>& pictures();

// The container of `elements` (type, PNG bytes), in the given order.
QByteArray container(const QList<std::pair<QByteArray, QByteArray>>& elements);

// The width and height a PNG's header declares; none when `png` does not
// start like a PNG.
std::optional<std::pair<quint32, quint32>> pngSize(const QByteArray& png);

// Packs the ten pictures of `iconsetFolder` into the file `icnsPath`. Every
// picture must be there as a PNG of its own pixel size. The file is replaced
// whole or not at all; false when a picture is missing or wrong, or when the
// file cannot be written.
bool write(const QString& iconsetFolder, const QString& icnsPath);

} // namespace Zozodadi::IcnsWriter
