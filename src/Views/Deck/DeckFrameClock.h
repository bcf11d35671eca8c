#pragma once

#include "Models/Audio/AudioPlayer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace Zozodadi {

// The one clock the deck's moving parts draw by. A part asks for a frame
// when it has something new to show and draws on the next tick, which comes
// once a frame time has passed since the one before (within the asking
// call when it has).
// Every part that asked takes the same tick, so the reels, the needle and
// the counter repaint in one pass of the window, the chassis beneath them
// copied back once, instead of each on a timer of its own.
//
// While the audio plays, its position is polled once a frame time, and each
// poll asks for a frame. A part that goes on moving by itself (a counter
// wheel rolling) asks for the next frame within a tick; its wait ends at the
// next poll, which then ticks at once. Had it ended a little before the
// poll, that tick would draw the position the poll before read, and the
// poll, coming just after, would have to wait a whole frame: the frames
// would trail the polls, each costing two wake-ups of the program instead
// of one.
//
// Better still, the poll is the clock's beat (beat()): while it comes, once
// a frame time, every tick comes with it, a request made between two beats
// waiting for the next. A part that asks again within each tick then never
// sets the clock going on a timer of its own, out of step with the poll:
// the program wakes once a frame. Should the beat stop unannounced, the
// clock goes on by itself a frame later.
class DeckFrameClock : public QObject {
    Q_OBJECT
public:
    // The audio's poll's period: 28.6 frames a second.
    static constexpr int frameMs = AudioPlayer::pollMs;
    // How much sooner than a frame time after the last a request ticks, so a
    // poll a little early on its period still ticks at once: never 30 frames
    // a second.
    static constexpr qint64 earlyNs = 1'500'000;

    explicit DeckFrameClock(QObject* parent = nullptr);

    // Asks for the next tick; asking again before it comes changes nothing.
    void request();
    // The beat: ticks now when a tick was asked for since the last. Beats
    // a frame time apart or less keep the clock on them.
    void beat();

Q_SIGNALS:
    void tick();

private:
    void fire();
    // A beat came within the last frame time and a half.
    bool beating() const;

    QTimer m_next;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_sinceBeat;
    bool m_requested = false;
};

} // namespace Zozodadi
