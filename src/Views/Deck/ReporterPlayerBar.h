#pragma once

#include <QWidget>

namespace Zozodadi {

class AudioPlayer;
class DeckFrameClock;
class PrintedText;
class ReporterAssets;
class ReporterSlider;
class ReporterVolumeKnob;
class SymbolIcons;

// The strip under the deck: the elapsed and total time, the position slider
// over the whole production (with the player's error on one line under it
// when playback failed), a speaker glyph and the volume knob, in one row
// laid out in whatever rectangle it is given, in design units. It keeps no
// state: it shows the player and writes back only a seek when the slider
// moves (at once, on every change) and the volume when the knob turns. The
// slider waits for the player to be ready; the knob always works. The time
// is a readable text. The player must outlive the bar.
class ReporterPlayerBar : public QWidget {
    Q_OBJECT
public:
    // Design units.
    static constexpr qreal spacing = 24;
    static constexpr qreal timeWidth = 160;
    static constexpr qreal knobFrameWidth = 76, knobFrameHeight = 56;
    static constexpr qreal errorGap = 4;

    // With `frames` (the deck's clock), the position the player publishes
    // while playing is drawn on the deck's next frame, in the same pass of
    // the window as the reels, the needle and the counter, not in a pass of
    // its own; a seek and a drag are drawn at once.
    ReporterPlayerBar(AudioPlayer& player, ReporterAssets& assets, SymbolIcons& icons, QWidget* parent = nullptr,
        DeckFrameClock* frames = nullptr);

    // "1:15 / 10:00".
    static QString timeText(double time, double duration);
    // The slider's position for a time of a production: time / duration,
    // 0 while the duration is not positive.
    static double position(double time, double duration);

    ReporterSlider* slider() const { return m_slider; }
    ReporterVolumeKnob* knob() const { return m_knob; }
    // The error line under the slider; hidden without an error.
    QWidget* errorLine() const { return m_error; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal scale() const;
    void layOut();
    // In widget pixels.
    QRectF timeBox() const;
    QRectF glyphBox() const;
    void followTime();
    // The player's time changed: drawn now, or on the deck's next frame.
    void timeMoved();
    void followError();

    AudioPlayer& m_player;
    SymbolIcons& m_icons;
    ReporterSlider* m_slider;
    ReporterVolumeKnob* m_knob;
    QWidget* m_error;
    // The time as a screen reader reads it.
    PrintedText* m_timeText;
    QString m_timeShown;
    DeckFrameClock* m_frames;
    bool m_timeWaits = false;
};

} // namespace Zozodadi
