#pragma once

#include <QList>

class QDialog;
class QWidget;

namespace Zozodadi {

// Where the keyboard goes in a sheet. The order in which Tab reaches its
// controls is set as the sheet is drawn rather than as its parts happened to
// be made: a part made later (the production form, a persona's editor, the
// rows of a list once loaded) otherwise joins the window's order at its end.
namespace TabOrder {

// Makes Tab go through `widgets` in the order given, each straight after the
// one before it; the first stays where it is, and what else the window holds
// keeps its order round them. A widget that takes no focus now (a key of a
// radio group that is not the chosen one) is placed as well, so that the
// order holds once it does.
void chain(const QList<QWidget*>& widgets);

// The widgets within `root` (not `root` itself) that Tab can reach by their
// focus policy, shown or not, in the order it reaches them now.
QList<QWidget*> within(const QWidget* root);

// Enables or disables `key`. A key disabled while it holds the focus (a
// save under way) hands it to `holder`, which shows none, rather than to the
// next stop down the window; enabled again, it takes it back.
void setEnabledKeepingFocus(QWidget* key, bool enabled, QWidget* holder);

// However `sheet` closes, the focus goes back to what held it in the window
// underneath when this is called (the key that asked for the sheet), not to
// whatever that window would pick on its own.
void returnFocusOnClose(QDialog* sheet);

} // namespace TabOrder

} // namespace Zozodadi
