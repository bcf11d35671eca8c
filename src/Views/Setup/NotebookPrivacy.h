#pragma once

#include "Models/Contracts/Notebook.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Zozodadi {

class AppModel;
class ReporterToggle;

// The inspector's section on the open notebook's permission to send passages
// of its sources out: a switch "Processamento externo" with a line that says
// what the permission means now, and under it the service's role models with
// their provider and model, in the failure colour where the service lacks the
// provider's key.
//
// The switch shows the notebook as the model lists it (setNotebook): a press
// asks the model to change the permission and changes nothing itself, so the
// key flips only once the service has answered. It takes presses only while
// connected.
class NotebookPrivacy : public QWidget {
    Q_OBJECT
public:
    static const QString allowedText;
    static const QString forbiddenText;
    static const QString missingKeyText;

    NotebookPrivacy(AppModel& model, Notebook notebook, QWidget* parent = nullptr);

    const Notebook& notebook() const { return m_notebook; }
    void setNotebook(Notebook notebook);

    ReporterToggle* toggle() const { return m_toggle; }

private:
    void showNotebook();
    void showRoleModels();

    AppModel& m_model;
    Notebook m_notebook;
    ReporterToggle* m_toggle;
    QLabel* m_explanation;
    QWidget* m_roles;
    QVBoxLayout* m_roleRows;
};

} // namespace Zozodadi
