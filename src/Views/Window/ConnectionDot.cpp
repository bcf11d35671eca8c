#include "Views/Window/ConnectionDot.h"

#include "Look/Theme.h"

#include <QPainter>

namespace Zozodadi {

ConnectionDot::ConnectionDot(const QString& connectedHelp, const QString& disconnectedHelp, QWidget* parent)
    : QWidget(parent)
    , m_connectedHelp(connectedHelp)
    , m_disconnectedHelp(disconnectedHelp)
{
}

void ConnectionDot::setConnected(bool connected, bool settled)
{
    // The tooltip is the name: a screen reader is told the name's change,
    // once the check has an outcome, and only when it is another.
    const QString help = connected ? m_connectedHelp : m_disconnectedHelp;
    setToolTip(help);
    if (settled && accessibleName() != help)
        setAccessibleName(help);
    if (m_connected == connected)
        return;
    m_connected = connected;
    update();
}

void ConnectionDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_connected ? Theme::success : Theme::inkDim);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace Zozodadi
