#pragma once

#include "Look/ArtCache.h"
#include "Look/ReporterLayout.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <future>
#include <optional>

namespace Zozodadi {

// Says that a picture asked for with ReporterAssets::ready() has been made.
class ArtArrival : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void made();
};

// The pictures of the recorder face, made from the bitmaps of the bundle's
// "Reporter" folder at the sizes the face is drawn at. A missing or unusable
// bitmap is a packaging fault that stops the program. Each picture is made
// from the smallest bitmap that holds it (the face has a bitmap at its
// design size and one at twice it; its key cap and slider thumb have small
// bitmaps of their own), and the bitmaps are let go once no making needs
// them: what the process keeps is the pictures it shows. The key cap, the
// slider thumb and the knob face carry a device pixel ratio so that their
// deviceIndependentSize() is their size in design units, whatever the
// resolution of their bitmap.
class ReporterAssets {
public:
    enum class Art { chassis, reel, selector, key, sliderThumb };

    // The assets of the resource bundle's "Reporter" folder, with the
    // pictures made from them kept in the user's cache.
    static ReporterAssets& shared();

    // `cacheFolder` keeps the pictures sized(); the empty text keeps none.
    explicit ReporterAssets(QString reporterFolder, QString cacheFolder = {});
    // Waits for the pictures being made in the background.
    ~ReporterAssets();
    ReporterAssets(const ReporterAssets&) = delete;
    ReporterAssets& operator=(const ReporterAssets&) = delete;

    // The whole picture of `art` as its bitmap gives it, read from the
    // bundle now and kept by no one but the caller: the face (from the
    // bitmap that holds `pixels`, or the largest), one tape reel, the knob
    // face (141 x 141 units), the unlit key cap with its round corners
    // (radius 6) made transparent (76 x 64 units), the position slider's
    // thumb with its round corners (radius 4) made transparent (25 x 33
    // units).
    QImage whole(Art art, QSize pixels = {});

    // `art` smoothly scaled to exactly `pixels` (device pixel ratio 1), or
    // at its own size with its own ratio when `pixels` is empty. Read from
    // the disk cache when this art was made at this size before; else made
    // from its bitmap and written there, and then held as the cache holds
    // it (its file mapped, not a copy of the process's own). The chassis
    // comes opaque (Format_RGB32). The last size of each art made or read
    // stays in memory too.
    QImage sized(Art art, QSize pixels = {});

    // Runs a making away from the caller.
    using Runner = std::function<QFuture<void>(std::function<void()>)>;
    // Whether ready() makes what it cannot have at once on a worker thread
    // (off: it makes it there and then, as sized() does). A first start, with
    // nothing in the cache, would otherwise keep the window black for as
    // long as the bitmaps take to decode and scale. `runner` runs each
    // making (none: on the assets' own threads, never Qt's shared pool, which
    // Qt's drawing hands large fills and scalings to and waits for).
    void setMakesInBackground(bool background, Runner runner = {});
    // sized(art, pixels) when it can be had at once: the last made in this
    // process, or kept in the disk cache. Otherwise, making in the
    // background, none: it is being made on a worker thread, and arrival()
    // says made() once it is made. One art is made at one size at a time:
    // asked at other sizes meanwhile (a window dragged through many), it is
    // made next at the last size asked, the others passed over. Main thread
    // only.
    std::optional<QImage> ready(Art art, QSize pixels = {});
    ArtArrival* arrival() { return &m_arrival; }
    // Whether any bitmap of the bundle is held, read for a making under way.
    bool holdsBitmaps();

    // Cuts `designRect` (design units) out of a picture whose pixel width
    // spans `sourceWidth` units (the whole face's, by default); outside a
    // rounded rectangle of `cornerRadius` units the cut is transparent, so
    // a cap cut from the opaque face sits on any background. The pixels are
    // the ones the rectangle covers, rounded out to whole pixels; should
    // that leave them out of the rectangle's proportions, they are resampled
    // to a whole number of pixels per unit, so that the cut always measures
    // exactly the rectangle's width x height.
    static QImage crop(const QImage& source, const QRectF& designRect, qreal cornerRadius = 0,
        qreal sourceWidth = ReporterLayout::size.width());
    // Cuts the knob face out of the knob bitmap, whose pixel width stands for
    // 1280 units.
    static QImage knobFace(const QImage& source);

private:
    // What an art is called in the cache, the bitmap it is made from (for
    // pictures `pixels` large), how it is made (the cut), and the making
    // of its whole picture from that bitmap.
    struct Recipe {
        QString kind;
        QString source;
        QString cut;
        std::function<QImage(const QImage&)> whole;
    };
    Recipe recipe(Art art, QSize pixels) const;
    QByteArray cacheKey(const Recipe& recipe, QSize pixels) const;
    std::optional<QImage> lastMade(Art art, QSize pixels);
    void keepMade(Art art, const QImage& image, QSize pixels);
    void makeWanted(Art art);

    // The bitmap `name`, read once for all the makings that need it at
    // the same time, and let go (letGoOfBitmaps()) once none is under way.
    QImage bitmap(const QString& name);
    void letGoOfBitmaps();
    QImage load(const QString& name) const;
    QString path(const QString& name) const;

    QString m_folder;
    ArtCache m_cache;

    ArtArrival m_arrival;
    bool m_background = false;
    Runner m_runner;
    // One thread fewer than the cores, so that the drawing thread keeps one.
    QThreadPool m_workers;
    QMutex m_lock;
    // The last picture made or read of each art, with the size it was
    // asked at.
    QHash<int, std::pair<QSize, QImage>> m_made;
    // The size each art is wanted at next, and the arts whose making is
    // queued or under way (one at a time for each art).
    QHash<int, QSize> m_wanted;
    QSet<int> m_queued;
    // The bitmaps read for the makings under way; makings outside the
    // background (sized() called directly) count in `m_direct`.
    QHash<QString, std::shared_future<QImage>> m_bitmaps;
    int m_direct = 0;
    QList<QFuture<void>> m_tasks;
};

} // namespace Zozodadi
