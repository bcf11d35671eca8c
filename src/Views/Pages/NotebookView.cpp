#include "Views/Pages/NotebookView.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Pages/NoNotebookState.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/PaneLook.h"

#include <QVBoxLayout>

namespace Zozodadi {

NotebookView::Page NotebookView::page(bool notebookSelected, bool sessionOpen, NotebookFocus::Kind focus)
{
    if (!notebookSelected || !sessionOpen)
        return Page::firstRun;
    switch (focus) {
    case NotebookFocus::Kind::source:
        return Page::source;
    case NotebookFocus::Kind::production:
        return Page::production;
    case NotebookFocus::Kind::conversation:
    case NotebookFocus::Kind::newConversation:
        break;
    }
    return Page::conversation;
}

NotebookView::NotebookView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::ink);
    setPalette(colours);
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);

    AppModel& model = m_environment.model;
    connect(&model, &AppModel::notebooksChanged, this, &NotebookView::sync);
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &NotebookView::sync);
    connect(&model, &AppModel::tokenLoaded, this, &NotebookView::sync);
    auto* follow = new SessionFollow(model, this);
    follow->on({ &NotebookSession::focusChanged }, [this] { sync(); });
    connect(follow, &SessionFollow::replaced, this, &NotebookView::sync);
    auto* watch = new DesignScaleWatch(this);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &NotebookView::applyScale);
    applyScale(watch->scale());
    sync();
}

NotebookView::~NotebookView() = default;

void NotebookView::sync()
{
    const AppModel& model = m_environment.model;
    // While the start still reads the keyring the account is unknown: the
    // paper stays blank rather than say that no notebook exists.
    if (model.awaitsToken())
        return;
    const std::shared_ptr<NotebookSession>& session = model.session();
    // A notebook selected whose session is not open yet is a moment inside
    // one change of the model, which opens it in the same turn: the pane
    // keeps what it shows rather than make a page for no notebook.
    if (model.selectedNotebook() && !session)
        return;
    const Page shown = page(model.selectedNotebook().has_value(), session != nullptr,
        session ? session->focus().kind() : NotebookFocus::Kind::newConversation);
    const NotebookSession* pageSession = shown == Page::firstRun ? nullptr : session.get();
    if (m_view && shown == m_page && pageSession == m_pageSession)
        return;
    if (m_view) {
        // The old page may be the sender of what brought us here.
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    // Put away behind another page of the paper, the pane makes its page
    // when it shows again: the page of a notebook just opened (a chat with
    // its composer) that no one sees would cost the start its time.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    m_page = shown;
    m_pageSession = pageSession;
    m_view = makePage(shown, session);
    layout()->addWidget(m_view);
    m_view->show();
}

QWidget* NotebookView::makePage(Page shown, const std::shared_ptr<NotebookSession>& session)
{
    switch (shown) {
    case Page::firstRun:
        return new NoNotebookState(m_environment, this);
    case Page::source:
        return new SourceDetailView(m_environment, session, this);
    case Page::production:
        return new ProductionView(m_environment, session, this);
    case Page::conversation:
        break;
    }
    return new ConversationView(m_environment, this);
}

void NotebookView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sync();
}

void NotebookView::applyScale(qreal scale)
{
    setFont(Theme::text(bodyTextSize * scale));
}

} // namespace Zozodadi
