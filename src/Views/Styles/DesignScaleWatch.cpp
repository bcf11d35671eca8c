#include "Views/Styles/DesignScaleWatch.h"

#include "Views/Styles/ReporterCanvas.h"

#include <QEvent>
#include <QWidget>

namespace Zozodadi {

DesignScaleWatch::DesignScaleWatch(QWidget* view, When when)
    : QObject(view)
    , m_view(view)
    , m_when(when)
    , m_scale(designScale(view))
{
    view->installEventFilter(this);
}

void DesignScaleWatch::follow()
{
    const qreal scale = designScale(m_view);
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        Q_EMIT scaleChanged(scale);
    }
}

bool DesignScaleWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        follow();
    return QObject::eventFilter(watched, event);
}

} // namespace Zozodadi
