#pragma once

#include <QWidget>

class QLabel;

namespace Zozodadi {

class Spinner;
class SymbolIcons;

// The chat's progress row while a question or a retry is on its way: a
// small spinner and "Consultando as fontes…" in the dimmed ink, 8 units
// apart.
class Thinking : public QWidget {
    Q_OBJECT
public:
    static const QString text;

    explicit Thinking(SymbolIcons& icons, QWidget* parent = nullptr);

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

private:
    void applyLook();

    qreal m_scale = 1;
    Spinner* m_spinner;
    QLabel* m_label;
};

} // namespace Zozodadi
