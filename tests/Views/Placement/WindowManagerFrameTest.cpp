// What a real window manager says of a window's frame, as the application
// reads it: kept between questions, and read again once the window manager
// changes it (new decorations, a window made a dialog), as any window
// manager may at any time.

#include "Views/Placement/WindowManagerFrame.h"

#include "Testing/RealDesktop.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

// Counts the events of one type a widget gets.
class Counter : public QObject {
public:
    explicit Counter(QEvent::Type type)
        : m_type(type)
    {
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

xcb_atom_t extentsAtom(xcb_connection_t* connection)
{
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// As a window manager says it: left, right, top, bottom.
void sayExtents(xcb_connection_t* connection, xcb_window_t window, std::array<quint32, 4> extents)
{
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, extentsAtom(connection), XCB_ATOM_CARDINAL, 32, 4, extents.data());
    xcb_flush(connection);
}

} // namespace

class WindowManagerFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFrameChangedIsReadAgain()
    {
        RealDesktop* desktop = RealDesktop::current();
        QVERIFY(desktop);
        QWidget window;
        window.resize(320, 200);
        Counter changes(WindowManagerFrame::changedEvent());
        window.installEventFilter(&changes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto native = xcb_window_t(window.winId());

        // Framed by the window manager, as it says.
        QTRY_VERIFY(desktop->frameExtents(native));
        const QList<quint32> framed = *desktop->frameExtents(native);
        const QMargins given { int(framed[0]), int(framed[2]), int(framed[1]), int(framed[3]) };
        QVERIFY(!given.isNull());
        QTRY_COMPARE(WindowManagerFrame::told(&window, false), std::optional<QMargins>(given));

        // Asked again without a change: the same.
        QCOMPARE(WindowManagerFrame::told(&window, false), std::optional<QMargins>(given));

        // Said anew (other decorations): the new frame, and the window is
        // told it changed, each time.
        const int before = changes.count;
        sayExtents(desktop->connection(), native, { 3, 5, 11, 7 });
        QTRY_COMPARE(WindowManagerFrame::told(&window, false), std::optional<QMargins>(QMargins(3, 11, 5, 7)));
        QTRY_VERIFY(changes.count > before);
        sayExtents(desktop->connection(), native, { 2, 2, 24, 2 });
        QTRY_COMPARE(WindowManagerFrame::told(&window, false), std::optional<QMargins>(QMargins(2, 24, 2, 2)));

        // Taken back: nothing said.
        xcb_delete_property(desktop->connection(), native, extentsAtom(desktop->connection()));
        xcb_flush(desktop->connection());
        QTRY_COMPARE(WindowManagerFrame::told(&window, false), std::optional<QMargins>());
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(WindowManagerFrameTest)
#include "WindowManagerFrameTest.moc"
