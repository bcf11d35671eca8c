#include "Views/Shared/WindowFit.h"

#include "Views/Styles/ScrollBarLook.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace Zozodadi {

namespace WindowFit {

namespace {

QMargins frameOf(const QWidget* window)
{
    if (!window || !window->isVisible())
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom() };
}

// The frame a shown window will have: its own once the window manager has
// put one round it, else that of the window in front (a window manager
// frames its windows alike).
QMargins expectedFrame(const QWidget* window)
{
    const QMargins own = frameOf(window);
    if (!own.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    const QWidget* front = QApplication::activeWindow();
    return front && front != window ? frameOf(front) : own;
}

// Brings a shown window within the available area of its screen: its size
// cut to what the area holds (never below its minimum), its frame moved in.
// A window that its own layout makes wider (a scroll bar that its grown
// content now needs) keeps its middle where it was, as it opened centred.
void bringIn(QWidget* window, bool byLayout = false, bool place = true)
{
    const QRect was = window->frameGeometry();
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
    if (!place)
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
    // A window's position is that of its frame.
    if (outer.topLeft() != before)
        window->move(outer.topLeft());
}

// Watches one window for keep().
class Keeper : public QObject {
public:
    explicit Keeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("zozodadiWindowKeeper"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || m_busy)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            break;
        case QEvent::Move:
            // A window manager frames a window only once it is shown, and
            // may place it anew then: until the frame is known, the move
            // that comes with it is answered too.
            if (m_framed)
                return false;
            break;
        default:
            return false;
        }
        QWidget* window = m_window.data();
        m_busy = true;
        if (event->type() == QEvent::Show) {
            // Cut before it is drawn; placed once it is on the screen: until
            // then its position is still that of its frame, not yet of its
            // content.
            bringIn(window, false, false);
            QTimer::singleShot(0, this, [this] {
                if (QWidget* shown = m_window.data()) {
                    m_busy = true;
                    bringIn(shown);
                    m_busy = false;
                }
            });
        } else {
            bringIn(window, event->type() == QEvent::LayoutRequest);
        }
        m_busy = false;
        m_framed = m_framed || !frameOf(window).isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint);
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_busy = false;
    bool m_framed = false;
};

// Gives every window keep() when it is first shown.
class KeepEveryWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
                keep(widget);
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
    const QMargins frame = frameOf(anchor);
    const QRect over = anchor && anchor->isVisible() ? anchor->frameGeometry() : QRect();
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
    // A window's position is that of its frame.
    const QRect fitted = place(size, frame, over, screen->availableGeometry());
    window->move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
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
    const QMargins frame = frameOf(window->isVisible() ? window : QApplication::activeWindow());
    return screen->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(1, 1));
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
