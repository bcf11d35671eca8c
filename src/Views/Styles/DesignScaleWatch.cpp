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
    m_rest.setSingleShot(true);
    m_rest.setInterval(restAfter);
    connect(&m_rest, &QTimer::timeout, this, &DesignScaleWatch::follow);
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
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        m_rest.stop();
        follow();
    } else if (event->type() == QEvent::Resize) {
        // Each new size of a shown view puts the rest off again; back at
        // the scale it has, there is nothing to wait for.
        if (m_when != When::atRest || !m_view->isVisible())
            follow();
        else if (qFuzzyCompare(designScale(m_view), m_scale))
            m_rest.stop();
        else
            m_rest.start();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Zozodadi
