/*
 * Keeps a transfer's pace account, in bytes times window milliseconds; each arrived() call charges
 * the time since the last reckoning against the account plus the new bytes.
 */
#include "Services/TransferPace.h"

#include <QString>

#include <algorithm>

namespace Zozodadi {

TransferPace::TransferPace(std::chrono::milliseconds window, qint64 leastBytes, std::chrono::milliseconds silence)
    : m_window(std::max<qint64>(1, window.count()))
    , m_leastBytes(std::max<qint64>(0, leastBytes))
    , m_fullAccount(m_leastBytes * std::max(m_window, qint64(silence.count())))
{
    m_clock.start();
}

bool TransferPace::arrived(qint64 bytes)
{
    return arrived(bytes, std::chrono::milliseconds(m_clock.elapsed()));
}

bool TransferPace::arrived(qint64 bytes, std::chrono::milliseconds at)
{
    if (!m_reckoned) {
        // Empty reads before the first bytes neither start the account nor end the transfer.
        if (bytes <= 0)
            return true;
        m_reckoned = at.count();
        m_account = m_fullAccount;
    }
    const qint64 since = std::max<qint64>(0, at.count() - *m_reckoned);
    m_reckoned = std::max(*m_reckoned, qint64(at.count()));
    // With a 1000 ms window, 100 bytes each and 5000 ms silence, the full account is 500000; one
    // byte 6000 ms after the last reckoning brings 501000, and 501000 / 100 = 5010 < 6000 ends it,
    // while at 5000 ms it goes on and leaves 1000.
    const qint64 brought = m_account + std::max<qint64>(0, bytes) * m_window;
    // Compared by division, as the time since may be long enough for its
    // product with the pace to overflow.
    if (m_leastBytes > 0 && since > brought / m_leastBytes)
        return false;
    m_account = std::min(m_fullAccount, brought - since * m_leastBytes);
    return true;
}

QString TransferPace::tooSlow()
{
    return QStringLiteral("O serviço enviou a resposta devagar demais, e a transferência foi interrompida.");
}

} // namespace Zozodadi
