#pragma once

#include <QCheckBox>
#include <QProxyStyle>

namespace Zozodadi {

// A check box drawn as a labelled row with a key at its trailing edge: the
// box's text, then at least 30 units of room, then a 66 x 34 key reading
// "LIGADO" (lit) when checked and "DESL." otherwise. Only the key takes
// clicks; the keyboard's focus shows on the key, as on any key.
class ReporterToggleStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr qreal keyWidth = 66, keyHeight = 34;
    // Item spacing 12 on both sides of a flexible space of at least 6.
    static constexpr qreal minimumGap = 12 + 6 + 12;

    static ReporterToggleStyle* shared();

    // The key's rectangle in a row `rect` at a design scale.
    static QRectF keyRect(const QRectF& rect, qreal scale);

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override;

private:
    ReporterToggleStyle();
};

// A toggle in ReporterToggleStyle. To accessibility the row is one check box
// whose value is "Ligado" or "Desligado" and whose toggle action is named
// "Desligar" or "Ligar", as the key reads to a sighted user.
class ReporterToggle : public QCheckBox {
    Q_OBJECT
public:
    explicit ReporterToggle(const QString& label, QWidget* parent = nullptr);
};

} // namespace Zozodadi
