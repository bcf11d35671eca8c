/*
 * Paints a translucent rounded card that sums up a mission run: a heading, a spinner while the run
 * goes on, counts, the newest steps as rows, an error line, and a "Ver tudo" action that opens the
 * mission log window. setRun reads the run through MissionSummary and hands the newest steps, each
 * with its index in the run, to Rows. setScale reaches every part through applyScale. Rows matches
 * its entries by index and id, freezes each row's current top and opacity whenever the list
 * differs, and then runs one animation from those values to the new layout. Rows that left fade in
 * place until settle deletes them.
 */
#include "Views/CompactMissionPanel.h"

#include "Models/MissionSummary.h"
#include "Support/Theme.h"
#include "Views/AppWindows.h"
#include "Views/Easing.h"
#include "Views/EqualDigitsLine.h"
#include "Views/MissionLogWindow.h"
#include "Views/PaneLook.h"
#include "Views/ReporterPressStyle.h"
#include "Views/SectionLabel.h"
#include "Views/Spinner.h"
#include "Views/TimelineRow.h"
#include "Views/ViewEnvironment.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units of the card.
constexpr qreal padding = 12;
constexpr qreal spacing = 8;
constexpr qreal cornerRadius = 10;
// The card's fill is Theme::card drawn at this alpha.
constexpr qreal cardOpacity = 0.6;
constexpr int transitionMs = 250;

const QString viewAllHelp = QStringLiteral("Abre o log completo da missão numa janela à parte");

} // namespace

// ---- the rows -----------------------------------------------------------------

// The newest steps as compact rows, stacked oldest first without gaps,
// clipped to the stack. A row is known by its step's place in the run and
// its id (ids alone can repeat). Given a list whose rows differ, the stack
// moves from where everything stands now to the new places, heights and
// opacities; rows that left stay until they have faded.
class CompactMissionPanel::Rows : public QWidget {
public:
    struct Shown {
        qsizetype position;
        Step step;
    };

    Rows(MotionPreference& motion, QWidget* parent)
        : QWidget(parent)
        , m_motion(motion)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_transition.setStartValue(0.0);
        m_transition.setEndValue(1.0);
        m_transition.setDuration(transitionMs);
        m_transition.setEasingCurve(Easing::easeOut());
        QObject::connect(&m_transition, &QVariantAnimation::valueChanged, this, [this] { place(); });
        QObject::connect(&m_transition, &QVariantAnimation::finished, this, [this] { settle(); });
    }

    void setShown(const QList<Shown>& shown)
    {
        // When the list has the same identities in the same order, each row only gets its new step
        // and is placed again: nothing starts, and a transition already running carries on.
        bool same = shown.size() == m_entries.size();
        for (qsizetype i = 0; same && i < shown.size(); ++i)
            same = m_entries.at(i).is(shown.at(i));
        if (same) {
            for (qsizetype i = 0; i < shown.size(); ++i)
                m_entries.at(i).row->setStep(shown.at(i).step);
            place();
            return;
        }

        // Everything starts from where it stands now.
        for (Entry& entry : m_entries)
            entry.hold();
        for (Entry& entry : m_leaving)
            entry.hold();
        // The stack height starts from the height currently drawn, which may be partway through a
        // transition, so an interrupted transition goes on without a jump.
        m_fromHeight = m_height;

        QList<Entry> entries;
        for (const Shown& wanted : shown) {
            const auto match = [&](const Entry& entry) { return entry.is(wanted); };
            // A wanted row is taken from the current rows first, then from those still fading out
            // (it fades back in from its present opacity), and only otherwise made new. Erasing it
            // from its list means each entry is claimed once.
            if (const auto kept = std::find_if(m_entries.begin(), m_entries.end(), match); kept != m_entries.end()) {
                entries.append(*kept);
                m_entries.erase(kept);
            } else if (const auto back = std::find_if(m_leaving.begin(), m_leaving.end(), match);
                       back != m_leaving.end()) {
                entries.append(*back);
                m_leaving.erase(back);
            } else {
                entries.append(make(wanted));
            }
            entries.last().row->setStep(wanted.step);
        }
        // Current rows that were not claimed now leave, alongside rows that were already leaving.
        m_leaving.append(m_entries);
        m_entries = entries;
        // A joining row starts just under the stack's new bottom edge.
        const qreal bottom = targetHeight(width());
        for (Entry& entry : m_entries) {
            if (entry.joining) {
                entry.fromTop = bottom;
                entry.joining = false;
            }
        }

        // Leaving rows keep the stack visible until they have faded.
        setVisible(!m_entries.isEmpty() || !m_leaving.isEmpty());
        m_transition.stop();
        if (isVisible()) {
            m_transition.start();
            place();
        } else {
            // A hidden stack has no entries and no leaving rows, so settle only resets the height
            // and keeps it hidden instead of animating unseen.
            settle();
        }
    }

    void setScale(qreal scale)
    {
        for (Entry& entry : m_entries)
            entry.row->setScale(scale);
        for (Entry& entry : m_leaving)
            entry.row->setScale(scale);
        // The scale is kept for rows made later, and place relays out the scaled rows at once.
        m_scale = scale;
        place();
    }

    bool hasHeightForWidth() const override { return true; }
    // Rounding up means the layout never gets less than the fractional animated height.
    int heightForWidth(int width) const override { return int(std::ceil(heightAt(width))); }
    QSize sizeHint() const override { return QSize(0, heightForWidth(width())); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    struct Entry {
        qsizetype position;
        QString id;
        TimelineRow* row;
        QGraphicsOpacityEffect* fade;
        // Where the running transition started from.
        qreal fromTop = 0, fromOpacity = 0;
        bool joining = false;

        bool is(const Shown& shown) const { return position == shown.position && id == shown.step.id; }
        void hold()
        {
            fromTop = row->y();
            fromOpacity = fade->opacity();
        }
    };

    Entry make(const Shown& shown)
    {
        auto* row = new TimelineRow(shown.step, true, m_motion, this);
        row->setScale(m_scale);
        auto* fade = new QGraphicsOpacityEffect(row);
        fade->setOpacity(0);
        row->setGraphicsEffect(fade);
        row->show();
        return { shown.position, shown.step.id, row, fade, 0, 0, true };
    }

    qreal progress() const
    {
        // When no transition is running the progress is 1, so place and heightAt give the settled
        // layout.
        return m_transition.state() == QAbstractAnimation::Running ? m_transition.currentValue().toReal() : 1;
    }

    qreal targetHeight(int width) const
    {
        qreal height = 0;
        for (const Entry& entry : m_entries)
            height += entry.row->heightForWidth(width);
        return height;
    }

    qreal heightAt(int width) const
    {
        const qreal t = progress();
        // A height going from 60 to 100 gives 80 at t = 0.5.
        return m_fromHeight + (targetHeight(width) - m_fromHeight) * t;
    }

    // Puts every row where the transition has brought it.
    void place()
    {
        const qreal t = progress();
        const auto between = [t](qreal from, qreal to) { return from + (to - from) * t; };
        qreal top = 0;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries.at(i);
            const int height = entry.row->heightForWidth(width());
            // The top is interpolated and rounded to whole pixels; the height is the row's own
            // height at the full width and is not animated.
            entry.row->setGeometry(0, qRound(between(entry.fromTop, top)), width(), height);
            // The target opacity depends on the row's index among the shown rows, so a row that
            // moves up in the stack also changes its opacity.
            entry.fade->setOpacity(between(entry.fromOpacity, opacityOf(int(i), int(m_entries.size()))));
            top += height;
        }
        for (const Entry& entry : std::as_const(m_leaving)) {
            // Leaving rows stay where they stood and only fade towards 0.
            entry.row->setGeometry(0, qRound(entry.fromTop), width(), entry.row->heightForWidth(width()));
            entry.fade->setOpacity(between(entry.fromOpacity, 0));
        }
        const qreal height = between(m_fromHeight, top);
        // One is added on both sides because qFuzzyCompare does not work against zero.
        // updateGeometry runs only when the height really changed.
        if (!qFuzzyCompare(height + 1, m_height + 1)) {
            m_height = height;
            updateGeometry();
        }
    }

    // The transition is over: rows that left go.
    void settle()
    {
        m_transition.stop();
        // Deleting a row also deletes its fade effect, which is the row's child.
        for (const Entry& entry : std::as_const(m_leaving))
            delete entry.row;
        m_leaving.clear();
        m_fromHeight = targetHeight(width());
        for (Entry& entry : m_entries)
            entry.fromTop = entry.row->y();
        place();
        // Rows that only had leaving entries hide once those are gone.
        setVisible(!m_entries.isEmpty());
    }

    MotionPreference& m_motion;
    QList<Entry> m_entries;
    QList<Entry> m_leaving;
    QVariantAnimation m_transition;
    qreal m_fromHeight = 0;
    qreal m_height = 0;
    qreal m_scale = 1;
};

// ---- "Ver tudo" ---------------------------------------------------------------

// A text action: only its words, in the accent, with the press feedback of
// the recorder's controls.
class CompactMissionPanel::ViewAll : public QAbstractButton {
public:
    explicit ViewAll(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Ver tudo"));
        setToolTip(viewAllHelp);
        setAccessibleDescription(viewAllHelp);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ReporterPressStyle::apply(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The hint is the text's advance width by the font's height with no padding, so only the
        // words are clickable.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(Theme::accent);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// ---- the card -----------------------------------------------------------------

CompactMissionPanel::CompactMissionPanel(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_windows(environment.windows)
    , m_layout(new QVBoxLayout(this))
    , m_header(new QHBoxLayout)
    , m_heading(new SectionLabel(QStringLiteral("Missão em andamento"), this))
    , m_spinner(new Spinner(environment.icons, Spinner::Size::mini, this))
    , m_viewAll(new ViewAll(this))
    , m_counts(new EqualDigitsLine(this))
    , m_rows(new Rows(environment.motion, this))
    , m_error(new QLabel(this))
{
    // Height for width lets the card's height follow the rows' animated heightForWidth through the
    // layout.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_header->addWidget(m_heading);
    m_header->addWidget(m_spinner);
    m_header->addStretch(1);
    m_header->addWidget(m_viewAll);
    m_layout->addLayout(m_header);
    m_layout->addWidget(m_counts);
    m_layout->addWidget(m_rows);
    m_layout->addWidget(m_error);

    setTextColour(m_counts, Theme::inkDim);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setTextColour(m_error, Theme::failure);
    m_error->hide();
    m_rows->hide();
    applyScale();

    // The log window is opened by its id through the application's window registry.
    connect(m_viewAll, &QAbstractButton::clicked, this, [this] { m_windows.open(MissionLogWindow::windowID); });
    // Starting with no run hides the card and leaves the rows empty.
    setRun(std::nullopt);
}

CompactMissionPanel::~CompactMissionPanel() = default;

qreal CompactMissionPanel::opacityOf(int position, int shown)
{
    // The newest shown row is fully opaque and older rows are fainter by index: with 3 shown,
    // indices 0 and 1 get 0.45 and 0.60, and index 2 gets 1.
    return position >= shown - 1 ? 1 : 0.45 + 0.15 * position;
}

void CompactMissionPanel::setRun(const std::optional<MissionRun>& run)
{
    m_run = run;
    if (!run) {
        // An empty list makes the rows start fading out any rows they still have.
        hide();
        m_rows->setShown({});
        return;
    }
    const MissionSummary summary(run->events);
    const bool finished = run->finished();
    m_heading->setSectionText(finished ? QStringLiteral("Última missão") : QStringLiteral("Missão em andamento"));
    m_spinner->setVisible(!finished);
    m_counts->setText(summary.counts());

    const QList<Step>& steps = summary.steps();
    QList<Rows::Shown> shown;
    // Takes the last `visible` steps, each keeping its index in the whole run: with 10 steps and a
    // limit of 3, the indices are 7, 8 and 9.
    for (qsizetype i = std::max<qsizetype>(0, steps.size() - visible); i < steps.size(); ++i)
        shown.append({ i, steps.at(i) });
    // A card that appears shows its rows as they are.
    m_rows->setShown(shown);

    // A run without an error clears the text and hides the label.
    m_error->setText(run->error.value_or(QString()));
    m_error->setVisible(run->error.has_value());
    // Only an embedded card is shown here; a card that is a window of its own is not opened by a
    // new run.
    if (!isWindow())
        show();
}

void CompactMissionPanel::setScale(qreal scale)
{
    // A scale of zero or below is ignored, and an equal scale skips the relayout.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyScale();
}

void CompactMissionPanel::applyScale()
{
    const qreal s = m_scale;
    // At scale 1.5 the inset is 18 and the spacing 12.
    const int inset = qRound(padding * s);
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(qRound(spacing * s));
    m_header->setSpacing(qRound(spacing * s));
    QFont heading = Theme::text(11 * s, QFont::Medium);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.1 * s);
    m_heading->setFont(heading);
    m_spinner->setScale(s);
    m_viewAll->setFont(Theme::text(11.5 * s, QFont::Medium));
    m_counts->setFont(Theme::text(11.5 * s));
    m_rows->setScale(s);
    m_error->setFont(Theme::text(12 * s));
    updateGeometry();
    update();
}

void CompactMissionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor card = Theme::card;
    card.setAlphaF(float(cardOpacity));
    painter.setBrush(card);
    const qreal radius = cornerRadius * m_scale;
    // The corner radius grows with the scale like every other design unit.
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace Zozodadi
