#pragma once

#include <QWidget>

namespace Zozodadi {

// The product name in two runs: all but its last two letters in the title
// face and ink, the last two in the italic title face and the accent.
class Wordmark : public QWidget {
    Q_OBJECT
public:
    static constexpr char productName[] = "Zozodadi";

    explicit Wordmark(qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace Zozodadi
