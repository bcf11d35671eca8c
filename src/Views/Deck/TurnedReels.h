#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>

namespace Zozodadi {

// The reel looks the same every third of a turn: while the reels turn they
// are drawn from pictures of that third, 3° apart (so at most 1.5° from
// their angle, which at the frame rate of a turning reel no eye tells).
// It is also its own mirror image about its upright axis, so a reel turned
// back by an angle is the one turned on by it, mirrored: only the pictures
// of the first half of the third are made, each the first time it is
// shown, and the others are theirs mirrored. That halves the pictures a
// turning reel cycles through, which at a dense screen's size are more than
// the processor's cache holds: each frame would wait for its picture to
// come from memory. All are dropped when the reels stand. Past the budget
// (pictures larger than about 880 x 880 device pixels) there are none, and
// the reels are turned at every frame instead.
class TurnedReels {
public:
    static constexpr double symmetry = 120;
    static constexpr int angles = 40;
    // The pictures made; the rest are their mirror images.
    static constexpr int made = angles / 2 + 1;
    static constexpr qint64 budget = qint64(64) << 20;

    // A picture of the reel turned, drawn mirrored left to right or as it is.
    struct Picture {
        QImage image;
        bool mirrored = false;
    };

    // Whether the pictures of a reel of `device` pixels fit the budget.
    static bool fit(QSize device);
    // The picture nearest `degrees`.
    static int index(double degrees);
    // The angle, in degrees within a third of a turn, the picture `index`
    // shows the reel at.
    static double degreesOf(int index) { return index * symmetry / angles; }

    // `reel` (the whole reel at `reel.size()` device pixels, the same
    // mirrored about its upright axis) turned about its centre to the
    // picture `index`, in device pixels one for one; null past the budget.
    // The pictures of another size are dropped.
    Picture picture(const QPixmap& reel, int index);
    void clear();

private:
    QList<QImage> m_pictures;
    QSize m_size;
};

} // namespace Zozodadi
