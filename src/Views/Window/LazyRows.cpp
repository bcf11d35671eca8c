#include "Views/Window/LazyRows.h"

#include "Views/Window/Row.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace Zozodadi {

LazyRows::LazyRows(Make make, Fill fill, QWidget* parent)
    : KeyedListWidget({ Key::walk, Key::act }, Start::onFocus, parent)
    , m_make(std::move(make))
    , m_fill(std::move(fill))
    // A child of the list like every row (so it measures with the list's
    // fonts), kept hidden: it is never shown nor reached by keys, and goes
    // with the list like the rest of its children.
    , m_probe(m_make(this))
{
    m_probe->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
}

LazyRows::~LazyRows() = default;

void LazyRows::reset(qsizetype count)
{
    count = std::max<qsizetype>(0, count);
    while (!m_made.empty() && m_made.rbegin()->first >= count)
        release(m_made.rbegin()->first);
    const bool sameCount = count == m_count;
    m_count = count;
    if (current() >= count)
        setCurrent(count - 1);
    if (count > 0)
        m_fill(m_probe, 0);
    m_estimateWidth = -1;
    const int width = m_width >= 0 ? m_width : this->width();
    // Unmade items of a list of another length start again from the
    // estimate; of one of the same length they keep what they had.
    if (!sameCount || m_heights.size() != count)
        m_heights = QList<int>(count, estimate(width));
    for (const auto& [index, row] : m_made) {
        refill(row, index);
        m_heights[index] = measure(row);
    }
    recomputeTops();
    place();
    fill();
}

void LazyRows::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    m_probe->setScale(scale);
    for (Row* row : std::as_const(m_spare))
        row->setScale(scale);
    for (const auto& [index, row] : m_made)
        row->setScale(scale);
    // Every height is another now.
    m_estimateWidth = -1;
    m_width = -1;
    if (isVisible())
        fill();
    else {
        m_heights = QList<int>(m_count, estimate(width()));
        recomputeTops();
    }
}

void LazyRows::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    recomputeTops();
    place();
    fill();
}

QList<Row*> LazyRows::rows() const
{
    QList<Row*> made;
    made.reserve(qsizetype(m_made.size()));
    for (const auto& [index, row] : m_made)
        made.append(row);
    return made;
}

Row* LazyRows::row(qsizetype index) const
{
    const auto found = m_made.find(index);
    return found == m_made.end() ? nullptr : found->second;
}

QList<qsizetype> LazyRows::madeItems() const
{
    QList<qsizetype> made;
    made.reserve(qsizetype(m_made.size()));
    for (const auto& [index, row] : m_made)
        made.append(index);
    return made;
}

qsizetype LazyRows::indexOf(const Row* row) const
{
    for (const auto& [index, made] : m_made) {
        if (made == row)
            return index;
    }
    return -1;
}

QScrollArea* LazyRows::followedArea()
{
    QScrollArea* found = nullptr;
    const QWidget* child = this;
    for (QWidget* up = parentWidget(); up; child = up, up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area && child == area->viewport()) {
            found = area;
            break;
        }
    }
    if (found != m_area) {
        if (m_area) {
            disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
            m_area->viewport()->removeEventFilter(this);
        }
        m_area = found;
        if (found) {
            connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::fill);
            found->viewport()->installEventFilter(this);
        }
    }
    return found;
}

LazyRows::Range LazyRows::nearView(int reachFactor)
{
    if (m_count == 0)
        return {};
    QScrollArea* area = followedArea();
    if (!area)
        return { 0, m_count - 1 };
    const QWidget* viewport = area->viewport();
    const int viewTop = mapFrom(viewport, QPoint(0, 0)).y();
    const int viewHeight = viewport->height();
    const int reach = std::max(viewHeight / 2, 1) * reachFactor;
    const int from = viewTop - reach;
    const int to = viewTop + viewHeight + reach;
    // The last item starting at or above `from` (or the first when all
    // start below it), and the last starting before `to`.
    qsizetype first
        = std::max<qsizetype>(0, (std::upper_bound(m_tops.cbegin(), m_tops.cend(), from) - m_tops.cbegin()) - 1);
    // Not even the last item reaches down to `from`: the list lies wholly
    // above the range.
    if (m_tops[first] + m_heights[first] < from)
        ++first;
    const qsizetype last = (std::lower_bound(m_tops.cbegin(), m_tops.cend(), to) - m_tops.cbegin()) - 1;
    return { first, last };
}

int LazyRows::estimate(int width) const
{
    if (m_count == 0)
        return 0;
    if (width != m_estimateWidth) {
        m_estimate = m_probe->heightForWidth(std::max(width, 1));
        m_estimateWidth = width;
    }
    return m_estimate;
}

int LazyRows::measure(Row* row) const
{
    return row->heightForWidth(std::max(m_width >= 0 ? m_width : width(), 1));
}

Row* LazyRows::take(qsizetype index)
{
    Row* row = nullptr;
    if (!m_spare.isEmpty()) {
        row = m_spare.takeLast();
    } else {
        row = m_make(this);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            const qsizetype shown = indexOf(row);
            if (shown < 0)
                return;
            setCurrent(shown);
            Q_EMIT activated(shown);
        });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](QPoint at) {
            const qsizetype shown = indexOf(row);
            if (shown >= 0)
                Q_EMIT menuRequested(shown, row->mapToGlobal(at), false);
        });
    }
    row->setScale(m_scale);
    m_made[index] = row;
    refill(row, index);
    row->show();
    return row;
}

void LazyRows::release(qsizetype index)
{
    const auto found = m_made.find(index);
    if (found == m_made.end())
        return;
    Row* row = found->second;
    m_made.erase(found);
    // Hidden, not deleted: it may be the row whose click led here.
    row->hide();
    row->setFocusShown(false);
    m_spare.append(row);
}

void LazyRows::refill(Row* row, qsizetype index)
{
    m_fill(row, index);
    row->setFocusShown(edgeShown() && index == current());
}

void LazyRows::recomputeTops()
{
    m_tops.resize(m_count);
    int y = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        m_tops[i] = y;
        y += m_heights[i] + (i + 1 < m_count ? m_spacing : 0);
    }
    if (y != m_total) {
        m_total = y;
        updateGeometry();
    }
}

void LazyRows::place()
{
    const int width = this->width();
    for (const auto& [index, row] : m_made)
        row->setGeometry(0, m_tops[index], width, m_heights[index]);
}

void LazyRows::fill()
{
    if (m_filling || !isVisible())
        return;
    m_filling = true;
    if (width() != m_width) {
        // Unmade items take the estimate at the new width; made rows are
        // measured at it.
        m_width = width();
        m_estimateWidth = -1;
        m_heights.fill(estimate(m_width), m_count);
        for (const auto& [index, row] : m_made)
            m_heights[index] = measure(row);
        recomputeTops();
    }
    // A few rounds: rows made may pull others into the range.
    for (int round = 0; round < 4; ++round) {
        const Range keep = nearView(2);
        std::vector<qsizetype> far;
        for (const auto& [index, row] : m_made) {
            if (!keep.contains(index))
                far.push_back(index);
        }
        for (const qsizetype index : far)
            release(index);

        const Range want = nearView(1);
        QScrollArea* area = m_area;
        const int viewTop = area ? mapFrom(area->viewport(), QPoint(0, 0)).y() : 0;
        int shiftAbove = 0;
        bool madeAny = false;
        for (qsizetype i = want.first; i <= want.last; ++i) {
            if (m_made.count(i))
                continue;
            Row* row = take(i);
            const int height = measure(row);
            if (m_tops[i] + m_heights[i] <= viewTop)
                shiftAbove += height - m_heights[i];
            m_heights[i] = height;
            madeAny = true;
        }
        if (!madeAny)
            break;
        recomputeTops();
        place();
        if (shiftAbove != 0 && area)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shiftAbove);
    }
    place();
    m_filling = false;
}

void LazyRows::scheduleFill()
{
    if (m_fillQueued)
        return;
    m_fillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fillQueued = false;
        fill();
    });
}

Row* LazyRows::reveal(qsizetype index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    Row* made = row(index);
    if (!made) {
        made = take(index);
        m_heights[index] = measure(made);
        recomputeTops();
        place();
    }
    if (QScrollArea* area = followedArea()) {
        // The page lays itself out first, so its scroll range holds the row.
        if (QWidget* content = area->widget(); content && content->layout())
            content->layout()->activate();
        place();
        area->ensureWidgetVisible(made, 0, 0);
    }
    fill();
    return made;
}

QSize LazyRows::sizeHint() const
{
    int width = m_count > 0 ? m_probe->sizeHint().width() : 0;
    for (const auto& [index, row] : m_made)
        width = std::max(width, row->sizeHint().width());
    return QSize(width, heightForWidth(width));
}

QSize LazyRows::minimumSizeHint() const
{
    return QSize(0, heightForWidth(sizeHint().width()));
}

int LazyRows::heightForWidth(int width) const
{
    if (m_count == 0)
        return 0;
    if (width == m_width)
        return m_total;
    return int(m_count) * estimate(width) + int(m_count - 1) * m_spacing;
}

bool LazyRows::event(QEvent* event)
{
    // A row asked for another height.
    if (event->type() == QEvent::LayoutRequest && m_width >= 0) {
        QScrollArea* area = m_area;
        const int viewTop = area ? mapFrom(area->viewport(), QPoint(0, 0)).y() : 0;
        int shiftAbove = 0;
        for (const auto& [index, row] : m_made) {
            const int height = measure(row);
            if (height != m_heights[index] && m_tops[index] + m_heights[index] <= viewTop)
                shiftAbove += height - m_heights[index];
            m_heights[index] = height;
        }
        recomputeTops();
        place();
        if (shiftAbove != 0 && area)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shiftAbove);
        fill();
    }
    return QWidget::event(event);
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        scheduleFill();
    return QWidget::eventFilter(watched, event);
}

void LazyRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fill();
}

void LazyRows::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    fill();
}

void LazyRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fill();
}

void LazyRows::paintEvent(QPaintEvent*)
{
    // The list may have moved in the page without a move of its own (a
    // list above it grew): rows missing near the view are made after this
    // frame.
    const Range want = nearView(1);
    for (qsizetype i = want.first; i <= want.last; ++i) {
        if (!m_made.count(i)) {
            scheduleFill();
            break;
        }
    }
}

// ---- the keyboard's side ----------------------------------------------------

qsizetype LazyRows::firstInView() const
{
    // The first row whose bottom lies in the view.
    qsizetype first = 0;
    if (const QScrollArea* area = m_area) {
        const int viewTop = mapFrom(area->viewport(), QPoint(0, 0)).y();
        while (first + 1 < m_count && m_tops[first] + m_heights[first] <= viewTop)
            ++first;
    }
    return first;
}

void LazyRows::showEdge(qsizetype index, bool shown)
{
    if (Row* made = row(index))
        made->setFocusShown(shown);
}

void LazyRows::setMenuItem(const QString& item)
{
    m_menuItem = item;
}

void LazyRows::openMenu(qsizetype index)
{
    Row* made = reveal(index);
    if (!made)
        return;
    // Under the row, from its left edge: the row stays readable above the
    // menu.
    Q_EMIT menuRequested(index, made->mapToGlobal(QPoint(0, made->height())), true);
}

void LazyRows::requestItem(qsizetype index)
{
    if (!m_menuItem.isEmpty() && index >= 0 && index < m_count)
        Q_EMIT itemRequested(index);
}

void LazyRows::contextMenuEvent(QContextMenuEvent* event)
{
    // The platform's own menu event for the keys: some send it after the
    // key press, which has opened the menu already, some instead of it. A
    // click between rows asks for nothing.
    if (event->reason() == QContextMenuEvent::Keyboard && current() >= 0 && !QApplication::activePopupWidget())
        openMenu(current());
    event->accept();
}

} // namespace Zozodadi
