#pragma once

#include "Models/Contracts/Production.h"

#include <QWidget>

namespace Zozodadi {

// The heading of a chapter of a script: its number ("01 ·") and title in
// the reading serif at 21, and its length on the first line's baseline
// against the trailing edge, in the dimmed text face with digits of equal
// width. A long title wraps between the two.
class ChapterHeader : public QWidget {
    Q_OBJECT
public:
    // The number as shown: two digits at least, then " ·".
    static QString numberText(int number);
    // The chapter's length, its end less its start ("0:00" when negative).
    static QString lengthText(const ProductionChapter& chapter);

    ChapterHeader(int number, const ProductionChapter& chapter, qreal scale, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout;
    Layout layout(qreal width) const;

    QString m_number;
    QString m_title;
    QString m_length;
    qreal m_scale;
};

} // namespace Zozodadi
