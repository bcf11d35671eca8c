#include "Views/Pages/DisclosureGroup.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace Zozodadi {

// The chevron and the title; checked while expanded.
class DisclosureGroup::Toggle : public QAbstractButton {
public:
    explicit Toggle(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Room the chevron takes before the title's text.
    qreal indent() const { return chevronSide() * 1.8; }
    // Room round the chevron and the title for the focus edge, which never
    // lies over them.
    qreal room() const { return FocusEdge::room * designScale(this); }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(indent() + metrics.horizontalAdvance(text()) + 2 * room())),
            int(std::ceil(metrics.height() + 2 * room())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (FocusEdge::shows(this))
            FocusEdge::paint(painter, QRectF(rect()), designScale(this));
        painter.translate(room(), room());
        const QColor ink = palette().color(QPalette::WindowText);
        const QFontMetricsF metrics(font());
        const qreal side = chevronSide();
        const QPointF centre(side / 2 + side * 0.15, metrics.ascent() - metrics.xHeight() / 2);
        const qreal half = side * 0.28;
        QPainterPath chevron;
        if (isChecked()) {
            chevron.moveTo(centre + QPointF(-half, -half / 2));
            chevron.lineTo(centre + QPointF(0, half / 2));
            chevron.lineTo(centre + QPointF(half, -half / 2));
        } else {
            chevron.moveTo(centre + QPointF(-half / 2, -half));
            chevron.lineTo(centre + QPointF(half / 2, 0));
            chevron.lineTo(centre + QPointF(-half / 2, half));
        }
        QPen pen(ink, std::max(1.0, side * 0.12));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(chevron);
        painter.setFont(font());
        painter.drawText(QPointF(indent(), metrics.ascent()), text());
    }

private:
    qreal chevronSide() const { return QFontMetricsF(font()).height() * 0.7; }
};

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new Toggle(title, this))
    , m_content(content)
    , m_holder(new QWidget(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    column->addWidget(m_holder);
    auto* holding = new QVBoxLayout(m_holder);
    holding->setContentsMargins(0, 0, 0, 0);
    holding->addWidget(m_content);
    m_holder->hide();
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool expanded) {
        m_holder->setVisible(expanded);
        Q_EMIT expandedChanged(expanded);
    });
}

void DisclosureGroup::setTitleLook(const QFont& font, const QColor& ink, int contentTop)
{
    m_toggle->setFont(font);
    QPalette colours = m_toggle->palette();
    colours.setColor(QPalette::WindowText, ink);
    m_toggle->setPalette(colours);
    layout()->setSpacing(contentTop);
    // In line with the title's text.
    m_holder->layout()->setContentsMargins(qRound(m_toggle->room() + m_toggle->indent()), 0, 0, 0);
    m_toggle->updateGeometry();
}

QAbstractButton* DisclosureGroup::toggle() const
{
    return m_toggle;
}

bool DisclosureGroup::isExpanded() const
{
    return m_toggle->isChecked();
}

void DisclosureGroup::setExpanded(bool expanded)
{
    m_toggle->setChecked(expanded);
}

} // namespace Zozodadi
