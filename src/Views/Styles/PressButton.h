#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace Zozodadi {

class SymbolIcons;

// A button that is only its label, a text or one of our symbols, in a face
// and colour its owner gives, with the recorder's press feedback
// (ReporterPressStyle) and no key cap. Disabled, the label is drawn at 35 %
// opacity. The label keeps room round it for the focus edge, which stands
// clear of it. The whole rectangle takes clicks.
class PressButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.35;

    // A text label.
    PressButton(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
    // A symbol `size` units tall (the symbol's square is a third larger, as
    // for FormatSymbol); `name` is what a screen reader says.
    PressButton(SymbolIcons& icons, const QString& symbol, qreal size, const QColor& colour, const QString& name,
        QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons* m_icons = nullptr;
    QString m_symbol;
    qreal m_symbolSize = 0;
    QColor m_colour;
};

} // namespace Zozodadi
