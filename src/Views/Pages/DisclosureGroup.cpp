#include "Views/Pages/DisclosureGroup.h"

#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace Zozodadi {

// The chevron and the title.
class DisclosureGroup::Toggle : public QAbstractButton {
public:
    explicit Toggle(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        static const bool factoryInstalled = [] {
            QAccessible::installFactory(accessibleFactory);
            return true;
        }();
        Q_UNUSED(factoryInstalled);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded)
    {
        if (expanded == m_expanded)
            return;
        m_expanded = expanded;
        update();
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
        // The desktop's bridge of this Qt passes no change of the expanded
        // state on: the turn is said in the description too, which it does.
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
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
        if (m_expanded) {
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
    // The title is a button that expands or collapses what it holds:
    // assistive technology hears an expandable button, expanded or
    // collapsed, never a check box that is checked.
    class Accessible : public QAccessibleWidget {
    public:
        explicit Accessible(Toggle* toggle)
            : QAccessibleWidget(toggle, QAccessible::Button)
        {
        }

        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            const bool expanded = static_cast<Toggle*>(widget())->isExpanded();
            state.expandable = true;
            state.expanded = expanded;
            state.collapsed = !expanded;
            return state;
        }

        // "expandido" or "recolhido": the state in words, for a reader to
        // hear as it turns.
        QString text(QAccessible::Text kind) const override
        {
            if (kind == QAccessible::Description)
                return static_cast<Toggle*>(widget())->isExpanded() ? QStringLiteral("expandido")
                                                                     : QStringLiteral("recolhido");
            return QAccessibleWidget::text(kind);
        }

        QStringList actionNames() const override { return { pressAction() }; }

        void doAction(const QString& name) override
        {
            if (name == pressAction())
                static_cast<Toggle*>(widget())->click();
        }
    };

    static QAccessibleInterface* accessibleFactory(const QString&, QObject* object)
    {
        // Asked while the toggle is being made too: it is one already.
        auto* toggle = dynamic_cast<Toggle*>(object);
        return toggle ? new Accessible(toggle) : nullptr;
    }

    qreal chevronSide() const { return QFontMetricsF(font()).height() * 0.7; }

    bool m_expanded = false;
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
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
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
    return m_toggle->isExpanded();
}

void DisclosureGroup::setExpanded(bool expanded)
{
    if (expanded == isExpanded())
        return;
    // What it holds shows before a screen reader hears it expanded.
    m_holder->setVisible(expanded);
    m_toggle->setExpanded(expanded);
    Q_EMIT expandedChanged(expanded);
}

} // namespace Zozodadi
