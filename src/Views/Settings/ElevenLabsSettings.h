#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Zozodadi {

class AppModel;
class PressButton;

// The ElevenLabs key section of the settings window: where the service holds
// a key, a field to hand it a new one, the removal of a key the application
// set, the last model error and a footnote.
class ElevenLabsSettings : public QWidget {
    Q_OBJECT
public:
    explicit ElevenLabsSettings(AppModel& model, QWidget* parent = nullptr);

    QLabel* status() const { return m_status; }
    QLineEdit* keyField() const { return m_key; }
    QPushButton* saveButton() const { return m_save; }
    PressButton* removeButton() const { return m_remove; }
    QLabel* error() const { return m_error; }
    bool isSaving() const { return m_saving; }

private:
    void save();
    QCoro::Task<void> storeKey(QString key);
    QCoro::Task<void> removeKey();
    void sync();

    AppModel& m_model;
    bool m_saving = false;
    QLabel* m_status;
    QLineEdit* m_key;
    QPushButton* m_save;
    PressButton* m_remove;
    QLabel* m_error;
};

} // namespace Zozodadi
