#pragma once

#include <QWidget>

class QAbstractButton;
class QTextEdit;
class QVBoxLayout;

namespace Zozodadi {

class AppModel;
class Announcer;
class PrivacyBanner;
class SymbolIcons;
class TextBlock;

// The foot of the chat: the privacy banner while the selected notebook may
// not send passages out, the error of the last question in full, and the
// field with the round send button. The field holds the open notebook's
// draft (it grows from one line to six, then scrolls), takes the keyboard
// focus each time the composer is shown, and sends with Ctrl+Return (Shift
// may be held; a held key does not repeat it); Return alone makes a new
// line. A question leaves, by button or key, only while ChatRules::canSend
// holds; keys that the missing permission holds back are told why.
//
// It follows the model's current session itself and keeps no hold on a
// replaced one.
class Composer : public QWidget {
    Q_OBJECT
public:
    static const QString placeholder;

    Composer(AppModel& model, SymbolIcons& icons, QWidget* parent = nullptr);
    ~Composer() override;

    QTextEdit* field() const;
    QAbstractButton* sendButton() const;
    PrivacyBanner* banner() const { return m_banner; }
    // The send error's line.
    TextBlock* errorLine() const { return m_error; }

    // Whether a question may leave now.
    bool canSend() const;

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class DraftField;
    class SendButton;
    class InputRow;

    void sync();
    void send();
    void sendFromKeys();
    void applyLook();

    AppModel& m_model;
    qreal m_scale = 1;
    QVBoxLayout* m_stack;
    PrivacyBanner* m_banner;
    TextBlock* m_error;
    InputRow* m_input;
    // Tells a screen reader why the keys did not send.
    Announcer* m_announcer;
};

} // namespace Zozodadi
