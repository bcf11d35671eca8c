#pragma once

#include "Desktop/Formats.h"
#include "Models/MissionRun.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace Zozodadi {

class CompactMissionPanel;
class FormatTile;
class NotebookPrivacy;
class NotebookSession;
class ProductionForm;
class ServiceProbe;

// Where a production starts, the content of the main window's new-production
// sheet: the grid of the eight formats (podcast picked on each new showing),
// and, for the open notebook, the card of its running or last mission, the
// production form for the picked format (hidden while the mission runs),
// the notebook's permission section under "Caderno"; then the service test
// under "Serviço". It scrolls without scroll bars; whenever the service
// test's run changes (started, a step arrived, it failed), it scrolls until
// the test's section is in sight, its newest part first when it is taller
// than the view. The formats are a radio group, one stop of the keyboard,
// whose arrows move in the grid as it is drawn and pick (gridStep), each
// tile telling a screen reader its group and place; Tab goes through the parts as they are drawn, and the focus on a form
// that starts a mission goes to the mission's card.
//
// It keeps only the picked format; the rest follows the model: the notebook
// part shows while a session and a selected notebook exist, and the form
// is one instance while it shows (a new format keeps its inputs) and a new
// one when it returns after a mission.
class InspectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int paddingX = 20, paddingTop = 46, paddingBottom = 16;
    static constexpr int spacing = 18;
    static constexpr int gridSpacing = 6;
    static constexpr int columns = 4;

    // What a screen reader hears of a tile's group after its name.
    static const QString formatGroup;

    // The tile an arrow key leads to from the tile at `index` in a grid of
    // `count` tiles, `columns` to a row, filled row by row: Right and Left
    // go along the rows, from the end of one to the start of the next (the
    // last tile to the first, and back); Down and Up go along the column,
    // from its foot back to its head (and back), over the cells of the last
    // row that hold no tile. Any other key: `index`.
    static qsizetype gridStep(qsizetype index, int key, qsizetype count, int columns);

    explicit InspectorView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~InspectorView() override;

    FormatKind selectedFormat() const { return m_selectedFormat; }
    const QList<FormatTile*>& tiles() const { return m_tiles; }
    // The parts shown now; null when absent.
    ProductionForm* form() const { return m_form; }
    QWidget* missionCard() const;
    NotebookPrivacy* privacy() const;
    ServiceProbe* probe() const { return m_probe; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(FormatKind format);
    void followSession();
    void refresh();
    void dropForm();
    void revealProbe();
    // Tab goes as the sheet is drawn: the formats, the card, the form, the
    // notebook's switch, the service test.
    void orderTabs();

    const ViewEnvironment m_environment;
    FormatKind m_selectedFormat = FormatKind::podcast;
    std::shared_ptr<NotebookSession> m_session;
    QMetaObject::Connection m_missionConnection;

    QScrollArea* m_scroll;
    QList<FormatTile*> m_tiles;
    QWidget* m_notebookPart;
    QVBoxLayout* m_stack;
    QVBoxLayout* m_notebookStack;
    CompactMissionPanel* m_card;
    QPointer<ProductionForm> m_form;
    NotebookPrivacy* m_privacy;
    ServiceProbe* m_probe;
};

} // namespace Zozodadi
