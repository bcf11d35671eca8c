#pragma once

#include "Models/Contracts/Production.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QScrollArea;

namespace Zozodadi {

class ActionsButton;
class DeckProductionView;
class LazyColumn;
class NotebookSession;
class TurnRow;

// What the notebook pane shows for a production: a spinner while the
// session has no detail, the slide-deck page for a detail with a deck, and
// otherwise the script: the title with the actions ("Ver fluxo da missão",
// "Apagar produção"), a rule, the warnings of the checks (collapsed), then
// every chapter with its spoken lines, each built as it nears the view.
// Nothing is built while the page is hidden: what it shows is built as it
// shows, at the scale it shows at. A shown page that a resize gives another
// scale keeps what it shows, laid out at its new size, until the resize
// rests, and is then built at the new scale.
//
// It hands the shown production to the one player whenever it is shown and
// whenever another production (another id) comes; a fresh copy of the same
// production loads nothing. While the player holds this production the line
// being heard is marked; while it also plays, each new line is brought to
// the middle of the view (0.3 s). A click on a line plays from its start.
// The keyboard reaches one line with Tab (the first, then the one it was
// last on); the Up and Down arrows go from line to line, building and
// showing each, and Space or Return plays from the line as a click does.
// "Apagar produção" empties the player first, then asks the session to
// delete the production.
class ProductionView : public QWidget {
    Q_OBJECT
public:
    enum class Shown { waiting, script, deck };

    // A line's place among all the lines of the production, chapter by
    // chapter: the lines of the chapters before, plus its place in its own.
    static qsizetype flatIndex(const ProductionDetail& detail, qsizetype chapter, qsizetype turn);
    // "N avisos das checagens", whatever N is.
    static QString warningsTitle(qsizetype count);

    ProductionView(
        const ViewEnvironment& environment, std::shared_ptr<NotebookSession> session, QWidget* parent = nullptr);
    ~ProductionView() override;

    Shown shown() const { return m_shown; }
    const std::optional<ProductionDetail>& detail() const { return m_detail; }
    // The script's column (the header is its first entry), while shown.
    LazyColumn* script() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The row of a line by its flat index, built now if it was not.
    TurnRow* row(qsizetype flatIndex);
    // The flat index of the line Tab reaches.
    qsizetype keyLine() const { return m_keyLine; }
    ActionsButton* actions() const { return m_actions; }
    DeckProductionView* deckPage() const { return m_deck; }
    // The mission-flow sheet while it is open.
    FlowSheet* flowSheet() const { return m_flow; }
    // The flat index of the marked line; none when no line is marked.
    std::optional<qsizetype> markedLine() const;

    // Whether the player holds this production (loaded or loading).
    bool playing() const;
    // Seeks to `seconds` and starts playing when the player does not play.
    void play(double seconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry;

    void followPlayer();
    void sync();
    // Brings what is built to the detail and the scale, now if the page
    // shows, else when it next does.
    void refresh();
    void rebuild();
    void buildScript();
    // (Re)makes the script's entries, keeping the reader's place.
    void fillScript();
    QWidget* makeEntry(qsizetype index);
    QWidget* makeHeader();
    void load();
    void mark();
    void follow();
    void showFlow();
    // Makes `flat` (limited to the lines) the line Tab reaches, and gives it
    // the focus.
    void focusLine(qsizetype flat);
    void deleteProduction();
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    std::shared_ptr<NotebookSession> m_session;
    std::optional<ProductionDetail> m_detail;
    Shown m_shown = Shown::waiting;
    // Nothing is built for the detail and the scale yet: built on showing.
    bool m_stale = true;
    // The production the content was built for.
    std::optional<QString> m_builtID;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    LazyColumn* m_column = nullptr;
    ActionsButton* m_actions = nullptr;
    DeckProductionView* m_deck = nullptr;
    QPointer<FlowSheet> m_flow;
    QList<Entry> m_entries;
    // The entry of each line, by flat index.
    QList<qsizetype> m_lineEntries;
    qsizetype m_marked = -1;
    qsizetype m_keyLine = 0;
    // The player's line as last seen, for following it while it plays.
    std::optional<qsizetype> m_watchedTurn;
    // The id the player was last asked to load.
    std::optional<QString> m_loadedID;
    QObject* m_playerLink = nullptr;
    qreal m_scale = 1;
};

} // namespace Zozodadi
