/*
 * Animates a short stack of TimelineRows between two lists of shown steps. setShown() matches the
 * new list to the current and leaving rows by position and id. It records where each row stands
 * now, and starts a 0.25 s transition from 0 to 1. place() reads that progress at each step to
 * blend each row's top, the row opacities and the stack height. settle() deletes the leaving rows
 * when the transition ends. m_height is the animated height that the layout sees through
 * heightForWidth().
 */
#include "Views/Missions/CompactMissionRows.h"

#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Missions/Easing.h"
#include "Views/Missions/TimelineRow.h"

#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// In milliseconds.
constexpr int transitionMs = 250;
// Below one step of an 8-bit channel: a row this faint is not seen.
constexpr qreal fadedOut = 1.0 / 255;

} // namespace

CompactMissionRows::CompactMissionRows(MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The transition value is the progress t, from 0 to 1, that place() blends with.
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(transitionMs);
    m_transition.setEasingCurve(Easing::easeOut());
    QObject::connect(&m_transition, &QVariantAnimation::valueChanged, this, [this] { place(); });
    // Without this, the rows that left would never be deleted.
    QObject::connect(&m_transition, &QVariantAnimation::finished, this, [this] { settle(); });
}

CompactMissionRows::~CompactMissionRows() = default;

void CompactMissionRows::Entry::hold()
{
    // Freezes the row's current top and opacity as the transition's start, even mid-transition, so
    // that a new list never makes a row jump.
    fromTop = row->y();
    fromOpacity = row->opacity();
}

void CompactMissionRows::setShown(const QList<Shown>& shown)
{
    // Same length and each entry matches the wanted row in the same place.
    bool same = shown.size() == m_entries.size();
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = m_entries.at(i).is(shown.at(i));
    if (same) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            m_entries.at(i).row->setStep(shown.at(i).step);
        place();
        return;
    }

    // Rows that have faded out are gone from view: let go of them now. A run
    // whose steps come faster than a transition would otherwise pile up
    // rows that are never seen again, each placed on every frame.
    for (auto gone = m_leaving.begin(); gone != m_leaving.end();) {
        // Rows whose opacity has fallen under one 8-bit step (1/255) are deleted.
        if (gone->row->opacity() < fadedOut) {
            delete gone->row;
            gone = m_leaving.erase(gone);
        } else {
            ++gone;
        }
    }

    // Everything starts from where it stands now.
    for (Entry& entry : m_entries)
        entry.hold();
    for (Entry& entry : m_leaving)
        entry.hold();
    // The stack's height also glides from its present height.
    m_fromHeight = m_height;

    QList<Entry> entries;
    for (const Shown& wanted : shown) {
        const auto match = [&](const Entry& entry) { return entry.is(wanted); };
        // A row already shown keeps its widget and its held start.
        if (const auto kept = std::find_if(m_entries.begin(), m_entries.end(), match); kept != m_entries.end()) {
            entries.append(*kept);
            m_entries.erase(kept);
        } else if (const auto back = std::find_if(m_leaving.begin(), m_leaving.end(), match);
                   back != m_leaving.end()) {
            // A row that was leaving returns from where it had faded to, instead of being made
            // again.
            entries.append(*back);
            m_leaving.erase(back);
        } else {
            // Anything else gets a new, transparent row.
            entries.append(make(wanted));
        }
        entries.last().row->setStep(wanted.step);
    }
    // Rows not matched now fade out where they stand.
    m_leaving.append(m_entries);
    m_entries = entries;
    // A joining row starts just under the stack's new bottom edge.
    const qreal bottom = targetHeight(width());
    for (Entry& entry : m_entries) {
        if (entry.joining) {
            entry.fromTop = bottom;
            // Cleared so that a later transition starts the row from where it stands.
            entry.joining = false;
        }
    }

    // The stack stays visible while any leaving row is still fading.
    setVisible(!m_entries.isEmpty() || !m_leaving.isEmpty());
    // Stopping first makes start() run from 0 again, even mid-transition.
    m_transition.stop();
    if (isVisible()) {
        m_transition.start();
        place();
    } else {
        // A hidden stack skips the animation: settle() deletes the leaving rows at once.
        settle();
    }
}

void CompactMissionRows::setScale(qreal scale)
{
    for (Entry& entry : m_entries)
        entry.row->setScale(scale);
    for (Entry& entry : m_leaving)
        entry.row->setScale(scale);
    // Set after the rows, so that rows made later by make() take the new scale.
    m_scale = scale;
    place();
}

int CompactMissionRows::heightForWidth(int width) const
{
    // Rounded up, so a fraction of a row is never cut off.
    return int(std::ceil(heightAt(width)));
}

QSize CompactMissionRows::sizeHint() const
{
    // Width 0: only the height is a hint, and the size policy expands the width.
    return QSize(0, heightForWidth(width()));
}

CompactMissionRows::Entry CompactMissionRows::make(const Shown& shown)
{
    auto* row = new TimelineRow(shown.step, true, m_motion, this);
    row->setScale(m_scale);
    // Starts invisible; place() fades it towards its target opacity.
    row->setOpacity(0);
    // Sized before it shows, at the width place() gives it: shown unsized,
    // it would first be measured at its natural width, which it never takes.
    row->resize(width(), row->heightForWidth(width()));
    row->show();
    // fromTop and fromOpacity start at 0. setShown() then moves fromTop to the stack's bottom
    // because the row is joining.
    return { shown.position, shown.step.id, row, 0, 0, true };
}

qreal CompactMissionRows::progress() const
{
    // When no transition runs, progress is 1, so place() and heightAt() give the targets.
    return m_transition.state() == QAbstractAnimation::Running ? m_transition.currentValue().toReal() : 1;
}

qreal CompactMissionRows::targetHeight(int width) const
{
    qreal height = 0;
    for (const Entry& entry : m_entries)
        height += entry.row->heightForWidth(width);
    return height;
}

qreal CompactMissionRows::heightAt(int width) const
{
    const qreal t = progress();
    // Going from 40 to 100 pixels, halfway (t = 0.5) gives 70.
    return m_fromHeight + (targetHeight(width) - m_fromHeight) * t;
}

void CompactMissionRows::place()
{
    const qreal t = progress();
    const auto between = [t](qreal from, qreal to) { return from + (to - from) * t; };
    // Target tops are stacked without gaps, in list order.
    qreal top = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        const int height = entry.row->heightForWidth(width());
        entry.row->setGeometry(0, qRound(between(entry.fromTop, top)), width(), height);
        entry.row->setOpacity(
            between(entry.fromOpacity, CompactMissionPanel::opacityOf(int(i), int(m_entries.size()))));
        top += height;
    }
    for (const Entry& entry : std::as_const(m_leaving)) {
        // Leaving rows keep their held top and fade to 0, so none of them moves.
        entry.row->setGeometry(0, qRound(entry.fromTop), width(), entry.row->heightForWidth(width()));
        entry.row->setOpacity(between(entry.fromOpacity, 0));
    }
    const qreal height = between(m_fromHeight, top);
    // Adding 1 keeps qFuzzyCompare usable near a height of 0.
    if (!qFuzzyCompare(height + 1, m_height + 1)) {
        m_height = height;
        // Changing the height makes the card's layout ask heightForWidth() again, so the card
        // grows with the stack.
        updateGeometry();
    }
}

void CompactMissionRows::settle()
{
    // Also stops a running transition when called directly by setShown().
    m_transition.stop();
    for (const Entry& entry : std::as_const(m_leaving))
        delete entry.row;
    m_leaving.clear();
    // With the from-height equal to the target, heightAt() gives the target height.
    m_fromHeight = targetHeight(width());
    for (Entry& entry : m_entries)
        entry.fromTop = entry.row->y();
    place();
    // Hidden once only an empty list remains.
    setVisible(!m_entries.isEmpty());
}

} // namespace Zozodadi
