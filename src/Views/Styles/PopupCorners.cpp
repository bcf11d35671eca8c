#include "Views/Styles/PopupCorners.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <X11/Xlib.h>
#include <cstdlib>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace Zozodadi::PopupCorners {

namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it
// runs.
bool compositorRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The screen Qt opened on its display.
    const int screen = x11->display() ? XDefaultScreen(x11->display()) : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Sets the bounding shape of the X window `window` to `pixels`, given in the
// window's own pixels (the SHAPE extension's ShapeRectangles request,
// operation Set). False when the server has no SHAPE extension.
bool setBoundingShape(xcb_connection_t* connection, xcb_window_t window, const QRegion& pixels)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(pixels.rectCount()));
    for (const QRect& rectangle : pixels)
        rectangles.push_back({ int16_t(rectangle.x()), int16_t(rectangle.y()), uint16_t(rectangle.width()),
            uint16_t(rectangle.height()) });
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0,
        0, uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(connection);
    return true;
}

// Resets a menu's mask to its rounded outline each time it is sized.
class MenuMask : public QObject {
public:
    MenuMask(QWidget* menu, qreal radius)
        : QObject(menu)
        , m_radius(radius)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* menu = static_cast<QWidget*>(watched);
            QPainterPath outline;
            outline.addRoundedRect(QRectF(menu->rect()), m_radius, m_radius);
            cut(menu, outline);
        }
        return false;
    }

private:
    qreal m_radius;
};

} // namespace

bool translucencyAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return compositorRunning();
    return false;
}

bool prepare(QWidget* popup)
{
    const bool translucent = translucencyAvailable();
    popup->setAttribute(Qt::WA_TranslucentBackground, translucent);
    return translucent;
}

QRegion region(const QPainterPath& outline)
{
    return deviceRegion(outline, 1);
}

QRegion deviceRegion(const QPainterPath& outline, qreal ratio)
{
    // Filled without smoothing, a pixel is painted when its middle lies
    // inside the outline; the painted pixels of each row become spans.
    const QPainterPath scaled = QTransform::fromScale(ratio, ratio).map(outline);
    const QRect bounds = scaled.boundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return {};
    QImage pixels(bounds.size(), QImage::Format_Grayscale8);
    pixels.fill(0);
    QPainter painter(&pixels);
    painter.translate(-bounds.topLeft());
    painter.fillPath(scaled, Qt::white);
    painter.end();
    QList<QRect> spans;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width();) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < pixels.width() && row[x] != 0)
                ++x;
            spans.append(QRect(bounds.left() + start, bounds.top() + y, x - start, 1));
        }
    }
    QRegion cut;
    cut.setRects(spans.constData(), int(spans.size()));
    return cut;
}

void cut(QWidget* popup, const QPainterPath& outline)
{
    const qreal ratio = popup->devicePixelRatioF();
    xcb_connection_t* connection = x11Connection();
    // A mask set through Qt is a region of whole points, which a denser
    // screen scales up into steps of several pixels (only Qt's private
    // platform window takes one in device pixels): there the X window is
    // shaped in its own pixels instead, once it exists.
    if (qFuzzyCompare(ratio, 1.0) || !connection) {
        popup->setMask(region(outline));
        return;
    }
    // The shape belongs to the X window: made now if it is not yet.
    const WId window = popup->winId();
    if (!popup->mask().isEmpty())
        popup->clearMask();
    if (!setBoundingShape(connection, xcb_window_t(window), deviceRegion(outline, ratio)))
        popup->setMask(region(outline));
}

void roundMenu(QWidget* menu, qreal radius)
{
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    if (prepare(menu))
        return;
    auto* mask = new MenuMask(menu, radius);
    menu->installEventFilter(mask);
}

} // namespace Zozodadi::PopupCorners
