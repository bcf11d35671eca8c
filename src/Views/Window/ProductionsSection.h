#pragma once

#include "Models/Contracts/Production.h"
#include "Views/Window/ListSection.h"

#include <QAbstractButton>
#include <QList>

namespace Zozodadi {

class Row;
class SectionHeader;
class Spinner;

// The open notebook's productions on the PRODUÇÕES page: the header
// "Produções", then, while a production mission runs, a line with a spinner
// and the mission's latest step ("Missão iniciada." before its first event)
// that opens the mission window, and one row per production in the
// session's order: its format's symbol, its title, and its format label with
// its duration ("Mesa redonda · 62:05").
//
// Without productions and without a running mission the section draws
// nothing at all, header included: it hides itself (the page says what an
// empty list means).
//
// A click on a row focuses that production and then calls `onOpen`, also
// when it already was the focus. A row's context menu deletes the production
// without asking, after emptying the player at once when it holds that
// production, whatever the service then answers.
class ProductionsSection : public ListSection {
    Q_OBJECT
public:
    static const QString title;
    static const QString missionStarted;
    static const QString missionHelp;
    static const QString deleteItem;

    explicit ProductionsSection(const ViewEnvironment& environment, OpenAction onOpen = {}, QWidget* parent = nullptr);
    ~ProductionsSection() override;

    SectionHeader* header() const { return m_header; }
    // The running mission's line; hidden while no mission runs.
    QAbstractButton* missionLine() const;
    // The text that line draws: the mission's latest step whole, or cut at
    // its end where the list is narrower than the line.
    QString missionLineText() const;
    // The production rows made now (those near the page's view), top first.
    QList<Row*> rows() const;
    // All the production rows, as one stop of the keyboard's focus.
    LazyRows* list() const { return m_list; }

protected:
    QList<Change> changes() const override;
    void sync() override;
    void applyScale() override;
    std::optional<NotebookFocus> focusOf(qsizetype index) const override;
    std::optional<RowAction> menuAction(qsizetype index) const override;

private:
    class MissionLine;

    SectionHeader* m_header;
    QWidget* m_rowsBox;
    MissionLine* m_mission;
    LazyRows* m_list;
    QList<Production> m_shown;
    NotebookFocus m_focus;
};

} // namespace Zozodadi
