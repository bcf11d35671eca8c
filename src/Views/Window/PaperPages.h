#pragma once

#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace Zozodadi {

class CompactMissionPanel;
class ConversationsSection;
class NotebookSession;
class NotebookView;
class ProductionView;
class ProductionsSection;
class SourcesSection;
class TextBlock;

// The paper of the recorder face: what each page key shows for the open
// notebook. Without an open notebook the notebook pane (its first-run view)
// on every page; on FONTES the lists of sources and conversations, or the
// notebook pane once an item of theirs was opened; on ROTEIRO the focused
// production's page, or a welcome headed by the notebook's title when the
// focus is no production; on PRODUÇÕES the productions with the open
// notebook's mission. Everything is drawn at the face's scale.
//
// The views of each page are made when the page first shows (a start opens
// one page only) and kept while another page shows, but the production
// page, which is made for one session and dropped with it. A page that goes
// while it holds the keyboard's focus lets go of it, rather than let Qt hand
// it to the first stop of the next page: the window lands it (RootView).
class PaperPages : public QWidget {
    Q_OBJECT
public:
    enum class Shown { notebook, lists, production, welcome, productions };
    // What the paper shows for a page, whether FONTES shows the notebook
    // pane, whether a notebook is open and whether its focus is a
    // production.
    static Shown choose(ReporterTab tab, bool sourceDetail, bool sessionOpen, bool productionFocus);

    static const QString listsHeading;
    static const QString welcomeTitle;
    static const QString welcomeSubtitle;
    static const QString welcomeText;
    static const QString productionsHeading;
    static const QString productionsEmpty;

    explicit PaperPages(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~PaperPages() override;

    void setPage(ReporterTab tab, bool sourceDetail);
    Shown shown() const { return m_shown; }
    // The view shown now.
    QWidget* shownView() const;
    // Where the keyboard's focus lands on the view shown now: on FONTES's
    // lists, the list of the open item with that item's row made current,
    // else the lists' page; on the other pages their marked stop or first
    // stop (FocusLanding). None for a page without a stop.
    QWidget* focusLanding();

    // The pages' views, made when first asked for.
    NotebookView* notebookView();
    SourcesSection* sourcesSection();
    ConversationsSection* conversationsSection();
    ProductionsSection* productionsSection();
    CompactMissionPanel* missionPanel();
    ProductionView* productionView() const;
    QLabel* welcomeHeading();
    QLabel* productionsEmptyLabel();

Q_SIGNALS:
    // A source or a conversation was opened from the lists.
    void itemOpened();
    // A production was opened from the list of productions.
    void productionOpened();

private:
    QScrollArea* scrolled(QWidget* content);
    void buildNotebook();
    void buildLists();
    void buildWelcome();
    void buildProductions();
    void scaleLists();
    void scaleWelcome();
    void scaleProductions();
    void followSession();
    void sync();
    void syncTexts();
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    QStackedLayout* m_stack;
    ReporterTab m_tab = ReporterTab::script;
    bool m_sourceDetail = false;
    Shown m_shown = Shown::notebook;

    NotebookView* m_notebook = nullptr;
    qreal m_scale = 1;
    QScrollArea* m_listsArea = nullptr;
    QVBoxLayout* m_listsColumn = nullptr;
    QLabel* m_listsHeading = nullptr;
    SourcesSection* m_sources = nullptr;
    ConversationsSection* m_conversations = nullptr;
    QWidget* m_welcome = nullptr;
    QVBoxLayout* m_welcomeColumn = nullptr;
    QLabel* m_welcomeHeading = nullptr;
    QLabel* m_welcomeSubtitle = nullptr;
    TextBlock* m_welcomeText = nullptr;
    QScrollArea* m_productionsArea = nullptr;
    QVBoxLayout* m_productionsColumn = nullptr;
    QLabel* m_productionsHeading = nullptr;
    QLabel* m_productionsEmpty = nullptr;
    ProductionsSection* m_productions = nullptr;
    CompactMissionPanel* m_missionPanel = nullptr;
    QPointer<ProductionView> m_production;
};

} // namespace Zozodadi
