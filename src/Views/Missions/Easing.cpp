/*
 * Builds the ease-out curve as one cubic Bézier segment from (0, 0) to (1, 1). Its control points
 * are (0, 0) and (0.58, 1).
 */
#include "Views/Missions/Easing.h"

#include <QPointF>

namespace Zozodadi::Easing {

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace Zozodadi::Easing
