#pragma once

#include <QtGlobal>

namespace Zozodadi {

// Tells the answer to the latest request of one kind from the answers to the
// requests it replaced. Each request takes a ticket as it leaves; its answer
// is taken in only while no later request of the kind has taken one. An
// answer coming after a later question is thus dropped even when both asked
// the same thing: the later answer follows and is the fresher one.
class RequestTickets {
public:
    using Ticket = quint64;

    // For a request leaving now: every ticket taken before is outdated.
    Ticket take() { return ++m_latest; }
    // The ticket of the latest request, which whatever the requests show
    // stems from; 0 before the first.
    Ticket latest() const { return m_latest; }
    bool isLatest(Ticket ticket) const { return ticket == m_latest; }

private:
    Ticket m_latest = 0;
};

} // namespace Zozodadi
