#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

// Pictures made from the bundle's bitmaps at one size, kept on disk so that a
// later start reads the few megabytes it shows instead of decoding and
// scaling the large artwork again. An entry is found by a key made of what
// it was made from (each source file's size, modification time and first
// and last bytes, so a rebuilt or changed bitmap is another key), how it was
// made, its size and the program's version; an entry that does not read back
// whole is no entry. Each kind of picture keeps its few most recent sizes
// (a window dragged through many sizes leaves no trail of files). Writes are
// atomic; a folder that cannot be written only costs the next start its
// time.
class ArtCache {
public:
    // Entries kept per kind of picture.
    static constexpr int keptPerKind = 4;

    // The cache under `folder`; the empty text keeps nothing.
    explicit ArtCache(QString folder);
    // The folder of the user's cache for this program's pictures.
    static QString standardFolder();

    // The key of `kind` made by `recipe` from `sources` at `pixels`.
    static QByteArray key(const QString& kind, const QString& recipe, const QStringList& sources, QSize pixels);

    std::optional<QImage> find(const QString& kind, const QByteArray& key) const;
    // Writes `image` as the entry `key` of `kind` and gives it as found
    // there (its file mapped): none when it could not be written whole, the
    // reason logged, and any entry before it left as it was.
    std::optional<QImage> keep(const QString& kind, const QByteArray& key, const QImage& image) const;

    const QString& folder() const { return m_folder; }

private:
    QString path(const QString& kind, const QByteArray& key) const;

    QString m_folder;
};

} // namespace Zozodadi
