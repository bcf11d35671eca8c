#pragma once

#include "Look/Color.h"

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

namespace Zozodadi {

class SymbolIcons;

// One selectable line of a list on the paper: an optional symbol, a title
// on one line (cut off at its end when too long) and an optional smaller
// detail that wraps, highlighted when it stands for the session's focus.
//
// Selection shows three ways at once: a faint white ground (5 %) in a
// rounded rectangle of radius 7, the title in ink instead of dimmed ink,
// the symbol in the accent instead of dimmed ink; the detail keeps its
// dimmed colour. There is no hover or press feedback. The whole padded
// rectangle takes clicks: the row is a button without action of its own,
// whose `clicked` the list connects. Screen readers hear a button named by
// the title and described by the detail, then, in a list, by where it
// stands ("3 de 5.000"); selected while it is.
//
// Sizes are design units times the scale; the title's face is the text face
// at 17, the detail's at 11. A row without a symbol has no symbol column:
// its title starts at the left padding.
//
// The list that holds the row may show it as the one its keys act on: a warm
// edge then runs inside the rounded rectangle, and screen readers hear it
// focused. A row without a title is named "Sem título" for them.
class Row : public QAbstractButton {
    Q_OBJECT
public:
    struct Content {
        QString title;
        std::optional<QString> detail;
        bool selected = false;
        // A name of the bundle's symbol icons.
        std::optional<QString> symbol;

        bool operator==(const Content&) const = default;
    };

    static constexpr qreal paddingX = 10, paddingY = 6;
    static constexpr qreal spacing = 8;
    static constexpr qreal lineSpacing = 1;
    static constexpr qreal symbolColumn = 16;
    static constexpr qreal symbolSize = 12;
    static constexpr qreal titleSize = 17, detailSize = 11;
    static constexpr qreal cornerRadius = 7;
    static constexpr qreal selectedGround = 0.05;
    static constexpr qreal detailOpacity = 0.8;
    static constexpr qreal focusEdgeWidth = 1.5;
    static constexpr QColor focusEdge = Color(0xB06A2A);
    static const QString untitled;

    explicit Row(SymbolIcons& icons, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(Content content);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // Whether the row shows the keyboard's focus of its list.
    bool isFocusShown() const { return m_focusShown; }
    void setFocusShown(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // What a kind of row changes, in design units.
    virtual qreal padX() const { return paddingX; }
    virtual qreal padY() const { return paddingY; }
    // The size of what stands before the texts; none: nothing, and no
    // spacing either.
    virtual std::optional<QSizeF> leadingSize() const;
    virtual void paintLeading(QPainter& painter, const QRectF& box) const;
    virtual QColor detailColour() const;
    // The width kept at the right end, after a spacing, for what the row
    // places there (0: none).
    virtual qreal trailingWidth() const { return 0; }
    // Where a trailing part of `size` pixels stands: at the right padding,
    // centred on the row's height.
    QRect trailingRect(QSize size) const;
    // Called when the scale or the size changed.
    virtual void layoutChanged() { }

    SymbolIcons& icons() const { return m_icons; }

private:
    struct Lines;
    Lines lines(int width) const;

    SymbolIcons& m_icons;
    Content m_content;
    qreal m_scale = 1;
    bool m_focusShown = false;
};

} // namespace Zozodadi
