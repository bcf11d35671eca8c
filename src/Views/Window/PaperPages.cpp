/*
 * Stacks the pages shown on the paper: the notebook view, the sources-and-conversations lists, the
 * welcome page, the current production and the productions list. They sit in one QStackedLayout
 * and sync switches among them. Every page but the production is built on first need, either by
 * sync or by its accessor, and is then kept. The production view is tied to the session and is
 * dropped when the session is replaced. sync chooses the page from the tab, the source-detail
 * flag, whether a session is open and what it focuses on. syncTexts updates the texts that depend
 * on the selected notebook and the session. applyScale stores the design scale and rescales
 * whichever pages exist; each build applies the stored scale.
 */
#include "Views/Window/PaperPages.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ScrollBarLook.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/SourcesSection.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Lists column and productions column: padding above and below, then at
// the sides.
constexpr qreal columnPaddingY = 16, columnPaddingX = 8;
// Design units, multiplied by the current scale wherever they are applied.
constexpr qreal listsSpacing = 32, productionsSpacing = 26, welcomeSpacing = 24;
constexpr qreal welcomePaddingTop = 20;
constexpr qreal listsHeadingSize = 36, productionsHeadingSize = 40;
constexpr qreal welcomeTitleSize = 42, welcomeSubtitleSize = 28;
constexpr qreal welcomeTextSize = 19, welcomeLineSpacing = 7;
constexpr qreal productionsEmptySize = 18;

} // namespace

const QString PaperPages::listsHeading = QStringLiteral("Fontes e conversas");
const QString PaperPages::welcomeTitle = QStringLiteral("Seu caderno");
const QString PaperPages::welcomeSubtitle = QStringLiteral("Da pesquisa à voz");
const QString PaperPages::welcomeText = QStringLiteral(
    "Reúna suas fontes, converse sobre as ideias e crie uma produção. Seu roteiro aparece aqui, acompanhado pelo "
    "gravador.");
const QString PaperPages::productionsHeading = QStringLiteral("Produções");
const QString PaperPages::productionsEmpty
    = QStringLiteral("Suas produções ficam reunidas aqui. Use o ícone de nova produção no alto do caderno.");

// Traces: with no session, the notebook page shows whatever the tab. On sources, detail gives the
// notebook page and its absence gives the lists. On script, a production focus gives the
// production and anything else gives the welcome page. On productions, it is always the
// productions list.
PaperPages::Shown PaperPages::choose(ReporterTab tab, bool sourceDetail, bool sessionOpen, bool productionFocus)
{
    if (!sessionOpen)
        return Shown::notebook;
    switch (tab) {
    case ReporterTab::sources:
        return sourceDetail ? Shown::notebook : Shown::lists;
    case ReporterTab::script:
        return productionFocus ? Shown::production : Shown::welcome;
    case ReporterTab::productions:
        return Shown::productions;
    }
    // Reached only for a tab value outside the enum's listed cases.
    return Shown::notebook;
}

PaperPages::PaperPages(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_stack(new QStackedLayout(this))
{
    // Ink for text and dim ink for placeholders are set on the palette, which the pages inherit as
    // they are added.
    setPalette([this] {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Theme::ink);
        colours.setColor(QPalette::Text, Theme::ink);
        colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
        return colours;
    }());
    m_stack->setContentsMargins(0, 0, 0, 0);

    AppModel& model = m_environment.model;
    auto* follow = new SessionFollow(model, this);
    // Focus changes can switch the page, so they rerun sync. Productions and mission changes only
    // touch texts, so they rerun syncTexts. A replaced session runs followSession.
    follow->on({ &NotebookSession::focusChanged }, [this] { sync(); });
    follow->on({ &NotebookSession::productionsChanged, &NotebookSession::missionChanged }, [this] { syncTexts(); });
    connect(follow, &SessionFollow::replaced, this, &PaperPages::followSession);
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &PaperPages::syncTexts);
    connect(&model, &AppModel::notebooksChanged, this, &PaperPages::syncTexts);
    auto* watch = new DesignScaleWatch(this);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &PaperPages::applyScale);
    // The scale is stored before followSession's first sync, so the page built then already gets
    // the right sizes.
    applyScale(watch->scale());
    followSession();
}

PaperPages::~PaperPages() = default;

// With a resizable widget, the content takes the viewport's width, and the horizontal bar never
// shows.
QScrollArea* PaperPages::scrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The paper is the chassis's: nothing here paints a background.
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // Set after setWidget(), which turns the filling on.
    content->setAutoFillBackground(false);
    return area;
}

// These accessors build the page when it is missing, so they never return a page that was never
// built. The page is added to the stack but does not become the current one.
NotebookView* PaperPages::notebookView()
{
    buildNotebook();
    return m_notebook;
}

SourcesSection* PaperPages::sourcesSection()
{
    buildLists();
    return m_sources;
}

ConversationsSection* PaperPages::conversationsSection()
{
    buildLists();
    return m_conversations;
}

ProductionsSection* PaperPages::productionsSection()
{
    buildProductions();
    return m_productions;
}

CompactMissionPanel* PaperPages::missionPanel()
{
    buildProductions();
    return m_missionPanel;
}

QLabel* PaperPages::productionsEmptyLabel()
{
    buildProductions();
    return m_productionsEmpty;
}

void PaperPages::buildNotebook()
{
    // Once built, a page is kept, so repeated calls do nothing.
    if (m_notebook)
        return;
    m_notebook = new NotebookView(m_environment);
    m_stack->addWidget(m_notebook);
}

void PaperPages::buildLists()
{
    // m_listsArea is assigned only after the whole column is built, and it is what the guard and
    // scaleLists test.
    if (m_listsArea)
        return;
    auto* content = new QWidget;
    m_listsColumn = new QVBoxLayout(content);
    m_listsHeading = plainLabel(listsHeading, Theme::ink, std::nullopt, false, content);
    m_sources = new SourcesSection(
        m_environment, [this] { Q_EMIT itemOpened(); }, content);
    m_conversations = new ConversationsSection(
        m_environment, [this] { Q_EMIT itemOpened(); }, content);
    m_listsColumn->addWidget(m_listsHeading);
    m_listsColumn->addWidget(m_sources);
    m_listsColumn->addWidget(m_conversations);
    m_listsColumn->addStretch(1);
    m_listsArea = scrolled(content);
    // A stop of the keyboard: a screen reader names it after its page.
    FocusLanding::markArea(m_listsArea, ReporterTabs::rawValue(ReporterTab::sources));
    m_stack->addWidget(m_listsArea);
    // This must follow the assignment of m_listsArea, since scaleLists returns early without it.
    scaleLists();
}

QLabel* PaperPages::welcomeHeading()
{
    buildWelcome();
    return m_welcomeHeading;
}

void PaperPages::buildWelcome()
{
    if (m_welcome)
        return;
    m_welcome = new QWidget;
    m_welcomeColumn = new QVBoxLayout(m_welcome);
    m_welcomeHeading = plainLabel(welcomeTitle, Theme::ink, std::nullopt, true, m_welcome);
    m_welcomeSubtitle = plainLabel(welcomeSubtitle, Theme::ink, std::nullopt, true, m_welcome);
    m_welcomeText = new TextBlock(TextBlock::Kind::plain, m_welcome);
    m_welcomeColumn->addWidget(m_welcomeHeading);
    m_welcomeColumn->addWidget(m_welcomeSubtitle);
    m_welcomeColumn->addWidget(m_welcomeText);
    m_welcomeColumn->addStretch(1);
    m_stack->addWidget(m_welcome);
    scaleWelcome();
    // Given its look first, the text is laid out once, in its own font.
    m_welcomeText->setText(welcomeText);
    // This replaces the fixed heading with the selected notebook's title, when there is one.
    syncTexts();
}

void PaperPages::buildProductions()
{
    if (m_productionsArea)
        return;
    auto* content = new QWidget;
    m_productionsColumn = new QVBoxLayout(content);
    m_productionsHeading = plainLabel(productionsHeading, Theme::ink, std::nullopt, false, content);
    m_productionsEmpty = plainLabel(productionsEmpty, Theme::inkDim, std::nullopt, true, content);
    m_productions = new ProductionsSection(
        m_environment, [this] { Q_EMIT productionOpened(); }, content);
    m_missionPanel = new CompactMissionPanel(m_environment, content);
    m_productionsColumn->addWidget(m_productionsHeading);
    m_productionsColumn->addWidget(m_productionsEmpty);
    m_productionsColumn->addWidget(m_productions);
    m_productionsColumn->addWidget(m_missionPanel);
    m_productionsColumn->addStretch(1);
    m_productionsArea = scrolled(content);
    FocusLanding::markArea(m_productionsArea, ReporterTabs::rawValue(ReporterTab::productions));
    m_stack->addWidget(m_productionsArea);
    // Both calls return early until m_productionsArea is set, so they come after it.
    scaleProductions();
    syncTexts();
}

void PaperPages::setPage(ReporterTab tab, bool sourceDetail)
{
    // An unchanged tab and flag leave the page as it is, without running sync.
    if (m_tab == tab && m_sourceDetail == sourceDetail)
        return;
    m_tab = tab;
    m_sourceDetail = sourceDetail;
    sync();
}

ProductionView* PaperPages::productionView() const
{
    return m_production;
}

QWidget* PaperPages::shownView() const
{
    return m_stack->currentWidget();
}

// On the lists page, the first section in order (sources, then conversations) that reports a list
// at focus wins. Every other page uses FocusLanding on the shown view.
QWidget* PaperPages::focusLanding()
{
    if (m_shown == Shown::lists) {
        for (ListSection* section : std::initializer_list<ListSection*> { m_sources, m_conversations }) {
            if (QWidget* list = section->listAtFocus())
                return list;
        }
    }
    return FocusLanding::in(shownView());
}

void PaperPages::followSession()
{
    // The production page holds its session: it goes with it.
    if (m_production) {
        // The view is taken out of the stack and hidden right away, but deleteLater waits for the
        // event loop to destroy it. The sync that follows builds a new view if a production is to
        // be shown.
        m_stack->removeWidget(m_production);
        m_production->hide();
        m_production->deleteLater();
        m_production = nullptr;
    }
    syncTexts();
    sync();
}

void PaperPages::sync()
{
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    // Without a session there is no focus to read, so the production page cannot be chosen.
    const bool productionFocus = session && session->focus().kind() == NotebookFocus::Kind::production;
    m_shown = choose(m_tab, m_sourceDetail, session != nullptr, productionFocus);
    QWidget* view = nullptr;
    switch (m_shown) {
    case Shown::notebook:
        view = notebookView();
        break;
    case Shown::lists:
        buildLists();
        view = m_listsArea;
        break;
    case Shown::production:
        // The view is built with the session current at that moment and reused until followSession
        // drops it; a new focus within the same session keeps the same view.
        if (!m_production) {
            m_production = new ProductionView(m_environment, session);
            m_stack->addWidget(m_production);
        }
        view = m_production;
        break;
    case Shown::welcome:
        buildWelcome();
        view = m_welcome;
        break;
    case Shown::productions:
        buildProductions();
        view = m_productionsArea;
        break;
    }
    // Focus held inside the page being left is cleared before the switch, so it does not stay on a
    // widget the stack hides.
    QWidget* leaving = m_stack->currentWidget();
    QWidget* focused = window()->focusWidget();
    if (leaving && leaving != view && focused && leaving->isAncestorOf(focused))
        focused->clearFocus();
    m_stack->setCurrentWidget(view);
}

void PaperPages::syncTexts()
{
    const AppModel& model = m_environment.model;
    const std::optional<Notebook> notebook = model.selectedNotebook();
    // The welcome heading is updated only once the welcome page has been built; the productions
    // part waits the same way for its own page.
    if (m_welcomeHeading)
        m_welcomeHeading->setText(notebook ? notebook->title : welcomeTitle);
    if (!m_productionsArea)
        return;
    const std::shared_ptr<NotebookSession> session = model.session();
    // The empty note shows without a session or with an empty productions list.
    m_productionsEmpty->setVisible(!session || session->productions().isEmpty());
    if (session)
        m_missionPanel->setRun(session->mission(), session->missionSummary());
    else
        m_missionPanel->setRun(std::nullopt);
}

void PaperPages::applyScale(qreal s)
{
    m_scale = s;
    // The paper's own font takes the body size times the scale; the three calls below each skip
    // pages that were never built.
    setFont(Theme::text(bodyTextSize * s));
    scaleWelcome();
    scaleLists();
    scaleProductions();
}

namespace {

void setColumnPadding(QVBoxLayout* column, qreal s)
{
    // At scale 1.5, the padding is 12 at the sides and 24 above and below.
    const int x = qRound(columnPaddingX * s);
    const int y = qRound(columnPaddingY * s);
    column->setContentsMargins(x, y, x, y);
}

} // namespace

void PaperPages::scaleWelcome()
{
    if (!m_welcome)
        return;
    const qreal s = m_scale;
    // The welcome column has padding only at the top, unlike the two list columns.
    m_welcomeColumn->setContentsMargins(0, qRound(welcomePaddingTop * s), 0, 0);
    m_welcomeColumn->setSpacing(qRound(welcomeSpacing * s));
    m_welcomeHeading->setFont(Theme::title(welcomeTitleSize * s));
    m_welcomeSubtitle->setFont(Theme::title(welcomeSubtitleSize * s));
    // The text's extra line spacing is scaled with the font, and the scale itself is passed along
    // too.
    m_welcomeText->setLook({ .font = Theme::text(welcomeTextSize * s),
        .colour = Theme::ink,
        .extraLineSpacing = welcomeLineSpacing * s,
        .scale = s });
}

void PaperPages::scaleLists()
{
    if (!m_listsArea)
        return;
    const qreal s = m_scale;
    setColumnPadding(m_listsColumn, s);
    m_listsColumn->setSpacing(qRound(listsSpacing * s));
    m_listsHeading->setFont(Theme::title(listsHeadingSize * s));
    m_sources->setScale(s);
    m_conversations->setScale(s);
    applyScrollBarLook(m_listsArea->verticalScrollBar(), s);
}

void PaperPages::scaleProductions()
{
    if (!m_productionsArea)
        return;
    const qreal s = m_scale;
    setColumnPadding(m_productionsColumn, s);
    m_productionsColumn->setSpacing(qRound(productionsSpacing * s));
    m_productionsHeading->setFont(Theme::title(productionsHeadingSize * s));
    m_productionsEmpty->setFont(Theme::text(productionsEmptySize * s));
    m_productions->setScale(s);
    m_missionPanel->setScale(s);
    applyScrollBarLook(m_productionsArea->verticalScrollBar(), s);
}

} // namespace Zozodadi
