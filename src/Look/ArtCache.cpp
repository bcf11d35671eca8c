#include "Look/ArtCache.h"

#include "Libraries/MemoryPages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

namespace Zozodadi {

namespace {

Q_LOGGING_CATEGORY(lcArtCache, "studio.daziziv.zozodadi.ArtCache")

// The entry: this mark, the image's width, height, format, bytes per line
// and device pixel ratio, then, from `pixelsAt` on (aligned for any
// format), its pixels as they lie in memory: nothing to decode on the way
// back.
constexpr char mark[] = "zozodadi-art-2";
constexpr qint64 pixelsAt = 64;
// Bytes read from each end of a source for its key.
constexpr qint64 sampled = 4096;
// No picture of the face comes near this; a larger header is no entry.
constexpr int largestSide = 16384;

// The bytes a key reads from each end of `source`, as the file is at
// `size` and `modified` (milliseconds). Read once for each state of the
// file: every new size of a window asks for each picture of the face
// again, on the window's thread, and would read the same bytes of the same
// files. Bytes read within a second of the file's last change are read
// again the next time: a change within the same tick of the clock would
// leave the file's size and time as they were.
QList<QByteArray> samplesOf(const QString& source, qint64 size, qint64 modified)
{
    struct Read {
        qint64 size;
        qint64 modified;
        qint64 readAt;
        QList<QByteArray> parts;
    };
    constexpr qint64 settledMs = 1000;
    static QMutex lock;
    static QHash<QString, Read> known;
    {
        const QMutexLocker held(&lock);
        const auto found = known.constFind(source);
        if (found != known.cend() && found->size == size && found->modified == modified
            && found->readAt - found->modified >= settledMs)
            return found->parts;
    }
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    QList<QByteArray> parts;
    QFile file(source);
    if (file.open(QIODevice::ReadOnly)) {
        parts.append(file.read(sampled));
        if (file.size() > sampled && file.seek(std::max(sampled, file.size() - sampled)))
            parts.append(file.read(sampled));
    }
    const QMutexLocker held(&lock);
    known.insert(source, { size, modified, readAt, parts });
    return parts;
}

} // namespace

ArtCache::ArtCache(QString folder)
    : m_folder(std::move(folder))
{
}

QString ArtCache::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/art");
}

QByteArray ArtCache::key(const QString& kind, const QString& recipe, const QStringList& sources, QSize pixels)
{
    // Computed for every picture of the face at every start: BLAKE2b, about
    // six times as fast as SHA-256 here, and no adversary to resist.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const auto add = [&](const QString& text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    };
    add(QString::fromLatin1(mark));
    add(QCoreApplication::applicationVersion());
    add(QString::fromLatin1(qVersion()));
    add(kind);
    add(recipe);
    add(QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()));
    for (const QString& source : sources) {
        const QFileInfo info(source);
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        add(QStringLiteral("%1:%2").arg(info.size()).arg(modified));
        for (const QByteArray& part : samplesOf(source, info.size(), modified))
            hash.addData(part);
    }
    return hash.result().toHex().left(32);
}

QString ArtCache::path(const QString& kind, const QByteArray& key) const
{
    return m_folder + QLatin1Char('/') + kind + QLatin1Char('-') + QString::fromLatin1(key) + QStringLiteral(".art");
}

std::optional<QImage> ArtCache::find(const QString& kind, const QByteArray& key) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    auto file = std::make_unique<QFile>(path(kind, key));
    if (!file->open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(file.get());
    QByteArray seen;
    qint32 width = 0, height = 0, format = 0, stride = 0;
    double ratio = 0;
    in >> seen >> width >> height >> format >> stride >> ratio;
    if (in.status() != QDataStream::Ok || seen != QByteArrayView(mark) || width <= 0 || height <= 0
        || width > largestSide || height > largestSide || format <= QImage::Format_Invalid
        || format >= QImage::NImageFormats || !(ratio > 0) || stride < width || stride % 4 != 0
        || file->pos() > pixelsAt || file->size() - pixelsAt != qint64(stride) * height)
        return std::nullopt;
    // The pixels are used where the file lies in memory: nothing is copied
    // until something writes to the picture, and the file stays open (and
    // mapped) as long as the picture lives.
    uchar* mapped = file->map(0, file->size(), QFileDevice::MapPrivateOption);
    if (!mapped)
        return std::nullopt;
    // A picture found is one about to be drawn, all of it.
    MemoryPages::mapAtOnce(mapped, file->size(), MemoryPages::Use::reading);
    QImage image(
        mapped + pixelsAt, width, height, stride, QImage::Format(format),
        [](void* owner) { delete static_cast<QFile*>(owner); }, file.get());
    if (image.isNull())
        return std::nullopt;
    file.release();
    image.setDevicePixelRatio(ratio);
    return image;
}

std::optional<QImage> ArtCache::keep(const QString& kind, const QByteArray& key, const QImage& image) const
{
    if (m_folder.isEmpty() || image.isNull())
        return std::nullopt;
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcArtCache).noquote() << QStringLiteral("Zozodadi: a pasta %1 não pôde ser criada").arg(m_folder);
        return std::nullopt;
    }
    QSaveFile file(path(kind, key));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcArtCache).noquote()
            << QStringLiteral("Zozodadi: %1 não pôde ser gravado: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    QDataStream out(&file);
    out << QByteArray(mark) << qint32(image.width()) << qint32(image.height()) << qint32(image.format())
        << qint32(image.bytesPerLine()) << double(image.devicePixelRatio());
    const QByteArray padding(int(pixelsAt - file.pos()), '\0');
    out.writeRawData(padding.constData(), int(padding.size()));
    out.writeRawData(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    if (out.status() != QDataStream::Ok || !file.commit()) {
        qCWarning(lcArtCache).noquote()
            << QStringLiteral("Zozodadi: %1 não pôde ser gravado: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    // The newest few of this kind stay.
    QDir folder(m_folder);
    const QFileInfoList entries = folder.entryInfoList({ kind + QStringLiteral("-*.art") }, QDir::Files, QDir::Time);
    for (qsizetype i = keptPerKind; i < entries.size(); ++i)
        QFile::remove(entries.at(i).filePath());
    return find(kind, key);
}

} // namespace Zozodadi
