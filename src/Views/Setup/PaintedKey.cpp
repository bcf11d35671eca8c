#include "Views/Setup/PaintedKey.h"

#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterControlFace.h"
#include "Views/Styles/ReporterKeyStyle.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace Zozodadi {

PaintedKey::PaintedKey(QWidget* parent)
    : QPushButton(parent)
{
    ReporterKeyStyle::apply(this);
    setFocusPolicy(Qt::TabFocus);
}

bool PaintedKey::isLit() const
{
    return ReporterCapStyle::isLit(this);
}

void PaintedKey::setLit(bool lit)
{
    ReporterCapStyle::setLit(this, lit);
}

qreal PaintedKey::scale() const
{
    return designScale(this);
}

void PaintedKey::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The cap moves down 1.5 units while held; the label goes with it.
    if (isDown())
        painter.translate(0, 1.5 * scale());
    painter.setRenderHint(QPainter::Antialiasing);
    // The label stands on the cap's top face, above its front edge; a
    // disabled key's label fades on the dulled cap.
    if (!isEnabled())
        painter.setOpacity(ReporterKeyStyle::disabledOpacity);
    paintLabel(painter, ReporterControlFace::topFace(QRectF(rect()), scale()));
}

} // namespace Zozodadi
