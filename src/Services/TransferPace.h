#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <chrono>

// The least a transfer must bring in each window of time from its first
// bytes on. A transfer's silence limit ends one that sends nothing, but a
// byte now and then keeps that from running out: a transfer that brings
// less than `leastBytes` in a window is a trickle, while a steady one goes
// on however long it takes. The pace is told as the bytes arrive; before
// the first, and when a transfer falls silent, its silence limit stands.
class TransferPace {
public:
    TransferPace(std::chrono::milliseconds window, qint64 leastBytes);

    // Counts `bytes` that arrived now; false when a window that ended before
    // they came brought less than its least.
    bool arrived(qint64 bytes);

    // What the user reads of a transfer that fell below its pace.
    static QString tooSlow();

private:
    QElapsedTimer m_clock;
    qint64 m_window;
    qint64 m_leastBytes;
    // Started at the first bytes. The window under way began at
    // m_windowStart (on m_clock) and has brought m_inWindow bytes.
    qint64 m_windowStart = 0;
    qint64 m_inWindow = 0;
};
