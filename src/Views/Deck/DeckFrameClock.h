#pragma once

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
class DeckFrameClock : public QObject {
    Q_OBJECT
public:
    // Under 30 frames a second.
    static constexpr int frameMs = 34;

    explicit DeckFrameClock(QObject* parent = nullptr);

    // Asks for the next tick; asking again before it comes changes nothing.
    void request();

Q_SIGNALS:
    void tick();

private:
    void fire();

    QTimer m_next;
    QElapsedTimer m_sinceTick;
};

} // namespace Zozodadi
