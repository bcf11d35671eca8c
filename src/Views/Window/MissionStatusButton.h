#pragma once

#include <QAbstractButton>

namespace Zozodadi {

class SymbolIcons;

// The running mission on the status line: the waveform symbol and the
// mission's latest step on one line, cut when too long, set in `textSize`
// at the face's scale, with room at either end for the focus edge, which
// lies clear of them. Clicking it is left to its owner.
class MissionStatusButton : public QAbstractButton {
    Q_OBJECT
public:
    MissionStatusButton(SymbolIcons& icons, qreal textSize, const QString& help, QWidget* parent = nullptr);

    // The width the symbol and the whole text take, with the edge's room.
    qreal naturalWidth(qreal scale) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString line() const;
    QFont lineFont(qreal scale) const;
    qreal symbolSide(qreal scale) const;
    static qreal gap(qreal scale) { return 4 * scale; }
    static qreal room(qreal scale);

    SymbolIcons& m_icons;
    qreal m_textSize;
};

} // namespace Zozodadi
