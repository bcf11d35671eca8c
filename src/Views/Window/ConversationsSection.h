#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/Window/ListSection.h"

#include <QList>
#include <memory>

class QLabel;
class QLineEdit;

namespace Zozodadi {

class HeaderButton;
class RelativeDate;
class Row;
class SectionHeader;

// The open notebook's conversations on the FONTES page: the header
// "Conversas" with the key that starts a new conversation, the search field
// whose every edit asks the service again for the conversations matching
// it, then the rows. While the focus is a new conversation a selected row
// "Nova conversa" heads them; each conversation follows in the session's
// order with its change date told relative to now ("ontem", "há 3 dias"),
// in the locale's words, made whenever the list redraws; and when a search
// finds nothing, "Nada encontrado." (centred under a row above it, else at
// the left edge).
//
// A click on a row, or on the new-conversation key, sets the focus and then
// calls `onOpen`, also when the focus does not change. A row's context menu
// deletes its conversation at once, without asking. The list shows no error
// of its own: failures go to the session's action error, which the sources
// list shows.
class ConversationsSection : public ListSection {
    Q_OBJECT
public:
    static const QString title;
    static const QString newConversation;
    static const QString searchPlaceholder;
    static const QString nothingFound;
    static const QString deleteItem;

    explicit ConversationsSection(
        const ViewEnvironment& environment, OpenAction onOpen = {}, QWidget* parent = nullptr);
    ~ConversationsSection() override;

    SectionHeader* header() const { return m_header; }
    HeaderButton* newConversationButton() const { return m_newButton; }
    QLineEdit* searchField() const;
    // The rows shown, top first: "Nova conversa" first while it stands,
    // then the conversations' rows made now (those near the page's view).
    QList<Row*> rows() const;
    // The conversations' rows, as one stop of the keyboard's focus.
    LazyRows* list() const { return m_list; }
    // "Nada encontrado.", shown or not.
    QLabel* nothingFoundLabel() const { return m_nothing; }

protected:
    QList<Change> changes() const override;
    void sync() override;
    void applyScale() override;
    std::optional<NotebookFocus> focusOf(qsizetype index) const override;
    std::optional<RowAction> menuAction(qsizetype index) const override;

private:
    class SearchField;

    SectionHeader* m_header;
    HeaderButton* m_newButton;
    SearchField* m_search;
    QWidget* m_rowsBox;
    Row* m_newRow;
    LazyRows* m_list;
    QLabel* m_nothing;
    // The conversations the rows show, in their order, and the focus they
    // show.
    QList<Conversation> m_shown;
    NotebookFocus m_focus;
    std::unique_ptr<RelativeDate> m_dates;
};

} // namespace Zozodadi
