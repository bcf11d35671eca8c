#pragma once

// The account voice picker's list: the rows' window, which the keyboard
// reaches as one stop, and the recess that holds it with the busy indicator.
// Only the picker's own files include it.

#include "Views/Setup/AccountVoicePicker.h"

#include <QScrollArea>

class QVBoxLayout;

namespace Zozodadi {

// The rows' window, one stop of the keyboard: Up and Down move the current
// row (the chosen voice's row, else the first, when the keys arrive), Space
// and Return choose it as a click does.
class AccountVoicePicker::VoiceList : public QScrollArea {
public:
    VoiceList(AccountVoicePicker* picker, QWidget* parent);

    AccountVoicePicker* picker() const { return m_picker; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AccountVoicePicker* m_picker;
};

// The rows in the fields' recess, scrolling, with the busy indicator over its
// centre while the voices load.
class AccountVoicePicker::ListArea : public QWidget {
public:
    ListArea(AccountVoicePicker* picker, SymbolIcons& icons);

    VoiceList* scroll;
    QVBoxLayout* rows;
    Spinner* spinner;

    // The rows' window holds whole rows only: its height is the most rows
    // that fit, and what is left pads the recess above and below, so no
    // row stands cut in half at rest.
    void place();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Zozodadi
