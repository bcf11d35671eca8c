#include "Views/Deck/DeckFrameClock.h"

namespace Zozodadi {

DeckFrameClock::DeckFrameClock(QObject* parent)
    : QObject(parent)
{
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &DeckFrameClock::fire);
}

void DeckFrameClock::request()
{
    if (m_next.isActive())
        return;
    const qint64 since = m_sinceTick.isValid() ? m_sinceTick.elapsed() : frameMs;
    // After a frame or more at rest the first change is drawn at once; while
    // anything moves the clock is running and the others take its next tick.
    if (since >= frameMs)
        fire();
    else
        m_next.start(int(frameMs - since));
}

void DeckFrameClock::fire()
{
    m_sinceTick.start();
    Q_EMIT tick();
}

} // namespace Zozodadi
