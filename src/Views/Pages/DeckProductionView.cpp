/*
 * Builds the page of a slide-deck production as a lazily built scrolling column. Entry 0 is the
 * header block, and each later entry is one DeckSlideCard. The constructor sets the column up and
 * builds only entry 0 at once. makeTop creates the hand-off button, the actions menu and the error
 * line, which later calls reach through member pointers. The hand-off coroutine clears and sets
 * the failure through setError, which also updates the line once it exists. lookUpApplication
 * enables the button, and showEvent with eventFilter run it again when the page is shown or its
 * window is activated.
 */
#include "Views/Pages/DeckProductionView.h"

#include "Look/Theme.h"
#include "Models/DeckFiles.h"
#include "Models/FailureText.h"
#include "Models/NotebookSession.h"
#include "Text/Clock.h"
#include "Views/Chat/SessionLookups.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/DeckSlideCard.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal spacing = 18;
constexpr qreal insetX = 8;
constexpr qreal insetTop = 12;
constexpr qreal insetBottom = 32;
constexpr qreal symbolSize = 20;
constexpr qreal titleSize = 34;
constexpr qreal actionsSide = 28;
constexpr qreal errorSize = 12;
constexpr qreal warningSize = 12;
// Heights of entries not built yet.
constexpr qreal topEstimate = 200;
constexpr qreal slideEstimate = 320;

} // namespace

QString DeckProductionView::summary(const ProductionDetail& detail)
{
    // A detail without a deck counts as zero slides rather than being dereferenced.
    const qsizetype slides = detail.deck ? detail.deck->slides.size() : 0;
    return QStringLiteral("Radedavu · %1 slides · %2 estimados pelas notas")
        .arg(slides)
        .arg(Clock::format(detail.duration));
}

DeckProductionView::DeckProductionView(const ViewEnvironment& environment, ProductionDetail detail,
    std::shared_ptr<NotebookSession> session, QWidget* parent, QString archiveRoot)
    : QWidget(parent)
    , m_environment(environment)
    , m_detail(std::move(detail))
    , m_session(std::move(session))
    , m_archiveRoot(archiveRoot.isNull() ? LocalArchive::standard().directory() : std::move(archiveRoot))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    // Without a deck the page stays an empty, marginless layout with no scroll area, column or
    // buttons, so every member pointer stays null and lookUpApplication does nothing.
    if (!m_detail.deck)
        return;
    const qreal s = designScale(this);
    m_column = LazyColumn::inScrollArea(this, s);
    m_scroll = m_column->area();
    FocusLanding::markArea(m_scroll, ReporterTabs::rawValue(ReporterTab::script));
    m_column->setSpacing(qRound(spacing * s));
    m_column->setInsets(
        QMargins(qRound(insetX * s), qRound(insetTop * s), qRound(insetX * s), qRound(insetBottom * s)));
    page->addWidget(m_scroll);

    // The slides and the passage loader are copied into the builder, so it can make an entry
    // whenever the column asks without reading m_detail again.
    const QList<DeckSlide> slides = m_detail.deck->slides;
    const PassageLoader loader = sessionPassages(m_session);
    // There is one entry more than the slides: index 0 is the header and index i is slide i − 1,
    // so 3 slides give entries 0 to 3.
    m_column->setEntries(
        slides.size() + 1,
        [this, slides, loader, s](qsizetype i) -> QWidget* {
            if (i == 0)
                return makeTop(s);
            return new DeckSlideCard(slides[i - 1], loader, s);
        },
        [s](qsizetype i) { return qRound((i == 0 ? topEstimate : slideEstimate) * s); });
    // The header and its actions are there from the start.
    m_column->build(0);
    // build(0) has just made the header through makeTop, so m_handOff exists and the button's
    // state is set before the page is first shown.
    lookUpApplication();
}

QWidget* DeckProductionView::makeTop(qreal s)
{
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(qRound(spacing * s));

    // The symbol, the title and the actions stand on the title's first
    // baseline.
    auto* header = new QHBoxLayout;
    const QFont titleFont = Theme::serif(titleSize * s, QFont::Bold);
    const qreal ascent = QFontMetricsF(titleFont).ascent();
    auto* symbol = new FormatSymbol(FormatKind::radedavu, m_environment.icons, symbolSize * s);
    setTextColour(symbol, Theme::accent);
    auto* symbolHolder = new QVBoxLayout;
    // The drawing, not its square, stands on the baseline.
    symbolHolder->setContentsMargins(0, std::max(0, qRound(ascent - symbol->inkBottom())), 0, 0);
    symbolHolder->addWidget(symbol);
    symbolHolder->addStretch(1);
    header->addLayout(symbolHolder);
    // Stretch 1 gives the title all the width left over, which pushes the actions to the trailing
    // edge.
    header->addWidget(textBlock(m_detail.title, { titleFont, Theme::ink }), 1, Qt::AlignTop);
    m_actions = new ActionsButton(m_environment.icons, actionsSide, QStringLiteral("Ações da apresentação"));
    m_actions->setScale(s);
    m_actions->menu()->addAction(QStringLiteral("Ver fluxo"), this, &DeckProductionView::showFlow);
    m_actions->menu()->addAction(QStringLiteral("Apagar produção"), this, &DeckProductionView::deleteProduction);
    auto* actionsHolder = new QVBoxLayout;
    // This puts the bottom of the actions square on the baseline: at scale 1, ascent 32 less side
    // 28 gives a margin of 4.
    actionsHolder->setContentsMargins(0, std::max(0, qRound(ascent - actionsSide * s)), 0, 0);
    actionsHolder->addWidget(m_actions);
    actionsHolder->addStretch(1);
    header->addLayout(actionsHolder);
    column->addLayout(header);

    // The page's own text face at this scale, not whatever face the widget
    // holds while it is being built.
    column->addWidget(textBlock(summary(m_detail), { Theme::text(bodyTextSize * s), Theme::inkDim }));

    m_handOff = new QPushButton(QStringLiteral("Abrir no Radedavu"));
    QuietButtonStyle::apply(m_handOff);
    m_handOff->setToolTip(QStringLiteral("Abre uma cópia editável com as extensões do Radedavu"));
    connect(m_handOff, &QPushButton::clicked, this, &DeckProductionView::handOff);
    column->addWidget(m_handOff, 0, Qt::AlignLeft);

    // The line starts from any failure already recorded and is hidden when there is none, so a
    // failure set before the header existed still shows.
    m_errorLine = textBlock(m_error.value_or(QString()), { Theme::text(errorSize * s), Theme::failure });
    m_errorLine->setVisible(m_error.has_value());
    column->addWidget(m_errorLine);

    // Warnings go one per line, and with none no block is added, leaving no extra spacing.
    if (!m_detail.warnings.isEmpty())
        column->addWidget(
            textBlock(m_detail.warnings.join(u'\n'), { Theme::text(warningSize * s), Theme::returned }));
    lookUpApplication();
    return top;
}

void DeckProductionView::lookUpApplication()
{
    // The button is enabled only while DeckFiles reports an application URL; before makeTop has
    // made it, nothing happens.
    if (m_handOff)
        m_handOff->setEnabled(DeckFiles::applicationURL().has_value());
}

QCoro::Task<> DeckProductionView::handOff()
{
    // The coroutine may resume after the page is destroyed; the QPointer tells it whether members
    // can still be touched.
    QPointer<DeckProductionView> self(this);
    setError(std::nullopt);
    // The detail and the root are copied into the coroutine frame, so the awaited open keeps its
    // arguments even if the page goes away.
    const ProductionDetail detail = m_detail;
    const QString root = m_archiveRoot;
    std::optional<QString> failure;
    try {
        co_await DeckFiles::open(detail, root);
    } catch (...) {
        // failureText() is called inside the handler, where the caught exception is still current;
        // a successful open leaves the line cleared.
        failure = failureText();
    }
    // Overlapping presses each clear the line on start and set it on failure, so the line shows
    // whichever failure finished last.
    if (self && failure)
        setError(failure);
}

void DeckProductionView::setError(std::optional<QString> error)
{
    // An equal value, nullopt twice included, changes nothing.
    if (m_error == error)
        return;
    m_error = std::move(error);
    // Before the header exists only the value is kept; makeTop reads it when it builds the line.
    if (!m_errorLine)
        return;
    // On nullopt the old text is left in place but hidden.
    if (m_error)
        m_errorLine->setText(*m_error);
    m_errorLine->setVisible(m_error.has_value());
}

void DeckProductionView::showFlow()
{
    // An open sheet is not opened twice. m_flow is a QPointer, so it turns null once the sheet
    // deletes itself on close, and the next call opens a new sheet.
    if (m_flow)
        return;
    auto* sheet = new FlowSheet(m_environment, m_detail.id, this);
    m_flow = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void DeckProductionView::deleteProduction()
{
    // Nothing happens when the session no longer lists a production with this id.
    const std::optional<Production> found = listedProduction(*m_session, m_detail.id);
    if (!found)
        return;
    // Not tied to the page: the session holds itself until it is done.
    m_session->remove(*found);
}

void DeckProductionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lookUpApplication();
    // The application may be installed while the window is in the back.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool DeckProductionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate)
        lookUpApplication();
    // Every event is passed on unchanged; the filter only listens for activation.
    return QWidget::eventFilter(watched, event);
}

} // namespace Zozodadi
