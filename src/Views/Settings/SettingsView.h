#pragma once

#include "Views/Settings/ElevenLabsSettings.h"
#include "Views/Settings/SettingsRules.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace DazizivUpdater {
class AppUpdater;
}
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace DazizivTelemetry {
class Telemetry;
}

namespace Zozodadi {

class TokenStore;

class AppModel;
class Announcer;
class FittedScroll;
class PressButton;
class Spinner;

// The settings window: the service address and access code, saved together
// and followed by the connection's state; the updater's and the telemetry's
// sections; and at its foot the ElevenLabs key section while connected to a
// service that is not hosted, a note while connected to a hosted one. The
// fields are the user's edits; everything else is read from the model when
// it changes, and the connection's outcome ("Conectado", or why not) is
// told to a screen reader as it comes. The window is always light, its
// buttons key caps.
//
// Return in a field presses the connect button while it can be pressed; a
// focused button takes Return for itself. Escape and Ctrl+W close the
// window. A button whose action disables or hides it keeps the keyboard's
// focus where the user acted: the focus waits on the window while the
// action runs, then comes back to it (or to the field that needs doing).
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static const QString windowID;
    static constexpr int columnWidth = 460;

    // `tokens` is the store the model keeps the access code in: an empty
    // code field sends the stored code again.
    SettingsView(const ViewEnvironment& environment, TokenStore& tokens, DazizivTelemetry::Telemetry& telemetry,
        DazizivUpdater::AppUpdater& updater, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Declares the window with the environment's registry.
    static void declare(const ViewEnvironment& environment, TokenStore& tokens, DazizivTelemetry::Telemetry& telemetry,
        DazizivUpdater::AppUpdater& updater);

    QLineEdit* addressField() const { return m_url; }
    QLineEdit* codeField() const { return m_token; }
    // Says that the code is kept only until the application ends, shown
    // while no keyring could keep it.
    QLabel* keyringNote() const { return m_keyringNote; }
    QPushButton* connectButton() const { return m_connect; }
    bool isSaving() const { return m_saving; }
    // The status after the button: the connected label, the spinner or the
    // failure text (each null or hidden when not shown).
    QWidget* connectedStatus() const;
    Spinner* checkingStatus() const { return m_spinner; }
    QWidget* failureStatus() const;
    SettingsRules::Foot footShown() const { return m_footShown; }
    ElevenLabsSettings* keySection() const { return m_keySection; }
    QLabel* hostedNote() const { return m_hostedNote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class StatusText;
    class SheetLook;

    void save();
    QCoro::Task<void> connectWith(QString url, std::optional<QString> code);
    // Return in `edit` presses the connect button.
    void takeReturnIn(QLineEdit* edit);
    void syncButton();
    void syncStatus();
    void syncFoot();

    const ViewEnvironment m_environment;
    AppModel& m_model;
    TokenStore& m_tokens;
    bool m_saving = false;
    // Why the typed address was not saved, shown in place of the
    // connection's state until the address is edited.
    std::optional<QString> m_refusal;

    FittedScroll* m_scroll;
    QLineEdit* m_url;
    QLineEdit* m_token;
    QLabel* m_keyringNote;
    QPushButton* m_connect;
    QWidget* m_connected;
    QLabel* m_connectedText;
    Spinner* m_spinner;
    StatusText* m_failure;
    QVBoxLayout* m_footLayout;
    SettingsRules::Foot m_footShown = SettingsRules::Foot::nothing;
    QPointer<ElevenLabsSettings> m_keySection;
    QPointer<QLabel> m_hostedNote;
    // Tells a screen reader of the connection's outcome.
    Announcer* m_announcer;
    ConnectionState m_heard;
};

} // namespace Zozodadi
