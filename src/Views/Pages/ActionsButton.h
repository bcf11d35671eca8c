#pragma once

#include <QAbstractButton>

class QMenu;

namespace Zozodadi {

class SymbolIcons;

// The actions of a page behind one symbol: the "ellipsis" in the accent,
// in a square frame of `side` design units, with no menu indicator; a click
// opens its menu under it, as Space or Return do while it holds the focus,
// which the focus edge shows. The menu is the caller's to fill.
class ActionsButton : public QAbstractButton {
    Q_OBJECT
public:
    ActionsButton(SymbolIcons& icons, qreal side, const QString& label, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons& m_icons;
    qreal m_side;
    qreal m_scale = 1;
    QMenu* m_menu;
};

} // namespace Zozodadi
