#pragma once

#include "Models/Contracts/AccountVoice.h"

#include <QWidget>
#include <functional>

namespace Zozodadi {

class PressButton;
class SymbolIcons;

// One voice of the account voice picker's list: its preview key, its name
// over its summary, and the check mark while it is the chosen one. A click
// anywhere but on the preview key chooses it (onChosen).
class AccountVoiceRow : public QWidget {
public:
    // What a screen reader hears after the voice's name: its summary without
    // the empty pieces of labels sent blank, which would leave a separator
    // dangling or doubled ("male · ").
    static QString spokenSummary(const AccountVoice& voice);

    AccountVoiceRow(const AccountVoice& voice, SymbolIcons& icons, QWidget* parent);

    const AccountVoice& voice() const { return m_voice; }
    PressButton* previewKey() const { return m_preview; }
    bool isChecked() const { return m_checked; }
    bool isPlaying() const;

    // Tells a screen reader, whose list item is selected while checked.
    void setChecked(bool checked);
    // The row the keys act on, its edge shown while the keyboard is on the
    // list.
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current, bool edge);
    void setPlaying(bool playing);

    std::function<void()> onChosen;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont summaryFont() const;

    AccountVoice m_voice;
    SymbolIcons& m_icons;
    PressButton* m_preview;
    bool m_checked = false;
    bool m_current = false;
    bool m_edge = false;
};

} // namespace Zozodadi
