#pragma once

#include "Views/Chat/MessageRow.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>

namespace Zozodadi {

// Where the parts of a row stand at a width, in the row's pixels, as its
// measure places them without a widget.
struct MessageRow::Layout {
    QRect bubble;
    QRect text;
    QRect failure;
    QRect retry;
    QRect chips;
    QList<QPointF> chipOrigins; // in the chips' area
    int height = 0;
};

// The look the row shows its parts in and its measure measures them in.
namespace MessageRowLook {

// The widest an answer stands, in design units.
inline constexpr qreal answerWidth = 640;

inline const QString retryText = QStringLiteral("Tentar de novo");

TextBlock::Kind kindOf(const Message& message);
TextBlock::Look textLook(const Message& message, qreal s);
TextBlock::Look failureLook(qreal s);
// The question's bubble filling `r` at `s` pixels per design unit.
QPainterPath bubblePath(const QRectF& r, qreal s);

} // namespace MessageRowLook

} // namespace Zozodadi
