#include "Views/Styles/PopupCorners.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPolygon>
#include <QWidget>
#include <cstdlib>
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
    int screen = 0;
    // The default screen is the one the display name names; Qt opens it.
    const QByteArray display = qgetenv("DISPLAY");
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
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
            menu->setMask(region(outline));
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
    return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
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
