#pragma once

#include "Models/NotebookFocus.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Zozodadi {

class NotebookSession;

// The notebook pane: what the main window's page area shows for the
// selected notebook. From the selection, the open session and its focus it
// shows the first-run view (no notebook selected, or no session open), the
// detail of the focused source, the page of the focused production, or the
// chat (a conversation, or a new one). It adds no frame, padding or
// background of its own, follows the model and the session's focus as they
// change, and builds a page anew only when the kind of page or the session
// changes: the pages follow their own items within a session.
class NotebookView : public QWidget {
    Q_OBJECT
public:
    enum class Page { firstRun, source, production, conversation };

    // The page for a selection (a notebook selected or not), an open session
    // or none, and that session's focus.
    static Page page(bool notebookSelected, bool sessionOpen, NotebookFocus::Kind focus);

    NotebookView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~NotebookView() override;

    Page shownPage() const { return m_page; }
    // The view of the page shown: NoNotebookState, SourceDetailView,
    // ProductionView or the chat; none while the pane waits, hidden behind
    // another page of the paper, for a page it has not made yet.
    QWidget* pageView() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    QWidget* makePage(Page page, const std::shared_ptr<NotebookSession>& session);
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    Page m_page = Page::firstRun;
    QPointer<QWidget> m_view;
    // The session the shown page was built for; compared, never used.
    const NotebookSession* m_pageSession = nullptr;
};

} // namespace Zozodadi
