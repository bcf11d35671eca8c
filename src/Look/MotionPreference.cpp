/*
 * Reads the stored choice once at construction, off when none is stored, and writes each real
 * change back to the settings before signalling it.
 */
#include "Look/MotionPreference.h"

namespace Zozodadi {

MotionPreference::MotionPreference(std::shared_ptr<QSettings> defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults ? std::move(defaults)
                          : std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi")))
    , m_reduceMotion(m_defaults->value(QLatin1String(key), false).toBool())
{
}

void MotionPreference::setReduceMotion(bool reduce)
{
    // An unchanged value neither rewrites the settings nor signals.
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    m_defaults->setValue(QLatin1String(key), reduce);
    Q_EMIT reduceMotionChanged(reduce);
}

} // namespace Zozodadi
