#pragma once

#include <QPushButton>

namespace Zozodadi {

// A key of the recorder (ReporterKeyStyle) whose label its subclass paints:
// a format tile, a voice chip. The label stands on the cap's top face, moves
// down with the cap while the key is held and fades on the dulled cap while
// the key is disabled; the key is lit as the owner says (setLit), never by
// being clicked.
class PaintedKey : public QPushButton {
    Q_OBJECT
public:
    explicit PaintedKey(QWidget* parent = nullptr);

    bool isLit() const;
    void setLit(bool lit);

protected:
    // Paints the label within `area`, the cap's top face in the key's own
    // pixels.
    virtual void paintLabel(QPainter& painter, const QRectF& area) = 0;
    // Design units to pixels.
    qreal scale() const;

    void paintEvent(QPaintEvent* event) override;
};

} // namespace Zozodadi
