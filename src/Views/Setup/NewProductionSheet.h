#pragma once

#include "Views/Shared/ViewEnvironment.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace Zozodadi {

class InspectorView;

// The sheet where a production starts: the heading "Nova produção" with the
// close key ("Fechar", shown as its symbol; Escape too), a rule, and a new
// production inspector, so every showing starts on the podcast format.
// Window-modal over its parent's window, 540 x 750, or shorter on a screen
// that cannot hold that (down to `smallestHeight`), the inspector scrolling
// within; closed, it hands the focus back to what held it in that window
// when it opened.
class NewProductionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize sheetSize { 540, 750 };
    static constexpr int smallestHeight = 360;
    static constexpr int padding = 20;
    static constexpr qreal titleSize = 28;
    static const QString title;

    explicit NewProductionSheet(const ViewEnvironment& environment, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QPushButton* closeButton() const { return m_close; }
    InspectorView* inspector() const { return m_inspector; }

private:
    QLabel* m_heading;
    QPushButton* m_close;
    InspectorView* m_inspector;
};

} // namespace Zozodadi
