#pragma once

#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Zozodadi {

// The sheet that names a new notebook and creates it on the service: a
// heading, the name field, the model's action error while it holds one, and
// "Cancelar" and "Criar". "Criar" (also Return) creates the notebook under
// the name trimmed of spaces and tabs; it is off while that name is empty or
// a creation runs. The sheet closes itself only when the service created the
// notebook (which the model then selects); a refusal keeps it open with the
// error and the name. "Cancelar" and Escape close it at any time; a creation
// already asked for still completes.
//
// Shown by whoever presents it, window-modal over its parent's window:
//     auto* sheet = new NewNotebookSheet(environment, this);
//     sheet->setAttribute(Qt::WA_DeleteOnClose);
//     sheet->open();
class NewNotebookSheet : public QDialog {
    Q_OBJECT
public:
    NewNotebookSheet(const ViewEnvironment& environment, QWidget* parent = nullptr);

    // `name` without the blanks around it (spaces and tabs); line breaks stay.
    static QString trimmedName(const QString& name);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLine() const { return m_error; }
    bool saving() const { return m_saving; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void create();
    QCoro::Task<> createNamed(QString name);
    void setSaving(bool saving);
    void sync();
    void applyLook();

    AppModel& m_model;
    QLabel* m_heading;
    QLineEdit* m_name;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_create;
    bool m_saving = false;
    qreal m_scale = 1;
};

} // namespace Zozodadi
