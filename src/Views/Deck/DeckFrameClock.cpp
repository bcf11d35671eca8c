#include "Views/Deck/DeckFrameClock.h"

namespace Zozodadi {

DeckFrameClock::DeckFrameClock(QObject* parent)
    : QObject(parent)
{
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &DeckFrameClock::fire);
}

bool DeckFrameClock::beating() const
{
    return m_sinceBeat.isValid() && m_sinceBeat.nsecsElapsed() < qint64(frameMs) * 1'500'000;
}

void DeckFrameClock::request()
{
    const qint64 frameNs = qint64(frameMs) * 1'000'000;
    if (beating()) {
        // The next beat ticks; the timer only stands in for a beat that
        // does not come.
        m_requested = true;
        if (!m_next.isActive())
            m_next.start(int((2 * frameNs - m_sinceBeat.nsecsElapsed() + 999'999) / 1'000'000));
        return;
    }
    const qint64 since = m_sinceTick.isValid() ? m_sinceTick.nsecsElapsed() : frameNs;
    // After a frame or more at rest the first change is drawn at once, as is
    // one that comes when the next tick is due anyway (the poll); otherwise
    // the clock is running and the others take its next tick.
    if (since >= frameNs - earlyNs) {
        m_next.stop();
        fire();
    } else {
        m_requested = true;
        if (!m_next.isActive())
            m_next.start(int((frameNs - since + 999'999) / 1'000'000));
    }
}

void DeckFrameClock::beat()
{
    m_sinceBeat.start();
    if (!m_requested)
        return;
    m_next.stop();
    fire();
}

void DeckFrameClock::fire()
{
    m_requested = false;
    m_sinceTick.start();
    Q_EMIT tick();
}

} // namespace Zozodadi
