#include "Views/Shared/LazyColumn.h"

#include "Views/Styles/ScrollBarLook.h"

#include <QEasingCurve>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>

namespace Zozodadi {

LazyColumn::LazyColumn(QScrollArea* area)
    : QWidget(area)
    , m_area(area)
    , m_scrolling(new QVariantAnimation(this))
{
    m_area->setWidgetResizable(false);
    m_area->setWidget(this);
    // The entries stand from the top, where they are placed: a column grown
    // or shrunk at its foot repaints only what it shows anew, not every
    // entry in view.
    setAttribute(Qt::WA_StaticContents);
    m_area->viewport()->installEventFilter(this);
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });

    m_scrolling->setStartValue(0.0);
    m_scrolling->setEndValue(1.0);
    m_scrolling->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrolling, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        if (m_centred < 0 || m_centred >= m_count)
            return;
        const int target = centreTarget(m_centred);
        const double p = progress.toDouble();
        m_area->verticalScrollBar()->setValue(qRound(m_scrollFrom + (target - m_scrollFrom) * p));
    });
    connect(m_scrolling, &QVariantAnimation::finished, this, [this] {
        // Entries built on the last stretch may have moved the aim.
        if (m_centred >= 0 && m_centred < m_count)
            m_area->verticalScrollBar()->setValue(centreTarget(m_centred));
    });
}

LazyColumn::~LazyColumn() = default;

namespace {

void dress(QScrollArea* area, qreal scale)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    applyScrollBarLook(area->verticalScrollBar(), scale);
}

} // namespace

LazyColumn* LazyColumn::inScrollArea(QWidget* parent, qreal scale)
{
    auto* area = new QScrollArea(parent);
    dress(area, scale);
    auto* column = new LazyColumn(area);
    // The scroll area paints its widget's background unless told otherwise.
    column->setAutoFillBackground(false);
    return column;
}

LazyColumn* LazyColumn::inItemArea(QWidget* parent, qreal scale, Stops stops)
{
    auto* area = new ItemArea(parent);
    dress(area, scale);
    auto* column = new LazyColumn(area);
    column->setAutoFillBackground(false);
    column->m_stops = std::move(stops);
    area->setColumn(column, column);
    return column;
}

QRect LazyColumn::itemRect(qsizetype index) const
{
    if (const QWidget* built = entry(index); built && built->isVisible())
        return built->geometry();
    return QRect(m_insets.left(), top(index), entryWidth(), entryHeight(index));
}

qsizetype LazyColumn::itemReaching(int y) const
{
    // The first whose foot lies past `y`; the tops stand in order.
    qsizetype low = 0, high = std::min(m_count, m_tops.size());
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (m_tops[middle] + m_heights.value(middle) <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

QList<QWidget*> LazyColumn::stopsOf(qsizetype index) const
{
    QWidget* built = entry(index);
    return built && m_stops ? m_stops(built) : QList<QWidget*> {};
}

LazyColumn::Place LazyColumn::readingPlace() const
{
    const int viewTop = m_area->verticalScrollBar()->value();
    qsizetype index = std::upper_bound(m_tops.cbegin(), m_tops.cend(), viewTop) - m_tops.cbegin() - 1;
    if (viewTop <= 0 || index < 0)
        return {};
    const int height = m_heights[index];
    const qreal into = height > 0 ? std::clamp(qreal(viewTop - m_tops[index]) / height, 0.0, 1.0) : 0.0;
    return { index, into, false };
}

void LazyColumn::setEntries(qsizetype count, Factory make, Estimate estimate)
{
    setEntries(count, std::move(make), std::move(estimate), Place());
}

void LazyColumn::setEntries(qsizetype count, Factory make, Estimate estimate, const Place& place)
{
    m_scrolling->stop();
    m_centred = -1;
    for (QWidget* widget : std::as_const(m_built))
        delete widget;
    m_count = count;
    m_make = std::move(make);
    m_estimate = std::move(estimate);
    m_built = QList<QWidget*>(count, nullptr);
    m_waiting.clear();
    m_heights = QList<int>(count, 0);
    for (qsizetype i = 0; i < count; ++i)
        m_heights[i] = m_estimate ? m_estimate(i) : 0;
    recomputeTops();
    QScrollBar* bar = m_area->verticalScrollBar();
    if (place.atTop || count == 0) {
        bar->setValue(0);
        fill();
        return;
    }
    // The entry the reader was at is built first, at its true height, and
    // brought back to the top of the view; those built around it after
    // that keep it where it is.
    const qsizetype index = std::min(place.index, count - 1);
    build(index);
    const int target = m_tops[index] + qRound(place.into * m_heights[index]);
    if (bar->value() == target)
        fill();
    else
        bar->setValue(target);
}

void LazyColumn::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    recomputeTops();
    fill();
}

void LazyColumn::setInsets(const QMargins& insets)
{
    if (insets == m_insets)
        return;
    m_insets = insets;
    m_laidOutWidth = -1;
    fill();
}

QWidget* LazyColumn::entry(qsizetype index) const
{
    return index >= 0 && index < m_count ? m_built[index] : nullptr;
}

qsizetype LazyColumn::builtCount() const
{
    return std::count_if(m_built.cbegin(), m_built.cend(), [](QWidget* w) { return w != nullptr; });
}

int LazyColumn::top(qsizetype index) const
{
    return m_tops.value(index);
}

int LazyColumn::entryHeight(qsizetype index) const
{
    return m_heights.value(index);
}

int LazyColumn::entryWidth() const
{
    return std::max(0, m_area->viewport()->width() - m_insets.left() - m_insets.right());
}

bool LazyColumn::shows() const
{
    return m_area->viewport()->isVisible();
}

int LazyColumn::measure(QWidget* widget) const
{
    if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && !m_waiting.contains(widget))
        return 0;
    const int width = entryWidth();
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

QWidget* LazyColumn::build(qsizetype index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    if (!m_built[index]) {
        QWidget* widget = m_make(index);
        widget->setParent(this);
        m_built[index] = widget;
        if (!shows()) {
            // Measured, placed and shown at the width the column shows at,
            // once it does: shown with the column, before that, it would
            // lay its texts out at whatever size it has then.
            widget->hide();
            m_waiting.insert(widget);
            m_laidOutWidth = -1;
            recomputeTops();
            return widget;
        }
        m_heights[index] = measure(widget);
        recomputeTops();
        place();
        widget->show();
    }
    return m_built[index];
}

void LazyColumn::recomputeTops()
{
    m_tops.resize(m_count);
    int y = m_insets.top();
    for (qsizetype i = 0; i < m_count; ++i) {
        m_tops[i] = y;
        y += m_heights[i] + (i + 1 < m_count ? m_spacing : 0);
    }
    const int height = y + m_insets.bottom();
    const int width = m_area->viewport()->width();
    if (size() != QSize(width, height))
        resize(width, height);
}

void LazyColumn::place()
{
    const int width = entryWidth();
    for (qsizetype i = 0; i < m_count; ++i) {
        if (QWidget* widget = m_built[i])
            widget->setGeometry(m_insets.left(), m_tops[i], width, m_heights[i]);
    }
}

void LazyColumn::remeasure()
{
    const int viewTop = m_area->verticalScrollBar()->value();
    int shiftAbove = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        if (!m_built[i])
            continue;
        const int height = measure(m_built[i]);
        if (height != m_heights[i] && m_tops[i] + m_heights[i] <= viewTop)
            shiftAbove += height - m_heights[i];
        m_heights[i] = height;
    }
    recomputeTops();
    place();
    if (shiftAbove != 0 && !m_scrolling->state())
        m_area->verticalScrollBar()->setValue(viewTop + shiftAbove);
}

void LazyColumn::showBuilt()
{
    for (QWidget* widget : std::as_const(m_built)) {
        if (!widget || widget->isVisible())
            continue;
        if (m_waiting.remove(widget) || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
}

void LazyColumn::settleScrollBar()
{
    // The area shows or hides its scroll bar for a new height of the
    // column only on a later turn; entries measured before that would be
    // measured at the width without it, and again at the width with it.
    // Setting the policy again lays the area out now.
    recomputeTops();
    m_area->setVerticalScrollBarPolicy(m_area->verticalScrollBarPolicy());
}

void LazyColumn::fill()
{
    if (m_filling || !m_make || !shows())
        return;
    m_filling = true;
    if (entryWidth() != m_laidOutWidth)
        settleScrollBar();
    if (entryWidth() != m_laidOutWidth) {
        m_laidOutWidth = entryWidth();
        // Unbuilt entries keep their estimates; the built ones are measured
        // at the new width.
        remeasure();
        showBuilt();
    }
    // A few rounds: entries built may pull others into the range.
    for (int round = 0; round < 8; ++round) {
        QScrollBar* bar = m_area->verticalScrollBar();
        const int viewTop = bar->value();
        const int viewHeight = m_area->viewport()->height();
        // Before the first frame, the visible part alone.
        const int reach = m_drawn ? std::max(viewHeight / 2, 1) : 0;
        const int from = viewTop - reach;
        const int to = viewTop + viewHeight + reach;
        // The first entry reaching into the range, by the entries' tops.
        qsizetype first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), from) - m_tops.cbegin();
        first = std::max<qsizetype>(0, first - 1);
        int shiftAbove = 0;
        bool builtAny = false;
        for (qsizetype i = first; i < m_count && m_tops[i] < to; ++i) {
            if (m_built[i] || m_tops[i] + m_heights[i] < from)
                continue;
            QWidget* widget = m_make(i);
            widget->setParent(this);
            m_built[i] = widget;
            const int height = measure(widget);
            if (m_tops[i] + m_heights[i] <= viewTop)
                shiftAbove += height - m_heights[i];
            m_heights[i] = height;
            builtAny = true;
        }
        if (!builtAny)
            break;
        recomputeTops();
        place();
        showBuilt();
        if (shiftAbove != 0 && !m_scrolling->state())
            bar->setValue(viewTop + shiftAbove);
    }
    place();
    m_filling = false;
}

int LazyColumn::centreTarget(qsizetype index) const
{
    const int viewHeight = m_area->viewport()->height();
    const int target = m_tops[index] + m_heights[index] / 2 - viewHeight / 2;
    return std::clamp(target, 0, std::max(0, height() - viewHeight));
}

void LazyColumn::centre(qsizetype index, std::chrono::milliseconds duration)
{
    if (index < 0 || index >= m_count)
        return;
    build(index);
    m_scrolling->stop();
    m_centred = index;
    m_scrollFrom = m_area->verticalScrollBar()->value();
    // Already there (all of it in view, or its end): no glide whose every
    // animation frame would wake the program to move nothing.
    if (centreTarget(index) == m_scrollFrom)
        return;
    m_scrolling->setDuration(int(duration.count()));
    m_scrolling->start();
}

bool LazyColumn::isScrolling() const
{
    return m_scrolling->state() == QAbstractAnimation::Running;
}

bool LazyColumn::event(QEvent* event)
{
    // An entry asked for another height; while hidden, measured once the
    // column shows.
    if (event->type() == QEvent::LayoutRequest) {
        if (shows())
            remeasure();
        else
            m_laidOutWidth = -1;
        fill();
    }
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_area->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        recomputeTops();
        fill();
        break;
    case QEvent::Show:
        fill();
        break;
    case QEvent::Paint:
        // The entries near the visible part, once the frame under way (its
        // flush included) is out.
        if (!m_drawn) {
            m_drawn = true;
            QMetaObject::invokeMethod(this, &LazyColumn::fill, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Zozodadi
