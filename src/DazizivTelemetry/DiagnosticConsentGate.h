#pragma once

#include <QMutex>
#include <QMutexLocker>

namespace DazizivTelemetry {

// The crash-report consent as the client's hook sees it, on the client's
// threads. The module's one lock. A new gate is closed.
class DiagnosticConsentGate final {
public:
    bool enabled() const
    {
        QMutexLocker locker(&m_lock);
        return m_value;
    }
    void setEnabled(bool enabled)
    {
        QMutexLocker locker(&m_lock);
        m_value = enabled;
    }

private:
    mutable QMutex m_lock;
    bool m_value = false;
};

} // namespace DazizivTelemetry
