#pragma once

#include "Models/Contracts/Voice.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Zozodadi {

class AccountVoicePicker;
class EmptyState;
class GrowingTextField;

// The sheet in which the account's voice personas are kept: their list on a
// side panel with "Nova voz", and one persona at a time in an editor (name,
// who it is, how it sounds, its ElevenLabs voice from the picker) that saves
// it or deletes it through the model. Opens with nothing selected, and no
// row looks chosen until one is; Escape or "Fechar" closes it. A save or a
// deletion still under way when it closes ends in the model alone. Tab goes
// as the sheet is drawn: the list, "Nova voz", then the editor from its name
// down to "Fechar"; each label names its field. Closed, it hands the focus
// back to what held it underneath ("Gerenciar").
class VoicesSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 720, sheetHeight = 560;
    static constexpr qreal sideWidth = 200;

    explicit VoicesSheet(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~VoicesSheet() override;

    // Whether the save key takes a press: no save running, a name (spaces
    // count), and a voice id of at least four characters as the user sees
    // them (a letter with its combining marks is one).
    static bool canSave(const VoiceCreate& draft, bool saving);

    const std::optional<QString>& selection() const { return m_selection; }
    bool isCreating() const { return m_creating; }
    bool isSaving() const { return m_saving; }
    const VoiceCreate& draft() const { return m_draft; }
    // The editor's picker, while the editor is shown.
    AccountVoicePicker* picker() const;

private:
    QWidget* makeSide();
    QWidget* makeEditor();
    // The label over `field`; it names `focused`, the part that takes the
    // focus.
    QWidget* makeField(const QString& label, QWidget* field, QWidget* focused);

    void setSelection(std::optional<QString> id);
    void startNew();
    void save();
    QCoro::Task<void> saveDraft(std::optional<QString> id, VoiceCreate draft);
    void remove();
    QCoro::Task<void> removeVoice(Voice voice);
    // Shows the editor or the empty state, and the persona list.
    void showState();
    void showList();
    void showSelection();
    void showDraft();
    void showActions();
    void showError();
    std::optional<Voice> selectedVoice() const;

    const ViewEnvironment m_environment;
    std::optional<QString> m_selection;
    VoiceCreate m_draft;
    bool m_creating = false;
    bool m_saving = false;

    QListWidget* m_list = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_editor = nullptr;
    QWidget* m_empty = nullptr;
    QLineEdit* m_name = nullptr;
    GrowingTextField* m_about = nullptr;
    GrowingTextField* m_delivery = nullptr;
    QVBoxLayout* m_pickerSlot = nullptr;
    QPointer<AccountVoicePicker> m_picker;
    QLabel* m_error = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace Zozodadi
