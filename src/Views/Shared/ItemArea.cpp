#include "Views/Shared/ItemArea.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace Zozodadi {

namespace {

// The edge round the current item, over what the item shows, as the area's
// own edge is drawn over its content.
class ItemEdge : public QWidget {
public:
    explicit ItemEdge(QWidget* viewport)
        : QWidget(viewport)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusEdge::paint(painter, QRectF(rect()), designScale(this));
    }
};

// Design units round the item's place that the edge takes.
constexpr qreal edgeRoom = 6;

} // namespace

ItemArea::ItemArea(QWidget* parent)
    : KeyedListWidget(Key::walk, Start::onFocus, parent)
    , m_edge(new ItemEdge(viewport()))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showEdge(current(), true); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showEdge(current(), true); });
}

ItemArea::~ItemArea() = default;

void ItemArea::setColumn(Column* column, QWidget* widget)
{
    m_column = column;
    if (this->widget() != widget)
        setWidget(widget);
}

qsizetype ItemArea::count() const
{
    return m_column ? m_column->itemCount() : 0;
}

QWidget* ItemArea::row(qsizetype index) const
{
    return index >= 0 && index < count() ? m_column->madeItem(index) : nullptr;
}

QList<qsizetype> ItemArea::madeItems() const
{
    QList<qsizetype> made;
    for (qsizetype i = 0; i < count(); ++i) {
        if (row(i))
            made.append(i);
    }
    return made;
}

qsizetype ItemArea::itemHolding(const QWidget* inside) const
{
    const QWidget* column = widget();
    if (!column || !inside || inside == column || !column->isAncestorOf(inside))
        return -1;
    while (inside->parentWidget() != column)
        inside = inside->parentWidget();
    return itemOf(inside);
}

qsizetype ItemArea::enteredItem() const
{
    const qsizetype item = itemHolding(QApplication::focusWidget());
    return item == current() ? item : -1;
}

void ItemArea::followFocus(QWidget* now)
{
    // A click in an item, or the keys in it, make it the current one: the
    // arrows go on from there.
    const qsizetype item = itemHolding(now);
    if (item >= 0 && item != current()) {
        m_keyedInside = false;
        setCurrent(item);
    }
    if (item < 0)
        m_keyedInside = false;
    showEdge(current(), true);
}

void ItemArea::revealItem(qsizetype index)
{
    if (index < 0 || index >= count())
        return;
    m_column->makeItem(index);
    const QRect place = m_column->itemRect(index);
    QScrollBar* bar = verticalScrollBar();
    const int view = viewport()->height();
    // Just enough to show it whole, its top first when it is taller than
    // the view.
    int value = bar->value();
    if (place.bottom() + 1 > value + view)
        value = place.bottom() + 1 - view;
    if (place.top() < value)
        value = place.top();
    bar->setValue(value);
}

qsizetype ItemArea::firstInView() const
{
    if (count() == 0)
        return -1;
    const int top = widget() ? -widget()->y() : 0;
    return std::clamp<qsizetype>(m_column->itemReaching(top), 0, count() - 1);
}

bool ItemArea::edgeNow() const
{
    return current() >= 0 && row(current()) && (edgeShown() || (m_keyedInside && enteredItem() == current()));
}

void ItemArea::showEdge(qsizetype, bool)
{
    if (!edgeNow() || !widget()) {
        m_edge->hide();
        return;
    }
    // Round the current item while the area holds the focus; round the
    // item's text while the keys are in it, since Qt's text views draw no
    // focus of their own (buttons and chips draw theirs).
    QRect place = m_column->itemRect(current()).translated(widget()->pos());
    if (!edgeShown()) {
        auto* text = qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget());
        if (!text) {
            m_edge->hide();
            return;
        }
        place = QRect(text->mapTo(viewport(), QPoint(0, 0)), text->size());
    }
    const int room = qRound(edgeRoom * designScale(this));
    m_edge->setGeometry(place.adjusted(-room, -room, room, room));
    m_edge->raise();
    m_edge->show();
    m_edge->update();
}

void ItemArea::enter(QWidget* stop, Qt::FocusReason reason)
{
    m_keyedInside = true;
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    stop->setFocus(reason);
    // Brought into sight as Qt brings a stop Tab reaches in a scroll area;
    // one taller than the view, a long text, stays where its item's top
    // was shown.
    if (stop->height() <= viewport()->height())
        ensureWidgetVisible(stop);
    showEdge(current(), true);
}

QWidget* ItemArea::stopAfter() const
{
    // The window's chain of the focus passes every widget once; those made
    // in the area, wherever they stand in it, are not past it.
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) || next->window() != window())
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() && !next->focusProxy())
            return next;
    }
    return nullptr;
}

bool ItemArea::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == this && next && current() >= 0) {
        revealItem(current());
        const QList<QWidget*> stops = m_column->stopsOf(current());
        if (!stops.isEmpty()) {
            enter(stops.first(), Qt::TabFocusReason);
            return true;
        }
    }
    const qsizetype item = itemHolding(focus);
    if (item >= 0) {
        const QList<QWidget*> stops = m_column->stopsOf(item);
        const auto at = std::find_if(stops.cbegin(), stops.cend(), [&](QWidget* stop) {
            return stop == focus || stop->isAncestorOf(focus);
        });
        if (at != stops.cend()) {
            const qsizetype i = at - stops.cbegin();
            if (next && i + 1 < stops.size()) {
                enter(stops.at(i + 1), Qt::TabFocusReason);
            } else if (!next && i > 0) {
                enter(stops.at(i - 1), Qt::BacktabFocusReason);
            } else if (!next) {
                m_backFromInside = true;
                setFocus(Qt::BacktabFocusReason);
                m_backFromInside = false;
            } else if (QWidget* after = stopAfter()) {
                after->setFocus(Qt::TabFocusReason);
            } else {
                return QScrollArea::focusNextPrevChild(next);
            }
            return true;
        }
    }
    return QScrollArea::focusNextPrevChild(next);
}

void ItemArea::focusInEvent(QFocusEvent* event)
{
    const bool tab = event->reason() == Qt::TabFocusReason;
    const bool backtab = event->reason() == Qt::BacktabFocusReason && !m_backFromInside;
    // The keys come in where the reader is: a current item scrolled out of
    // sight gives way to the first item in view (the last, from below).
    if ((tab || backtab) && count() > 0) {
        const QRect view(widget() ? -widget()->pos() : QPoint(), viewport()->size());
        if (current() >= 0 && !m_column->itemRect(current()).intersects(view))
            setCurrent(-1);
        if (current() < 0 && backtab) {
            qsizetype last = std::clamp<qsizetype>(m_column->itemReaching(view.bottom()), 0, count() - 1);
            if (last > 0 && m_column->itemRect(last).top() > view.bottom())
                --last;
            setCurrent(last);
        }
    }
    // Shift+Tab from past the area comes into its current item's last stop,
    // as Tab from there went out of it.
    if (backtab && current() >= 0) {
        revealItem(current());
        const QList<QWidget*> stops = m_column->stopsOf(current());
        if (!stops.isEmpty()) {
            QScrollArea::focusInEvent(event);
            enter(stops.last(), Qt::BacktabFocusReason);
            return;
        }
    }
    KeyedListWidget::focusInEvent(event);
}

} // namespace Zozodadi
