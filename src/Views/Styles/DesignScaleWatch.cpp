#include "Views/Styles/DesignScaleWatch.h"

#include "Views/Styles/ReporterCanvas.h"

#include <QEvent>
#include <QWidget>

namespace Zozodadi {

DesignScaleWatch::DesignScaleWatch(QWidget* view)
    : QObject(view)
    , m_view(view)
    , m_scale(designScale(view))
{
    view->installEventFilter(this);
}

bool DesignScaleWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const qreal scale = designScale(m_view);
        if (!qFuzzyCompare(scale, m_scale)) {
            m_scale = scale;
            Q_EMIT scaleChanged(scale);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Zozodadi
