#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace Zozodadi {

// Sets its widgets side by side, left to right at their preferred sizes, and
// starts a new row whenever the next one would pass the width it is given.
// Rows are left-aligned and share their top edge; a widget is never shrunk.
// The same gap (design units, scaled with the design space) separates
// neighbours in a row and consecutive rows.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    struct Arrangement {
        QSizeF size; // the widest row by the bottom of the last row
        QList<QPointF> origins; // one per item, in order

        bool operator==(const Arrangement&) const = default;
    };

    // Places items of the given sizes in rows no wider than `width` (no
    // width: one row). A new row starts only when an item would end strictly
    // past the width and is not the first of its row, so an item wider than
    // the width stands alone and sticks out.
    static Arrangement arrange(const QList<QSizeF>& sizes, qreal spacing, std::optional<qreal> width);

    explicit FlowLayout(QWidget* parent = nullptr, qreal spacing = 6);
    ~FlowLayout() override;

    qreal designSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    Arrangement arrangeItems(std::optional<qreal> width) const;
    QList<QLayoutItem*> shownItems() const;

    QList<QLayoutItem*> m_items;
    qreal m_spacing;
};

} // namespace Zozodadi
