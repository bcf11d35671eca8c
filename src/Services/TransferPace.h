#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace Zozodadi {

// The least a transfer must bring in over time: `leastBytes` each `window`.
// Its silence limit ends a transfer that sends nothing for that long, but a
// byte now and then keeps that limit from running out; the pace ends such a
// trickle, while a transfer that keeps it goes on however long it takes.
//
// The two limits agree: silence is the silence limit's to judge. A transfer
// that has kept its pace (a service that sent its bytes fast, say) may fall
// silent for anything short of its silence limit and go on; the pace never
// ends it for that pause. The rule that gives both is an account, kept from
// the first bytes on:
// - it starts full, fills with the bytes that arrive, and drains as time
//   passes, by `leastBytes` each `window`;
// - full, it holds what the pace asks in the silence limit (or in a window,
//   when that is longer): a full account lasts a whole silence, and bytes
//   brought far ahead of the pace buy a later trickle no more than that;
// - bytes that arrive when the account, with them, is short of what the
//   time since asked are a trickle's, and the transfer ends there.
// A trickle brings the account almost nothing, so it ends about a silence
// limit after it began or last kept its pace. Before the first bytes the
// pace does not run: a service may think long before it answers, and its
// silence limit alone stands.
class TransferPace {
public:
    TransferPace(std::chrono::milliseconds window, qint64 leastBytes, std::chrono::milliseconds silence);

    // Counts `bytes` that arrived now; false when the transfer fell short of
    // its pace by more than its account held.
    bool arrived(qint64 bytes);
    // The same, for bytes that arrived at `at` on a steady clock of the
    // caller's, the same for every call: tests tell the time themselves.
    bool arrived(qint64 bytes, std::chrono::milliseconds at);

    // What the user reads of a transfer that fell below its pace.
    static QString tooSlow();

private:
    QElapsedTimer m_clock;
    qint64 m_window;
    qint64 m_leastBytes;
    // The account, in bytes times the window's milliseconds, so that the
    // pace's share of a millisecond (`leastBytes` / `window`) stays whole:
    // a byte brings `m_window`, a millisecond takes `m_leastBytes`.
    qint64 m_fullAccount;
    qint64 m_account = 0;
    // When the account was last reckoned, on the caller's clock; none before
    // the first bytes.
    std::optional<qint64> m_reckoned;
};

} // namespace Zozodadi
