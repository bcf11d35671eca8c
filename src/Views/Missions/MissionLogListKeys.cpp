// The log's keyboard side: the current step, the keys that move it, the edge
// that shows it, and what assistive technology is told of the steps.
#include "Views/Missions/MissionLogList.h"

#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/ItemFocus.h"
#include "Views/Styles/FocusEdge.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace Zozodadi {

namespace {

// The log is one accessible list of all its steps, made or not; a row made
// stands at its step's place, and the current step is the focused child
// while the log has the focus.
class MissionLogAccessible : public QAccessibleWidget {
public:
    explicit MissionLogAccessible(MissionLogList* log)
        : QAccessibleWidget(log, QAccessible::List)
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!log()->hasFocus())
            return nullptr;
        TimelineRow* current = log()->row(log()->current());
        return current ? QAccessible::queryAccessibleInterface(current) : nullptr;
    }

    int childCount() const override { return int(std::min<qsizetype>(log()->count(), INT_MAX)); }

    QAccessibleInterface* child(int index) const override
    {
        TimelineRow* made = log()->row(index);
        return made ? QAccessible::queryAccessibleInterface(made) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = child ? qobject_cast<const TimelineRow*>(child->object()) : nullptr;
        if (!row)
            return -1;
        for (const qsizetype position : log()->madeRows()) {
            if (log()->row(position) == row)
                return int(position);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (const qsizetype position : log()->madeRows()) {
            QAccessibleInterface* row = child(int(position));
            if (row && log()->row(position)->isVisible() && row->rect().contains(x, y))
                return row;
        }
        return nullptr;
    }

private:
    MissionLogList* log() const { return static_cast<MissionLogList*>(widget()); }
};

// A step of the log: an item of the list read by its title, then its state,
// who decided it and its time, focused while it is the current step.
class LogStepAccessible : public QAccessibleWidget {
public:
    LogStepAccessible(TimelineRow* row, MissionLogList* log)
        : QAccessibleWidget(row, QAccessible::ListItem)
        , m_log(log)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.focused = m_log->hasFocus() && m_log->row(m_log->current()) == widget();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Description)
            return text;
        const QString state = TimelineRow::stateLabel(static_cast<TimelineRow*>(widget())->step().state);
        return text.isEmpty() ? state : state + QStringLiteral(", ") + text;
    }

private:
    MissionLogList* m_log;
};

// The log a row stands in: the row's parent is the log's viewport.
MissionLogList* logOf(const QWidget* row)
{
    const QWidget* viewport = row->parentWidget();
    return viewport ? qobject_cast<MissionLogList*>(viewport->parentWidget()) : nullptr;
}

QAccessibleInterface* missionLogAccessibleFactory(const QString&, QObject* object)
{
    if (auto* log = qobject_cast<MissionLogList*>(object))
        return new MissionLogAccessible(log);
    if (auto* row = qobject_cast<TimelineRow*>(object)) {
        if (MissionLogList* log = logOf(row))
            return new LogStepAccessible(row, log);
    }
    return nullptr;
}

} // namespace

void MissionLogList::installAccessibility()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(missionLogAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

qsizetype MissionLogList::firstInView() const
{
    const int value = verticalScrollBar()->value();
    int bottom = topOf(0);
    for (qsizetype i = 0; i < count(); ++i) {
        bottom += heightAt(i);
        if (bottom > value)
            return i;
    }
    return count() - 1;
}

void MissionLogList::reveal(qsizetype position)
{
    QScrollBar* bar = verticalScrollBar();
    // Twice: the first pass may make and measure the row, which moves its
    // bottom.
    for (int pass = 0; pass < 2; ++pass) {
        const int top = topOf(position);
        const int bottom = top + heightAt(position);
        const int view = viewport()->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + view)
            bar->setValue(std::min(top, bottom - view));
        layOut();
    }
}

void MissionLogList::setCurrent(qsizetype position)
{
    position = std::clamp<qsizetype>(position, -1, count() - 1);
    if (position == m_current)
        return;
    m_current = position;
    showCurrent();
}

bool MissionLogList::stepFocusShown() const
{
    return m_current >= 0 && FocusEdge::shows(this);
}

void MissionLogList::showCurrent(bool focusArriving)
{
    viewport()->update();
    if (focusArriving) {
        ItemFocus::tellAfterFocusIn(this, [this]() -> QWidget* { return row(m_current); });
        return;
    }
    TimelineRow* current = row(m_current);
    if (current && hasFocus())
        ItemFocus::tell(current);
}

void MissionLogList::paintEvent(QPaintEvent* event)
{
    QAbstractScrollArea::paintEvent(event);
    TimelineRow* current = row(m_current);
    if (!current || !stepFocusShown())
        return;
    // Round the step's row, under its texts, the way a list's current row
    // shows it.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = 4;
    FocusEdge::paint(painter, QRectF(current->geometry()).adjusted(-margin, 0, margin, 0), 1);
}

void MissionLogList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() != Qt::NoModifier
        || (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (count() == 0)
        return;
    stopGlide();
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    qsizetype next = m_current;
    if (key == Qt::Key_Home)
        next = 0;
    else if (key == Qt::Key_End)
        next = count() - 1;
    else if (m_current < 0)
        next = firstInView();
    else
        next = std::clamp<qsizetype>(m_current + (key == Qt::Key_Down ? 1 : -1), 0, count() - 1);
    reveal(next);
    setCurrent(next);
}

void MissionLogList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    showCurrent(true);
}

void MissionLogList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace Zozodadi
