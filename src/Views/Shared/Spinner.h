#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>

namespace Zozodadi {

class SymbolIcons;

// The busy indicator of unknown duration: our "spinner" symbol, dimmed,
// turned a spoke at a time while the indicator is shown; hidden, it stands
// still and costs nothing. It is no motion the reduced-motion choice stops.
class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class Size { mini, small, regular };

    // Side of the square, in design units.
    static qreal side(Size size);
    // A full turn takes this long, in eight steps of one spoke.
    static constexpr int turnMs = 800;
    static constexpr int spokes = 8;

    explicit Spinner(SymbolIcons& icons, Size size = Size::regular, QWidget* parent = nullptr);

    Size controlSize() const { return m_size; }
    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // The angle the symbol is turned by now, in degrees.
    qreal angle() const { return m_step * 360.0 / spokes; }
    bool isTurning() const { return m_timer.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SymbolIcons& m_icons;
    Size m_size;
    qreal m_scale = 1;
    int m_step = 0;
    QTimer m_timer;
    // One picture per turn step, each drawn turned from the vectors: a
    // picture turned after drawing blurs at every other step.
    std::array<QPixmap, spokes> m_pictures;
};

} // namespace Zozodadi
