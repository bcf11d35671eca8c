/*
 * Packs a folder of ten PNG pictures into one ICNS container and writes it out whole. write reads
 * each picture that pictures() names and uses pngSize to check that its declared width and height
 * match the picture's pixel count. It then hands the list to container, which sums every length
 * first so that the outer header can carry the final size before any element is appended.
 */
#include "Look/Icons/IcnsWriter.h"

#include "Services/WholeFile.h"

#include <QFile>
#include <QtEndian>

namespace Zozodadi::IcnsWriter {

namespace {

constexpr int headerLength = 8; // four-letter type, then a 32-bit length

void appendHeader(QByteArray& out, const QByteArray& type, qsizetype length)
{
    out.append(type);
    char bigEndian[4];
    qToBigEndian(quint32(length), bigEndian);
    out.append(bigEndian, 4);
}

} // namespace

QString Picture::fileName() const
{
    return QStringLiteral("icon_%1x%1%2.png").arg(size).arg(scale == 2 ? QStringLiteral("@2x") : QString());
}

const std::array<Picture, 10>& pictures()
{
    static const std::array<Picture, 10> list { {
        { 16, 1, "icp4" },
        { 16, 2, "ic11" },
        { 32, 1, "icp5" },
        { 32, 2, "ic12" },
        { 128, 1, "ic07" },
        { 128, 2, "ic13" },
        { 256, 1, "ic08" },
        { 256, 2, "ic14" },
        { 512, 1, "ic09" },
        { 512, 2, "ic10" },
    } };
    return list;
}

QByteArray container(const QList<std::pair<QByteArray, QByteArray>>& elements)
{
    // Example: one 100-byte PNG gives a total of 8 + 8 + 100 = 116, and its element header says
    // 108.
    qsizetype total = headerLength;
    for (const auto& [type, data] : elements)
        total += headerLength + data.size();
    QByteArray out;
    out.reserve(total);
    appendHeader(out, QByteArrayLiteral("icns"), total);
    for (const auto& [type, data] : elements) {
        appendHeader(out, type, headerLength + data.size());
        out.append(data);
    }
    return out;
}

std::optional<std::pair<quint32, quint32>> pngSize(const QByteArray& png)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    static const QByteArray signature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    // 24 bytes reach the end of the height: signature at 0–7, chunk length at 8–11, "IHDR" at
    // 12–15, width at 16–19, height at 20–23.
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return std::nullopt;
    return std::pair { qFromBigEndian<quint32>(png.constData() + 16), qFromBigEndian<quint32>(png.constData() + 20) };
}

bool write(const QString& iconsetFolder, const QString& icnsPath)
{
    QList<std::pair<QByteArray, QByteArray>> elements;
    for (const Picture& picture : pictures()) {
        QFile file(iconsetFolder + QLatin1Char('/') + picture.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray png = file.readAll();
        const auto size = pngSize(png);
        const auto pixels = quint32(picture.pixels());
        // A 32-point picture at scale 2 must declare exactly 64 by 64 pixels.
        if (!size || *size != std::pair { pixels, pixels })
            return false;
        elements.append({ QByteArray(picture.type), png });
    }
    // The result is inverted, so a true from replace counts as a failure here.
    return !WholeFile::replace(icnsPath, container(elements), WholeFile::Access::user);
}

} // namespace Zozodadi::IcnsWriter
