#pragma once

#include "Desktop/Formats.h"
#include "Views/Setup/PaintedKey.h"

namespace Zozodadi {

class SymbolIcons;

// One key of the inspector's format grid: the format's symbol over its label,
// centred, in the ink when the format is the picked one and dimmed
// otherwise, on a key cap lit under the same condition. The label stays on
// one line: too long for the cell, it shrinks down to 80 % of its size, and
// only then is cut. The tooltip and the spoken name are the label; the key
// reads as a radio key, checked while picked.
class FormatTile : public PaintedKey {
    Q_OBJECT
public:
    static constexpr qreal symbolSize = 14;
    static constexpr qreal labelSize = 10.5;
    static constexpr qreal smallestLabelScale = 0.8;
    static constexpr qreal spacing = 4;
    static constexpr qreal paddingY = 8;

    FormatTile(FormatKind format, SymbolIcons& icons, QWidget* parent = nullptr);

    FormatKind format() const { return m_format; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The factor the label is drawn at in a cell `width` pixels wide: 1 when
    // it fits, less down to 0.8 when it does not.
    qreal labelScale(qreal width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& painter, const QRectF& area) override;

private:
    QFont labelFont() const;

    const FormatKind m_format;
    SymbolIcons& m_icons;
    bool m_selected = false;
};

} // namespace Zozodadi
