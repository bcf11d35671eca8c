#pragma once

#include "Views/Deck/DeckFrameClock.h"
#include "Views/Deck/TurnedReels.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QPushButton>
#include <QVariantAnimation>
#include <optional>

namespace Zozodadi {

class AudioPlayer;
class MotionPreference;
class PrintedText;
class ReporterAssets;
class ReporterCounter;
class ReporterNeedle;
class SymbolIcons;

// The working half of the recorder face: everything on it that moves, lights
// up or can be pressed, laid transparent over the chassis at the same origin
// and size (the whole 1536 x 1024 design space), each element at its frame
// of the artwork. It shows the two reels turning while the audio plays, the
// VU needle, the rolling counter with its legend, the selector knob (its
// pointer up while playing, down otherwise), the key row and the label
// plate; invisible buttons over the chassis return to the start (beside the
// counter) and stop, skip back, skip forward and play or pause (on and around
// the knob). It keeps no state of its own: it shows the one player and
// calls its rewind(), skip() and toggle(); every control waits for the
// player to be ready. Every control is reached with Tab (round the knob
// from the left, then along the keys) and shows the focus edge; the plate's
// status and the counter's legend are readable texts.
//
// The reels, the needle and the counter draw on one frame clock, at most 30
// times a second, so that what moves on the deck is repainted in one pass;
// the reels take every tick while the audio plays and motion is allowed,
// and paused they follow the position when it moves. Under reduced motion they stand at rest whatever the
// position, and the knob turns at once. Outside its elements the deck takes
// no clicks, so what lies beneath it (the page, the player bar) gets them.
// The player and the motion choice must outlive the deck.
class ReporterTransport : public ReporterCanvas {
    Q_OBJECT
public:
    // Frames in the design space.
    static constexpr QRectF supplyReelFrame { 106, 116, 303, 303 };
    static constexpr QRectF takeUpReelFrame { 515, 116, 303, 303 };
    static constexpr QRectF needleFrame { 72, 560, 303, 285 };
    static constexpr QRectF counterFrame { 417, 651, 93, 36 };
    static constexpr QRectF legendFrame { 420, 696, 81, 18 };
    static constexpr QRectF rewindFrame { 522, 660, 24, 43 };
    static constexpr QRectF knobFrame { 640, 585, 141, 141 };
    static constexpr QRectF stopFrame { 677, 545, 65, 48 };
    static constexpr QRectF backFrame { 582, 615, 65, 48 };
    static constexpr QRectF forwardFrame { 775, 615, 65, 48 };
    // Only the circle of this diameter centred in the frame takes presses;
    // its focus edge runs round the circle.
    static constexpr QRectF centreFrame { 646, 591, 128, 133 };
    static constexpr qreal centreDiameter = 128;
    // Where the focus edge of each position above stands: round the mark the
    // chassis prints for it, clear of the mark and of the knob's ring (the
    // button to the start with its arrow, its left side in the narrow gap
    // the counter leaves; the stop's square; each skip's double triangle and
    // its "15").
    static constexpr QRectF rewindEdgeFrame { 518.5, 635, 36.5, 76 };
    static constexpr QRectF stopEdgeFrame { 693, 545, 35, 23 };
    static constexpr QRectF backEdgeFrame { 581, 621, 38, 48 };
    static constexpr QRectF forwardEdgeFrame { 802, 621, 38, 48 };
    static constexpr QRectF backKeyFrame { 588, 770, 76, 64 };
    static constexpr QRectF playKeyFrame { 673, 770, 76, 64 };
    static constexpr QRectF stopKeyFrame { 756, 770, 76, 64 };
    static constexpr QRectF plateFrame { 386, 757, 163, 89 };

    // The reels redraw at most this often.
    static constexpr int reelFrameMs = DeckFrameClock::frameMs;
    // The knob's turn between its two poses.
    static constexpr int knobTurnMs = 180;

    ReporterTransport(AudioPlayer& player, MotionPreference& motion, ReporterAssets& assets, SymbolIcons& icons,
        QWidget* parent = nullptr);

    // The plate's status line.
    static QString status(bool loading, bool playing);

    // The reels' turns as they are drawn now, in degrees, the take-up reel's
    // rest of 135° included.
    double supplyReelDegrees() const;
    double takeUpReelDegrees() const;
    // Whether the reels' redraw clock runs.
    bool reelsTurning() const { return m_turning; }
    // While the reels turn over the canvas's backdrop, their turning
    // parts: each frame draws a turned picture there straight over it.
    QRegion paintedInFull() const override;
    // The knob pointer's angle as drawn now.
    qreal knobAngle() const { return m_knobAngle; }
    // The clock the deck's moving parts draw by; the player bar draws the
    // position on it too.
    DeckFrameClock* frames() { return &m_frames; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* addHitArea(const QString& label, const QRectF& frame, const QRectF& edgeFrame, bool toolTip);
    QPushButton* addKey(const QString& label, const QRectF& frame);
    // The reel angles drawn for the player's position now.
    std::pair<double, double> reelAngles() const;
    // In widget pixels.
    QRect area(const QRectF& frame) const;
    // What of a reel's frame changes as it turns, in widget pixels: the
    // disc inside the grooved ring, in bands of whole rows that cover it.
    QRegion turningPart(const QRectF& frame) const;
    // The picture the canvas beneath draws itself from (its backdrop()),
    // when it lies at a whole device pixel from the deck's top left, and
    // that offset.
    std::optional<std::pair<QImage, QPoint>> pictureBeneath() const;

    void followPlaying();
    void followMotion();
    void followReady();
    void followStatus();
    void redrawReels();
    void turnKnob();
    void refreshKeyIcons();

    QPixmap reelPicture(QSize device) const;
    // How a reel at `degrees` is drawn now: while the reels turn, as the
    // picture nearest its angle (when the pictures fit their budget); else at
    // its exact angle. A reel drawn the same is not drawn again.
    double drawnDegrees(double degrees) const;
    void paintReels(QPainter& painter, const QRegion& region);
    void paintTexts(QPainter& painter, const QRegion& region) const;

    AudioPlayer& m_player;
    MotionPreference& m_motion;
    ReporterAssets& m_assets;
    SymbolIcons& m_icons;

    // Before the parts that draw by it.
    DeckFrameClock m_frames;
    ReporterNeedle* m_needle;
    ReporterCounter* m_counter;
    QList<QAbstractButton*> m_controls;
    QAbstractButton* m_centre = nullptr;
    QPushButton* m_backKey = nullptr;
    QPushButton* m_playKey = nullptr;
    QPushButton* m_stopKey = nullptr;
    PrintedText* m_statusText = nullptr;

    bool m_turning = false;
    // The reel's spokes and their windows reach to 0.885 of its radius; the
    // grooved ring outside them is the same at every angle.
    static constexpr qreal turningRadius = 0.9;
    static constexpr int turningBands = 12;
    TurnedReels m_turned;
    // How each reel was last drawn (drawnDegrees()).
    std::pair<double, double> m_reelsShown { 0, 0 };
    QVariantAnimation m_knobTurn;
    qreal m_knobAngle = 180;
};

} // namespace Zozodadi
