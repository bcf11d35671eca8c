#include "Views/Window/ReporterWindowGeometry.h"

#include "Look/ReporterLayout.h"
#include "Views/Placement/WindowFit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>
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

std::optional<QSize> ReporterWindowGeometry::fitted(QSizeF content, QSizeF smallest, QSizeF largest)
{
    const qreal w = content.width();
    const qreal h = content.height();
    if (std::abs(w - ratio * h) <= tolerance && w <= largest.width() + tolerance)
        return std::nullopt;
    const qreal width = std::min(largest.width(), std::max(smallest.width(), std::min(w, ratio * h)));
    return QSize(qRound(width), qRound(width / ratio));
}

QSize ReporterWindowGeometry::largest(QSize room)
{
    // Whole pixels within the room, the height of the width's 3:2.
    const int width = std::max(1, std::min(room.width(), int(std::floor(room.height() * ratio))));
    return { width, std::max(1, int(std::floor(width / ratio))) };
}

QSize ReporterWindowGeometry::smallest(QSize room)
{
    const QSize minimum = ReporterLayout::minimum.toSize();
    if (room.width() >= minimum.width() && room.height() >= minimum.height())
        return minimum;
    return largest(room);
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
        case QEvent::Polish:
            // Before the window is sized to open, so that it may open
            // within a small screen.
            applyScreen();
            break;
        case QEvent::Show:
            applyScreen();
            if (QWindow* handle = m_window->windowHandle(); handle && !m_screenWatched) {
                m_screenWatched = true;
                connect(handle, &QWindow::screenChanged, this, [this] {
                    applyScreen();
                    m_settle.start();
                });
            }
            // Drawn at 3:2 from its first frame on.
            fit();
            break;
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
    // The frame a window manager put round the window since may leave the
    // face less room.
    applyScreen();
    // What the window holds besides the face (a menu bar) keeps its size.
    const QWidget* face = m_content.data();
    const QSize content = face ? face->size() : size;
    const std::optional<QSize> fit = fitted(QSizeF(content), QSizeF(m_smallest), m_largest);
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

namespace Zozodadi {

void ReporterWindowGeometry::applyScreen()
{
    QWidget* window = m_window.data();
    QWidget* face = m_content.data();
    if (!window)
        return;
    // What the window holds besides the face (a menu bar), once laid out.
    QSize besides;
    if (face && face != window) {
        if (QLayout* layout = window->layout())
            layout->activate();
        besides = window->size() - face->size();
    }
    const QSize room = WindowFit::roomSize(window).shrunkBy(QMargins(0, 0, besides.width(), besides.height()));
    m_smallest = smallest(room);
    // Larger than the screen only when the screen is larger than a window
    // can be.
    m_largest = room.width() >= QWIDGETSIZE_MAX / 2 ? unbounded : QSizeF(largest(room));
    if (face)
        face->setMinimumSize(m_smallest);
    else
        window->setMinimumSize(m_smallest);
}

} // namespace Zozodadi
