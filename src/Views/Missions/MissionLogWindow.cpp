/*
 * Shows the current notebook session's mission in a window of its own. With no session or no
 * mission it shows an empty page; otherwise it shows a page with a two-line header, a rule and a
 * MissionLogList. Session and model signals all call scheduleRefresh, which asks m_refresh for a
 * refresh. refresh reads the session, its summary and the selected notebook, feeds the header and
 * the list, and decides whether the list jumps or glides to its end. m_showingRun and m_stepCount
 * carry that decision from one refresh to the next.
 */
#include "Views/Missions/MissionLogWindow.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Missions/MissionLogList.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/EqualDigits.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Styles/PaneLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace Zozodadi {

// The key under which declare registers this window's factory with environment.windows.
const QString MissionLogWindow::windowID = QStringLiteral("missao");
// The name FocusLanding gives the list as the window's keyboard area.
const QString MissionLogWindow::logName = QStringLiteral("Log da missão");

namespace {

// Design units.
constexpr qreal sideInset = 24;
// headerTop and headerBottom pad above the first line and below the second; headerLineSpacing
// separates the first line's deeper descent from the counts line's top.
constexpr qreal headerTop = 20;
constexpr qreal headerBottom = 12;
constexpr qreal headerLineSpacing = 4;
constexpr qreal titleSize = 26;
constexpr qreal countsSize = 12.5;
// Between the parts of the header's first line, and on both sides of the
// space that pushes the notebook's title to the trailing edge.
constexpr qreal itemSpacing = 8;

} // namespace

// ---- the header ---------------------------------------------------------------

// Two lines. The first: the run's state as a title, a small spinner while it
// goes on, and the notebook's title at the trailing edge, the texts sharing
// one baseline (the spinner stands on it); the notebook's title is cut
// first when room runs short. The second: the counts and the step under
// way, digits of equal width, cut at its end.
class MissionLogWindow::Header : public QWidget {
public:
    // The spinner is the header's child, placed by hand in placeSpinner; the fixed vertical policy
    // makes the layout give the header exactly sizeHint's height.
    Header(SymbolIcons& icons, QWidget* parent)
        : QWidget(parent)
        , m_spinner(new Spinner(icons, Spinner::Size::small, this))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void set(bool finished, const QString& notebook, const QString& counts)
    {
        const QString title = finished ? QStringLiteral("Última missão") : QStringLiteral("Missão em andamento");
        // Only the title enters sizeHint, so only a new title needs updateGeometry; the notebook
        // and counts need just a repaint.
        if (title != m_title) {
            m_title = title;
            updateGeometry();
        }
        m_notebook = notebook;
        m_counts = counts;
        m_spinner->setVisible(!finished);
        setAccessibleName(m_title);
        setAccessibleDescription(m_counts);
        // Placed again because the spinner stands right after the title, whose width may have
        // changed.
        placeSpinner();
        update();
    }

    QSize sizeHint() const override
    {
        const Faces f;
        // Both fonts share one baseline, so the line needs the taller ascent plus the deeper
        // descent. For example, title 24/7 and notebook 13/4 give 31; with counts height 16 this
        // makes 20+31+4+16+12 = 83. The width covers only the title and the insets, since the
        // other texts are elided.
        const qreal line
            = std::max(f.title.ascent(), f.notebook.ascent()) + std::max(f.title.descent(), f.notebook.descent());
        const qreal height = headerTop + line + headerLineSpacing + f.counts.height() + headerBottom;
        return QSize(int(std::ceil(2 * sideInset + f.title.horizontalAdvance(m_title))), int(std::ceil(height)));
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeSpinner(); }

    void paintEvent(QPaintEvent*) override
    {
        const Faces f;
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const qreal baseline = firstBaseline(f);
        painter.setFont(f.titleFont);
        painter.setPen(Theme::ink);
        painter.drawText(QPointF(sideInset, baseline), m_title);

        // The notebook's title takes what the title, the spinner and the
        // spacing around the flexible space leave.
        const qreal right = width() - sideInset;
        // For example, a title advance of 200 and a visible 16-wide spinner take 24+200+8+16+16 =
        // 264. At a width of 600, right is 576 and the notebook gets 312, drawn so its end meets
        // right. isVisibleTo checks the spinner's own hidden flag.
        const qreal taken = sideInset + f.title.horizontalAdvance(m_title)
            + (m_spinner->isVisibleTo(this) ? itemSpacing + m_spinner->width() : 0) + 2 * itemSpacing;
        const QString notebook = f.notebook.elidedText(m_notebook, Qt::ElideRight, std::max<qreal>(0, right - taken));
        painter.setFont(f.notebookFont);
        painter.setPen(Theme::inkDim);
        painter.drawText(QPointF(right - f.notebook.horizontalAdvance(notebook), baseline), notebook);

        // Follows the same sum as sizeHint, so the counts line fits in the height the header was
        // given.
        const qreal countsBaseline
            = baseline + std::max(f.title.descent(), f.notebook.descent()) + headerLineSpacing + f.counts.ascent();
        EqualDigits::draw(painter, f.countsFont, QPointF(sideInset, countsBaseline),
            EqualDigitsLine::fitted(m_counts, f.countsFont, right - sideInset));
    }

private:
    // Built fresh on each use, so painting, placing and sizing all measure with whatever Theme
    // returns at that moment.
    struct Faces {
        QFont titleFont = Theme::title(titleSize);
        QFont notebookFont = Theme::text();
        QFont countsFont = Theme::text(countsSize);
        QFontMetricsF title { titleFont }, notebook { notebookFont }, counts { countsFont };
    };

    // Shared by painting and placeSpinner, so the spinner's bottom rests on the texts' baseline.
    static qreal firstBaseline(const Faces& f) { return headerTop + std::max(f.title.ascent(), f.notebook.ascent()); }

    void placeSpinner()
    {
        const Faces f;
        const QSize side = m_spinner->sizeHint();
        // The spinner's top is the rounded baseline minus its height.
        const qreal left = sideInset + f.title.horizontalAdvance(m_title) + itemSpacing;
        m_spinner->setGeometry(
            int(std::round(left)), int(std::round(firstBaseline(f))) - side.height(), side.width(), side.height());
    }

    Spinner* m_spinner;
    QString m_title, m_notebook, m_counts;
};

// ---- the window ---------------------------------------------------------------

MissionLogWindow::MissionLogWindow(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(environment.model)
    , m_emptyPage(new QWidget(this))
    , m_runPage(new QWidget(this))
    , m_header(new Header(environment.icons, m_runPage))
    , m_list(new MissionLogList(environment.motion, m_runPage))
{
    AppWindows::exposeAsWindow(this);
    setWindowTitle(QStringLiteral("Missão"));
    // The log is the window's one stop of the keyboard.
    FocusLanding::markArea(m_list, logName);
    // The window closes as the settings window does.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) })
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
    setMinimumSize(smallestSize);
    resize(defaultSize);
    setPalette(lightPalette());
    setAutoFillBackground(true);
    setFont(Theme::text());

    // Two equal stretches centre the EmptyState vertically, with the same side inset as the
    // header.
    auto* empty
        = new EmptyState(environment.icons, QStringLiteral("list.bullet.rectangle"), QStringLiteral("Nenhuma missão"),
            QStringLiteral("Quando você produzir algo neste caderno, cada passo aparece aqui."));
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(qRound(sideInset), 0, qRound(sideInset), 0);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(1);

    auto* runLayout = new QVBoxLayout(m_runPage);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->setSpacing(0);
    runLayout->addWidget(m_header);
    runLayout->addWidget(lineRule(m_runPage));
    // Stretch 1 gives the list all the height below the header and the rule.
    runLayout->addWidget(m_list, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_emptyPage);
    layout->addWidget(m_runPage);
    // Only one page shows at a time; refresh swaps them and records which one in m_showingRun.
    m_runPage->hide();

    // Mission changes, a replaced session, and notebook or selection changes all funnel into one
    // refresh request.
    auto* follow = new SessionFollow(m_model, this);
    follow->on({ &NotebookSession::missionChanged }, [this] { scheduleRefresh(); });
    connect(follow, &SessionFollow::replaced, this, &MissionLogWindow::scheduleRefresh);
    connect(&m_model, &AppModel::notebooksChanged, this, &MissionLogWindow::scheduleRefresh);
    connect(&m_model, &AppModel::selectedNotebookIDChanged, this, &MissionLogWindow::scheduleRefresh);
    // Called directly, so the window has content before it is first shown; a window not yet
    // visible leaves the jump to showEvent.
    refresh();
}

MissionLogWindow::~MissionLogWindow() = default;

void MissionLogWindow::declare(const ViewEnvironment& environment)
{
    // The lambda copies environment, so each window made later gets its own copy.
    environment.windows.registerWindow(windowID, [environment] { return new MissionLogWindow(environment); });
}

void MissionLogWindow::scheduleRefresh()
{
    m_refresh.request();
}

void MissionLogWindow::refresh()
{
    const std::shared_ptr<NotebookSession>& session = m_model.session();
    // Clearing m_showingRun makes the next run found swap the pages and jump to its end again.
    if (!session || !session->mission()) {
        m_runPage->hide();
        m_emptyPage->show();
        m_showingRun = false;
        return;
    }
    const MissionRun& run = *session->mission();
    const MissionSummary& summary = session->missionSummary();
    const bool finished = run.finished();
    QString counts = summary.counts();
    if (summary.current())
        counts += QStringLiteral(" · agora: ") + summary.current()->title;
    const std::optional<Notebook> notebook = m_model.selectedNotebook();
    m_header->set(finished, notebook ? notebook->title : QString(), counts);
    // The list gets every step and the error that ended the stream; rows already made are updated
    // where they stand.
    m_list->setContent(summary.steps(), run.error);

    const qsizetype count = summary.steps().size();
    if (!m_showingRun) {
        m_showingRun = true;
        m_emptyPage->hide();
        m_runPage->show();
        // A window not on screen yet goes to the end when it is shown.
        if (isVisible()) {
            // Activating the layout first gives the list its real viewport height, so jumpToEnd
            // computes the true end.
            layout()->activate();
            m_list->jumpToEnd();
        }
    } else if (count != m_stepCount && !finished && count > 0) {
        m_list->glideToEnd();
    }
    m_stepCount = count;
}

void MissionLogWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opened (not merely restored by the desktop): the list starts at its end.
    if (!event->spontaneous() && m_showingRun)
        m_list->jumpToEnd();
}

} // namespace Zozodadi
