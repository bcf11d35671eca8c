#include "Views/Placement/WindowFit.h"

#include "Views/Placement/WindowManagerFrame.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace Zozodadi {

namespace WindowFit {

namespace {

// Where fit() put the frame of a window before it was shown: Qt takes the
// position of a window that is not yet on the display for its frame's, and
// of one that is for its content's, so the keeper places it anew when it
// shows.
const char* const placedCorner = "zozodadiPlacedFrameCorner";
// Marks the part of a window that what opens over the window is centred
// over (centreOver()).
const char* const centrePart = "zozodadiCentreOfItsWindow";

bool isDialog(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// The frame the platform knows of a shown window: none until the window
// manager has put one round it (or said which it will) and told it.
QMargins frameOf(const QWidget* window)
{
    const QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

// The frame a window has or will have: the one its window manager put round
// it, or said it will, else the one it said it puts round a window of its
// kind, else that of the window in front (a window manager frames its
// windows alike).
QMargins expectedFrame(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const std::optional<QMargins> told = WindowManagerFrame::told(window, false))
        return *told;
    const QMargins own = frameOf(window);
    if (!own.isNull())
        return own;
    if (const std::optional<QMargins> asked = WindowManagerFrame::expected(isDialog(window), window->screen()))
        return *asked;
    const QWidget* front = QApplication::activeWindow();
    return front && front != window ? frameOf(front) : own;
}

// Where a window's frame lies on the screen, as its expected frame round
// where its content lies: Qt's own frame geometry of a window placed before
// the window manager framed it is not to be trusted.
QRect frameRect(const QWidget* window)
{
    return window->geometry().marginsAdded(expectedFrame(window));
}

// What a window opening over `anchor` (shown) is centred over: the part of
// it marked by centreOver() while that is shown, else its whole frame.
QRect overRect(const QWidget* anchor)
{
    if (!anchor || !anchor->isVisible())
        return {};
    for (const QWidget* part : anchor->findChildren<QWidget*>()) {
        if (part->property(centrePart).toBool() && part->isVisible() && part->window() == anchor)
            return { anchor->geometry().topLeft() + part->mapTo(anchor, QPoint(0, 0)), part->size() };
    }
    return frameRect(anchor);
}

// A window shown but not yet framed by a window manager that will frame it:
// until it is, Qt takes the window's position for its content's, and the
// content's place is not yet where the window manager will leave it.
bool awaitsFrame(const QWidget* window)
{
    return window->isVisible() && frameOf(window).isNull() && !expectedFrame(window).isNull();
}

// Moves `window` so that its frame (`frame` round it) has its top-left
// corner at `corner`. Qt takes the position of a window that does not yet
// exist on the display for its frame's; of one that does, for its
// content's plus the frame Qt knows of it, which until the window manager
// has framed it may be none, or the wrong one while it does: the content is
// put where the frame leaves it, whatever Qt takes the frame to be.
void moveFrameTo(QWidget* window, QPoint corner, const QMargins& frame)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(corner);
        return;
    }
    const QPoint content = corner + QPoint(frame.left(), frame.top());
    const QPoint known = window->geometry().topLeft() - window->pos();
    window->move(content - known);
    // Qt's window keeps a place of its own, which it sends again with each
    // new size: on the way to being framed, it may be one the window
    // manager reported in passing.
    if (QWindow* handle = window->windowHandle(); handle && handle->position() != content)
        handle->setPosition(content);
}

// Brings a shown window within the available area of its screen: its size
// cut to what the area holds (never below its minimum), its frame moved in.
// A window that its own layout makes wider (a scroll bar that its grown
// content now needs) keeps its middle where it was, as it opened centred.
// A window that awaits its frame is only cut: where it stands is known
// once the window manager has framed it.
void bringIn(QWidget* window, bool byLayout = false, bool place = true)
{
    const QRect was = frameRect(window);
    if (!window->isVisible()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(window);
    // The minimum a layout gives the window, as it stands now.
    if (QLayout* layout = window->layout())
        layout->activate();
    const QSize room = area.size().shrunkBy(frame);
    const QSize cut = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (cut != window->size())
        window->resize(cut);
    if (!place || awaitsFrame(window))
        return;
    // In from the right and the bottom first, so that a window larger than
    // the area starts at its top-left corner.
    QRect outer = window->geometry().marginsAdded(frame);
    const QPoint before = outer.topLeft();
    if (byLayout && outer.width() != was.width())
        outer.moveLeft(was.left() + (was.width() - outer.width()) / 2);
    outer.moveRight(std::min(outer.right(), area.right()));
    outer.moveBottom(std::min(outer.bottom(), area.bottom()));
    outer.moveLeft(std::max(outer.left(), area.left()));
    outer.moveTop(std::max(outer.top(), area.top()));
    if (outer.topLeft() != before)
        moveFrameTo(window, outer.topLeft(), frame);
}

// The window `window` belongs to and opens over: a dialog's parent's
// window, else the window in front; none for the first window.
const QWidget* anchorOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    const QWidget* front = QApplication::activeWindow();
    return front && front != window && front->isVisible() ? front : nullptr;
}

// Centres the frame of `window`, about to be shown, over the window it
// belongs to, within the available area of that window's screen; the
// corner its frame was given.
QPoint placeOver(QWidget* window)
{
    const QWidget* anchor = anchorOf(window);
    const QScreen* screen = anchor ? anchor->screen() : window->screen();
    if (!screen)
        return window->pos();
    const QMargins frame = expectedFrame(window);
    const QRect over = overRect(anchor);
    const QPoint corner = place(window->size(), frame, over, screen->availableGeometry()).topLeft()
        - QPoint(frame.left(), frame.top());
    moveFrameTo(window, corner, frame);
    return corner;
}

// Watches one window for keep().
class Keeper : public QObject {
public:
    // How long after it shows a window may take to be framed and settle.
    static constexpr int settleLimitMs = 2000;

    explicit Keeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(name());
        m_settle.setSingleShot(true);
        m_settle.setInterval(settleLimitMs);
        connect(&m_settle, &QTimer::timeout, this, [this] { m_settling = false; });
        window->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("zozodadiWindowKeeper"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool settles = m_settling
            && (type == QEvent::Move || type == QEvent::WindowActivate || type == WindowManagerFrame::changedEvent());
        if (watched != m_window || m_busy
            || (type != QEvent::Show && type != QEvent::Resize && type != QEvent::LayoutRequest && !settles))
            return false;
        QWidget* window = m_window.data();
        m_busy = true;
        if (type == QEvent::Show) {
            shown(window);
        } else if (settles) {
            // Framed as the window manager said it would be, or placed anew
            // by the frame it got.
            if (expectedFrame(window) != m_frame)
                placeAgain(window);
            m_settling = type != QEvent::WindowActivate;
        } else {
            bringIn(window, type == QEvent::LayoutRequest);
            // Placed again while it settles: a dialog that sizes itself as
            // it shows (a message box fits its text) goes over its window
            // again, and a new size goes with the place it was given.
            if (m_settling)
                placeAgain(window);
        }
        m_busy = false;
        return false;
    }

private:
    // Cuts and places `window` as it shows, before it is on the screen, by
    // the frame the window manager says it will get. A sheet or an alert
    // opens over the window it belongs to at each showing; a window of its
    // own where the application placed it (fit()), else over the window in
    // front the first time, and where it was since.
    void shown(QWidget* window)
    {
        if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
            WindowManagerFrame::told(window, true);
        bringIn(window, false, false);
        const QVariant placed = window->property(placedCorner);
        window->setProperty(placedCorner, QVariant());
        m_over = window->parentWidget() || (!m_shown && !placed.isValid() && !window->testAttribute(Qt::WA_Moved));
        if (m_over) {
            m_corner = placeOver(window);
        } else if (placed.isValid()) {
            m_corner = placed.toPoint();
            moveFrameTo(window, m_corner, expectedFrame(window));
        } else {
            bringIn(window);
            m_corner = frameRect(window).topLeft();
        }
        m_frame = expectedFrame(window);
        m_shown = true;
        // Until the window manager has framed it: where the frame it gets
        // is not the one it said (a window of a fixed size loses its
        // handle), the window is placed again.
        m_settling = true;
        m_settle.start();
    }

    // Places a window that is settling anew, by the frame it has now: a
    // sheet over its window, a window of its own at the corner it was given.
    void placeAgain(QWidget* window)
    {
        m_frame = expectedFrame(window);
        if (m_over)
            m_corner = placeOver(window);
        else
            moveFrameTo(window, m_corner, m_frame);
    }

    QPointer<QWidget> m_window;
    QTimer m_settle;
    QPoint m_corner;
    QMargins m_frame;
    bool m_busy = false;
    bool m_shown = false;
    bool m_over = false;
    bool m_settling = false;
};

// Gives every window keep() when it is first shown, before the window (and
// its own keeper, installed now) sees that showing.
class KeepEveryWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet)
                && !widget->findChild<QObject*>(Keeper::name(), Qt::FindDirectChildrenOnly))
                new Keeper(widget);
        }
        return false;
    }
};

} // namespace

QRect place(QSize size, QMargins frame, const QRect& anchor, const QRect& area)
{
    const QSize room = area.size().shrunkBy(frame);
    size = size.boundedTo(room).expandedTo(QSize(1, 1));
    const QSize outer = size.grownBy(frame);
    const QPoint centre = anchor.isEmpty() ? area.center() : anchor.center();
    QRect placed(QPoint(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2), outer);
    // In from the right and the bottom first, so that a frame as large as
    // the area ends at its top-left corner.
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed.marginsRemoved(frame);
}

void fit(QWidget* window, const QWidget* anchor)
{
    const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = expectedFrame(window);
    const QRect over = overRect(anchor);
    // A window sized by its layout reports it only once the layout ran.
    window->ensurePolished();
    // Until a window is shown, the layouts inside it keep what they measured
    // when last asked, before the texts and sections shown or hidden since:
    // measured afresh, as showing the window would.
    const QList<QWidget*> parts = window->findChildren<QWidget*>();
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (QLayout* layout = (*part)->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    if (QLayout* layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    const QSize wanted
        = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint().expandedTo(window->minimumSize());
    const QRect placed = place(wanted.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()), frame, over,
        screen->availableGeometry());
    const QSize size = placed.size().expandedTo(window->minimumSize());
    window->resize(size);
    const QRect fitted = place(size, frame, over, screen->availableGeometry());
    const QPoint corner = fitted.topLeft() - QPoint(frame.left(), frame.top());
    moveFrameTo(window, corner, frame);
    window->setProperty(placedCorner, corner);
}

int room(const QWidget* window)
{
    return roomSize(window).height();
}

QSize roomSize(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return { QWIDGETSIZE_MAX, QWIDGETSIZE_MAX };
    return screen->availableGeometry().size().shrunkBy(expectedFrame(window)).expandedTo(QSize(1, 1));
}

void keep(QWidget* window)
{
    if (window->findChild<QObject*>(Keeper::name(), Qt::FindDirectChildrenOnly))
        return;
    new Keeper(window);
    // Already shown: kept from now.
    if (window->isVisible())
        bringIn(window);
}

void centreOver(QWidget* part)
{
    part->setProperty(centrePart, true);
}

void keepEveryWindow()
{
    static QPointer<KeepEveryWindow> installed;
    if (installed || !qApp)
        return;
    installed = new KeepEveryWindow(qApp);
    qApp->installEventFilter(installed);
}

} // namespace WindowFit

FittedScroll::FittedScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Only a holder: the window's own stops take the focus, and Tab to one
    // scrolls it into sight.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
    applyScrollBarLook(verticalScrollBar(), 1);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

QSize FittedScroll::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return {};
    // As wide as the content asks, and as tall as its lines need at that
    // width (a wrapped text is taller in a narrower column).
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    if (content->hasHeightForWidth())
        size.setHeight(content->heightForWidth(size.width()));
    const int limit = WindowFit::room(window());
    if (size.height() > limit) {
        size.setHeight(limit);
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    return size;
}

bool FittedScroll::event(QEvent* event)
{
    // A content that grows or shrinks (a section shown or gone) takes the
    // window with it.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::event(event);
}

} // namespace Zozodadi
