#include "Views/Missions/MissionLogList.h"

#include "Look/Theme.h"
#include "Views/Missions/Easing.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

namespace Zozodadi {

namespace {

// Design units.
constexpr int sideInset = 24;
constexpr int listTop = 12;
constexpr int listBottom = 12;
constexpr int errorTop = 8;
constexpr int glideMs = 200;
// Passes of measuring the rows that come into sight: each pass can only
// bring rows in when the ones measured were shorter than taken.
constexpr int measuringPasses = 8;

// A step whose row has a one-line title, with or without who decided.
Step oneLine(bool decided)
{
    Step step;
    step.title = QStringLiteral("x");
    step.at = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    if (decided)
        step.decidedBy = QStringLiteral("x");
    return step;
}

// What changes the height of a row: its title, who decided, its time.
bool reflows(const Step& a, const Step& b)
{
    return a.title != b.title || a.decidedBy != b.decidedBy || a.at != b.at;
}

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
        state.focused = m_log->isFocusedRow(widget());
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

// A row of a log: the row's parent is the log's viewport.
QAccessibleInterface* logStepAccessibleFactory(const QString&, QObject* object)
{
    auto* row = qobject_cast<TimelineRow*>(object);
    const QWidget* viewport = row ? row->parentWidget() : nullptr;
    auto* log = viewport ? qobject_cast<MissionLogList*>(viewport->parentWidget()) : nullptr;
    return log ? new LogStepAccessible(row, log) : nullptr;
}

} // namespace

MissionLogList::MissionLogList(MotionPreference& motion, QWidget* parent)
    : KeyedListWidget(Key::walk, Start::onFirstKey, parent)
    , m_motion(motion)
    , m_error(new QLabel(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);

    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setTextColour(m_error, Theme::failure);
    m_error->hide();

    m_glide.setStartValue(0.0);
    m_glide.setEndValue(1.0);
    m_glide.setDuration(glideMs);
    m_glide.setEasingCurve(Easing::easeOut());
    // The end is read at every frame: rows measured meanwhile move it.
    connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(qRound(m_glideFrom + (bar->maximum() - m_glideFrom) * value.toReal()));
    });
    // A glide shows each row it passes for a frame or two: it makes only
    // the rows in sight, and the rows around them once it comes to rest, at
    // the very end however tall the rows of its last frame turned out.
    connect(&m_glide, &QAbstractAnimation::finished, this, [this] { layOut(true); });
    // Scroll bar, wheel and keys all act through the bar's actions.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { stopGlide(); });
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(logStepAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

MissionLogList::~MissionLogList() = default;

TimelineRow* MissionLogList::row(qsizetype position) const
{
    const auto made = m_rows.find(position);
    return made == m_rows.end() ? nullptr : made->second;
}

QList<qsizetype> MissionLogList::madeItems() const
{
    QList<qsizetype> positions;
    for (const auto& [position, row] : m_rows)
        positions.append(position);
    return positions;
}

void MissionLogList::setContent(const QList<Step>& steps, const std::optional<QString>& error)
{
    const qsizetype kept = std::min(steps.size(), m_steps.size());
    for (qsizetype i = 0; i < kept; ++i) {
        const Step& was = m_steps.at(i);
        const Step& step = steps.at(i);
        if (was == step)
            continue;
        TimelineRow* made = row(i);
        if (made)
            made->setStep(step);
        // A row measured before is measured again, made or not, so that the
        // rows under it stay where they are.
        if (reflows(was, step) && m_heights.at(i) >= 0)
            m_heights[i] = made ? made->heightForWidth(m_width) : TimelineRow::heightFor(step, false, m_width);
        m_steps[i] = step;
    }
    for (auto made = m_rows.lower_bound(steps.size()); made != m_rows.end(); made = m_rows.erase(made))
        delete made->second;
    const bool shorter = current() >= steps.size();
    // Steps of its own, taken one by one: a list sharing the caller's would
    // make the caller's next step copy all the earlier ones.
    m_steps.resize(kept);
    for (qsizetype i = kept; i < steps.size(); ++i)
        m_steps.append(steps.at(i));
    m_heights.resize(steps.size(), -1);
    if (shorter)
        setCurrent(steps.size() - 1);

    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    layOut();
}

void MissionLogList::jumpToEnd()
{
    m_glide.stop();
    layOut(true);
}

void MissionLogList::glideToEnd()
{
    m_glide.stop();
    m_glideFrom = verticalScrollBar()->value();
    m_glide.start();
}

void MissionLogList::stopGlide()
{
    if (!isGliding())
        return;
    m_glide.stop();
    layOut();
}

void MissionLogList::resizeEvent(QResizeEvent*)
{
    // A list resting at its end stays there when the view changes size (as
    // when the scroll bar comes and narrows it).
    QScrollBar* bar = verticalScrollBar();
    layOut(bar->maximum() > 0 && bar->value() == bar->maximum());
}

void MissionLogList::scrollContentsBy(int, int)
{
    layOut();
}

int MissionLogList::heightAt(qsizetype position) const
{
    const int measured = m_heights.at(position);
    if (measured >= 0)
        return measured;
    return m_steps.at(position).decidedBy ? m_decided : m_plain;
}

int MissionLogList::topOf(qsizetype position) const
{
    int top = listTop;
    for (qsizetype i = 0; i < position; ++i)
        top += heightAt(i);
    return top;
}

TimelineRow* MissionLogList::make(qsizetype position)
{
    auto* made = new TimelineRow(m_steps.at(position), false, m_motion, viewport());
    // Sized before it shows: a widget shown unsized is given its natural
    // size first, and measuring a row at a width it never takes costs more
    // than making it. layOut() places it.
    made->resize(m_width, heightAt(position));
    made->show();
    m_rows.emplace(position, made);
    return made;
}

void MissionLogList::layOut(bool toEnd)
{
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    QScrollBar* bar = verticalScrollBar();
    const int inner = std::max(1, viewport()->width() - 2 * sideInset);
    const int view = viewport()->height();
    const int margin = isGliding() ? 0 : view / 2;
    const qsizetype count = m_steps.size();
    if (inner != m_width) {
        m_width = inner;
        m_heights.fill(-1);
        m_plain = TimelineRow::heightFor(oneLine(false), false, inner);
        m_decided = TimelineRow::heightFor(oneLine(true), false, inner);
    }
    const int errorHeight = m_error->isHidden() ? 0 : m_error->heightForWidth(inner);

    // tops[i] is where row i starts, tops[count] where the rows end.
    QList<int> tops(count + 1);
    const auto stack = [&] {
        int y = listTop;
        for (qsizetype i = 0; i < count; ++i) {
            tops[i] = y;
            y += heightAt(i);
        }
        tops[count] = y;
        const int bottom = y + (m_error->isHidden() ? 0 : errorTop + errorHeight) + listBottom;
        bar->setPageStep(view);
        bar->setRange(0, std::max(0, bottom - view));
    };
    // The first row whose bottom lies below `y`, and the last whose top lies
    // above it.
    const auto firstEndingBelow
        = [&](int y) { return qsizetype(std::upper_bound(tops.cbegin() + 1, tops.cend(), y) - tops.cbegin()) - 1; };
    const auto lastStartingAbove = [&](int y) {
        return qsizetype(std::lower_bound(tops.cbegin(), tops.cbegin() + count, y) - tops.cbegin()) - 1;
    };

    stack();
    for (int pass = 0; pass < measuringPasses; ++pass) {
        if (toEnd)
            bar->setValue(bar->maximum());
        const int value = bar->value();
        const qsizetype anchor = firstEndingBelow(value);
        const int offset = anchor < count ? value - tops.at(anchor) : 0;
        bool moved = false;
        for (qsizetype i = firstEndingBelow(value - margin), end = lastStartingAbove(value + view + margin); i <= end;
             ++i) {
            if (m_heights.at(i) >= 0)
                continue;
            TimelineRow* made = row(i);
            if (!made)
                made = make(i);
            const int taken = heightAt(i);
            m_heights[i] = made->heightForWidth(inner);
            moved = moved || m_heights.at(i) != taken;
        }
        if (!moved)
            break;
        stack();
        // What the user sees stays put while rows above it take their
        // real heights.
        if (!toEnd && anchor < count)
            bar->setValue(tops.at(anchor) + offset);
    }
    if (toEnd)
        bar->setValue(bar->maximum());

    const int value = bar->value();
    const qsizetype first = firstEndingBelow(value - margin);
    const qsizetype last = lastStartingAbove(value + view + margin);
    for (auto made = m_rows.begin(); made != m_rows.end();) {
        if (made->first < first || made->first > last) {
            delete made->second;
            made = m_rows.erase(made);
        } else {
            ++made;
        }
    }
    for (qsizetype i = first; i <= last; ++i) {
        TimelineRow* made = row(i);
        if (!made)
            made = make(i);
        // Rows the passes did not reach (they ran out) are measured now.
        if (m_heights.at(i) < 0)
            m_heights[i] = made->heightForWidth(inner);
        made->setGeometry(sideInset, tops.at(i) - value, inner, heightAt(i));
    }
    if (!m_error->isHidden())
        m_error->setGeometry(sideInset, tops.at(count) + errorTop - value, inner, errorHeight);
}

// ---- the keyboard's side ----------------------------------------------------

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

void MissionLogList::revealItem(qsizetype position)
{
    // The keys take the list from a glide.
    stopGlide();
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

void MissionLogList::showEdge(qsizetype, bool)
{
    // The log draws the edge round the current step itself.
    viewport()->update();
}

void MissionLogList::paintEvent(QPaintEvent* event)
{
    QAbstractScrollArea::paintEvent(event);
    TimelineRow* current = row(KeyedList::current());
    if (!current || !edgeShown())
        return;
    // Round the step's row, under its texts, the way a list's current row
    // shows it.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = 4;
    FocusEdge::paint(painter, QRectF(current->geometry()).adjusted(-margin, 0, margin, 0), 1);
}

} // namespace Zozodadi
