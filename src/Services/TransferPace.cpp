#include "Services/TransferPace.h"

#include <QString>

#include <algorithm>

TransferPace::TransferPace(std::chrono::milliseconds window, qint64 leastBytes)
    : m_window(std::max<qint64>(1, window.count()))
    , m_leastBytes(leastBytes)
{
}

bool TransferPace::arrived(qint64 bytes)
{
    if (!m_clock.isValid()) {
        if (bytes <= 0)
            return true;
        m_clock.start();
    }
    while (m_clock.elapsed() - m_windowStart >= m_window) {
        if (m_inWindow < m_leastBytes)
            return false;
        m_windowStart += m_window;
        m_inWindow = 0;
    }
    m_inWindow += bytes;
    return true;
}

QString TransferPace::tooSlow()
{
    return QStringLiteral("O serviço enviou a resposta devagar demais, e a transferência foi interrompida.");
}
