#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>

namespace Zozodadi {

// The reel looks the same every third of a turn: while the reels turn they
// are drawn from pictures of that third, 3° apart (so at most 1.5° from
// their angle, which at the frame rate of a turning reel no eye tells),
// each made the first time it is shown and all dropped when the reels
// stand. Past the budget (pictures larger than about 640 x 640 device
// pixels) there are none, and the reels are turned at every frame instead.
class TurnedReels {
public:
    static constexpr double symmetry = 120;
    static constexpr int angles = 40;
    static constexpr qint64 budget = qint64(64) << 20;

    // Whether the pictures of a reel of `device` pixels fit the budget.
    static bool fit(QSize device);
    // The picture nearest `degrees`.
    static int index(double degrees);
    // The angle, in degrees within a third of a turn, the picture `index`
    // shows the reel at.
    static double degreesOf(int index) { return index * symmetry / angles; }

    // `reel` (the whole reel at `reel.size()` device pixels) turned about
    // its centre to the picture `index`, in device pixels one for one; null
    // past the budget. The pictures of another size are dropped.
    QPixmap picture(const QPixmap& reel, int index);
    void clear();

private:
    QList<QPixmap> m_pictures;
    QSize m_size;
};

} // namespace Zozodadi
