#pragma once

#include "Models/Contracts/Source.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;

namespace Zozodadi {

class EmptyState;
class LazyColumn;
class NotebookSession;
class ElidedLabel;

// What the notebook pane shows while the focus is a source: the source's
// title (two lines at most) with "Remover fonte" on its last baseline, a
// one-line description shortened in its middle, and below them the state of
// the reading: a progress row while the service reads it, its passages once
// it is ready (built as they come into view, the text of each selectable),
// or why it could not be read. A focused source that is no longer listed
// shows "Fonte removida" alone. Everything follows the session; the view
// keeps nothing of its own but where the keyboard's focus stood in a header
// it makes again.
class SourceDetailView : public QWidget {
    Q_OBJECT
public:
    enum class State { removed, processing, ready, failed };

    // What a screen reader calls the scrolling list of the passages.
    static const QString passagesName;

    // The description line: the kind, " · N trechos" once ready (always the
    // plural), and " · " and the origin but for a conversation.
    static QString meta(const Source& source);
    // The failure pane's message: the source's error text as it is (empty
    // included), "A leitura falhou." only when there is none.
    static QString failureMessage(const Source& source);

    SourceDetailView(
        const ViewEnvironment& environment, std::shared_ptr<NotebookSession> session, QWidget* parent = nullptr);
    ~SourceDetailView() override;

    State state() const { return m_state; }
    // The source shown, none in the removed state.
    const std::optional<Source>& source() const { return m_source; }
    QPushButton* removeButton() const { return m_remove; }
    // The title as one stop of the keyboard, where the focus lands when the
    // page opens; none in the removed state.
    QWidget* heading() const;
    ElidedLabel* descriptionLine() const { return m_meta; }
    // The state's pane: the removed or failure EmptyState, the progress row
    // or the passages' scroll area.
    QWidget* content() const { return m_content; }
    // The passages, in the ready state.
    LazyColumn* passages() const { return m_passages; }

private:
    class Header;
    enum class HeaderFocus { elsewhere, heading, remove };

    void sync();
    HeaderFocus headerFocus() const;
    void restoreHeaderFocus(HeaderFocus held);
    void rebuild();
    // The header made again and the passages refilled, where the reader is.
    void refresh();
    void fillPassages();
    void remove();
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    std::shared_ptr<NotebookSession> m_session;
    State m_state = State::removed;
    std::optional<Source> m_source;
    Header* m_header = nullptr;
    QPushButton* m_remove = nullptr;
    ElidedLabel* m_meta = nullptr;
    QWidget* m_content = nullptr;
    LazyColumn* m_passages = nullptr;
    qreal m_scale = 1;
    bool m_built = false;
};

} // namespace Zozodadi
