#include "Views/Window/ReporterWindowGeometry.h"

#include "Support/ReporterLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr qreal ratio = ReporterLayout::size.width() / ReporterLayout::size.height();

} // namespace

QColor ReporterWindowGeometry::background()
{
    return QColor::fromRgbF(0.15f, 0.15f, 0.14f);
}

std::optional<QSize> ReporterWindowGeometry::fitted(QSizeF content)
{
    const qreal w = content.width();
    const qreal h = content.height();
    if (std::abs(w - ratio * h) <= tolerance)
        return std::nullopt;
    const qreal width = std::max(ReporterLayout::minimum.width(), std::min(w, ratio * h));
    return QSize(qRound(width), qRound(width / ratio));
}

ReporterWindowGeometry* ReporterWindowGeometry::attach(QWidget* window, QWidget* content)
{
    return new ReporterWindowGeometry(window, content);
}

ReporterWindowGeometry::ReporterWindowGeometry(QWidget* window, QWidget* content)
    : QObject(window)
    , m_window(window)
    , m_content(content)
{
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, background());
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ReporterWindowGeometry::fit);
    window->installEventFilter(this);
}

bool ReporterWindowGeometry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // Restarted by every step of a drag: the fit waits for its end.
            m_settle.start();
            break;
        case QEvent::WindowStateChange:
            if (!fittable())
                m_settle.stop();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* ReporterWindowGeometry::fittable() const
{
    QWidget* window = m_window.data();
    if (!window || !window->isVisible()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return nullptr;
    return window;
}

void ReporterWindowGeometry::fit()
{
    QWidget* window = fittable();
    if (!window)
        return;
    const QSize size = window->size();
    if (m_asked) {
        // The window manager's answer to the last fit: kept, whatever it is.
        m_answer = size;
        m_asked.reset();
        return;
    }
    if (m_answer && size == *m_answer)
        return;
    m_answer.reset();
    // What the window holds besides the face (a menu bar) keeps its size.
    const QWidget* face = m_content.data();
    const QSize content = face ? face->size() : size;
    const std::optional<QSize> fit = fitted(QSizeF(content));
    if (!fit)
        return;
    const QSize target = *fit + (size - content);
    if (target == size)
        return;
    m_asked = target;
    window->resize(target);
    // A window manager may keep the size as it was: then no resize follows,
    // and the size as it stands is its answer.
    m_settle.start();
}

} // namespace Zozodadi
