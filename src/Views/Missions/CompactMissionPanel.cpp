/*
 * The card that summarises a mission run. setRun() takes the run, or folds its events into a
 * MissionSummary, and updates the heading, spinner, counts line and error label. It passes the
 * newest steps to CompactMissionRows, which animates them. applyScale() turns the design units
 * into pixels for margins, spacing and fonts of every part. paintEvent() draws the translucent
 * rounded card behind them. A card without a run hides itself, unless it is a window of its own.
 */
#include "Views/Missions/CompactMissionPanel.h"

#include "Look/Theme.h"
#include "Models/MissionSummary.h"
#include "Views/Missions/CompactMissionRows.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units of the card.
constexpr qreal padding = 12;
// Also used as the header spacing between heading, spinner and action.
constexpr qreal spacing = 8;
constexpr qreal cornerRadius = 10;
constexpr qreal cardOpacity = 0.6;

// Used both as the tooltip and as the accessible description, so both say the same thing.
const QString viewAllHelp = QStringLiteral("Abre o log completo da missão numa janela à parte");

} // namespace

// ---- the card -----------------------------------------------------------------

CompactMissionPanel::CompactMissionPanel(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_windows(environment.windows)
    , m_layout(new QVBoxLayout(this))
    , m_header(new QHBoxLayout)
    , m_heading(new SectionLabel(QStringLiteral("Missão em andamento"), this))
    , m_spinner(new Spinner(environment.icons, Spinner::Size::mini, this))
    // A text action: only its words, in the accent, with room round them
    // for the focus edge, which lies clear of them.
    , m_viewAll(new PressButton(QStringLiteral("Ver tudo"), Theme::text(11.5, QFont::Medium), Theme::accent, this))
    , m_counts(new EqualDigitsLine(this))
    , m_rows(new CompactMissionRows(environment.motion, this))
    , m_error(new QLabel(this))
{
    // Height for width lets the parent layout ask for the height at its width, since the rows and
    // the error wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_viewAll->setToolTip(viewAllHelp);
    m_viewAll->setAccessibleDescription(viewAllHelp);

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
    // The error and the rows stay hidden until a run asks for them.
    m_error->hide();
    m_rows->hide();
    applyScale();

    connect(m_viewAll, &QAbstractButton::clicked, this, [this] { m_windows.open(MissionLogWindow::windowID); });
    // Starts without a run, which hides the card and empties the rows.
    setRun(std::nullopt);
}

CompactMissionPanel::~CompactMissionPanel() = default;

qreal CompactMissionPanel::opacityOf(int position, int shown)
{
    // With 4 rows shown, positions 0, 1 and 2 give 0.45, 0.6 and 0.75, and position 3 gives 1. A
    // single row is always at 1.
    return position >= shown - 1 ? 1 : 0.45 + 0.15 * position;
}

void CompactMissionPanel::setRun(const std::optional<MissionRun>& run)
{
    MissionSummary summary = run ? MissionSummary(run->events) : MissionSummary();
    // A run that ended with an error marks its summary as interrupted before the steps are read.
    if (run && run->error)
        summary.interrupt();
    setRun(run, summary);
}

void CompactMissionPanel::setRun(const std::optional<MissionRun>& run, const MissionSummary& summary)
{
    m_hasRun = run.has_value();
    if (!run) {
        hide();
        // Emptying the rows lets their leaving rows go.
        m_rows->setShown({});
        return;
    }
    const bool finished = run->finished();
    m_heading->setSectionText(finished ? QStringLiteral("Última missão") : QStringLiteral("Missão em andamento"));
    m_spinner->setVisible(!finished);
    m_counts->setText(summary.counts());

    const QList<Step>& steps = summary.steps();
    QList<CompactMissionRows::Shown> shown;
    // Takes at most the last `visible` steps. With 10 steps, i runs from 6 to 9. Each row keeps
    // its index in the summary, which identifies it together with the step id.
    for (qsizetype i = std::max<qsizetype>(0, steps.size() - visible); i < steps.size(); ++i)
        shown.append({ i, steps.at(i) });
    // A card that appears shows its rows as they are.
    m_rows->setShown(shown);

    m_error->setText(run->error.value_or(QString()));
    // The label shows only when the run carries an error, so an empty error still shows.
    m_error->setVisible(run->error.has_value());
    // A card that is a window of its own is left to whoever shows it.
    if (!isWindow())
        show();
}

void CompactMissionPanel::setScale(qreal scale)
{
    // A zero or negative scale, or the current one, changes nothing.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyScale();
}

void CompactMissionPanel::applyScale()
{
    const qreal s = m_scale;
    // At scale 1.5 the 12-unit padding becomes 18 pixels on every side.
    const int inset = qRound(padding * s);
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(qRound(spacing * s));
    m_header->setSpacing(qRound(spacing * s));
    QFont heading = Theme::text(11 * s, QFont::Medium);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.1 * s);
    m_heading->setFont(heading);
    m_spinner->setScale(s);
    // The action's font is set again here, so that it follows the scale.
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
    // The card colour at 60% opacity, so what lies behind shows through.
    card.setAlphaF(float(cardOpacity));
    painter.setBrush(card);
    // The corner radius scales with the rest of the card: 10 units at scale 2 is 20 pixels.
    const qreal radius = cornerRadius * m_scale;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace Zozodadi
