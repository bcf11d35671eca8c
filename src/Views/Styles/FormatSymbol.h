#pragma once

#include "Desktop/Formats.h"

#include <QWidget>

namespace Zozodadi {

class SymbolIcons;

// A format's symbol at a text size of `size` pixels, drawn in the palette's
// foreground colour; a screen reader speaks the format's label rather than
// the symbol's name. The bundle's symbols keep a margin of about an eighth of
// their grid on each side, so the square they are drawn in is a third larger
// than `size`: the drawing then stands as tall as a glyph of that size.
class FormatSymbol : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)

public:
    static constexpr qreal defaultSize = 13;
    // The side of the drawn square for a size.
    static constexpr qreal side(qreal size) { return size * 4 / 3; }

    FormatSymbol(FormatKind format, SymbolIcons& icons, qreal size = defaultSize, QWidget* parent = nullptr);

    FormatKind format() const { return m_format; }
    qreal size() const { return m_size; }
    void setSize(qreal size);

    // How far down from the widget's top the drawing reaches, in pixels:
    // where it ends, not where its square does, so that it can stand on a
    // baseline.
    qreal inkBottom() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void sizeChanged(qreal size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const FormatKind m_format;
    SymbolIcons& m_icons;
    qreal m_size;
};

} // namespace Zozodadi
