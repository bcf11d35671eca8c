#include "Views/Shared/WindowFit.h"

#include "Views/Styles/ScrollBarLook.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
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
    const QScreen* screen = window->screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    const QMargins frame = frameOf(window->isVisible() ? window : QApplication::activeWindow());
    return std::max(1, screen->availableGeometry().height() - frame.top() - frame.bottom());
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
