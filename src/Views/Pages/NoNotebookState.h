#pragma once

#include "Models/ConnectionState.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;

namespace Zozodadi {

class EmptyState;

// What the notebook pane shows when there is no notebook to show: an
// invitation to create the first notebook while the service is connected
// ("Novo caderno" opens the new-notebook sheet), else why the last check
// failed, or before any failure a pointer to the settings ("Abrir Ajustes"
// opens the settings window). It follows the connection as it changes,
// centred in the whole pane.
class NoNotebookState : public QWidget {
    Q_OBJECT
public:
    NoNotebookState(const ViewEnvironment& environment, QWidget* parent = nullptr);

    EmptyState* emptyState() const { return m_empty; }
    QPushButton* action() const { return m_action; }
    // The new-notebook sheet while it is open.
    NewNotebookSheet* sheet() const { return m_sheet; }

private:
    // What the view says for `connection`: the failure of a check is told
    // where the notebooks it could not list would be.
    static QString message(const ConnectionState& connection);
    void sync();
    void act();
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    EmptyState* m_empty = nullptr;
    QPushButton* m_action;
    QPointer<NewNotebookSheet> m_sheet;
    std::optional<QString> m_shownMessage;
    qreal m_scale = 1;
};

} // namespace Zozodadi
