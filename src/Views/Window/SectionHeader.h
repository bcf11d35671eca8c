#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace Zozodadi {

class SectionLabel;
class SymbolIcons;

// The control at the right end of a list's header: one symbol, drawn as a
// glyph of the system font at 12 semibold would stand, in the dimmed ink,
// centred in a 22 x 22 square that is wholly clickable, with the recorder's
// press feedback and its focus edge under the symbol. The help text is also
// what a screen reader says.
class HeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal side = 22;
    static constexpr qreal glyphSize = 12;

    HeaderButton(SymbolIcons& icons, const QString& symbol, const QString& help, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons& m_icons;
    QString m_symbol;
    qreal m_scale = 1;
};

// The heading line of a list on the paper: the list's name as a section
// label (upper-cased, letter-spaced, dimmed) at the left and, when the list
// has one, its control at the right end, both centred on one line 8 units
// apart at least. Sizes are design units times the scale.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal spacing = 8;

    // `title` in normal case; `trailing` (may be null) becomes the header's
    // child.
    explicit SectionHeader(const QString& title, HeaderButton* trailing = nullptr, QWidget* parent = nullptr);

    SectionLabel* label() const { return m_label; }
    HeaderButton* trailing() const { return m_trailing; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    SectionLabel* m_label;
    HeaderButton* m_trailing;
    qreal m_scale = 1;
};

} // namespace Zozodadi
