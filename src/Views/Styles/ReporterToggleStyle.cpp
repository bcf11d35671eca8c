/*
 * Draws a check box as a row: the label, elided on the left, and a cap-styled key on the right
 * edge reading the on or off word. While keyboard focus shows, the focus edge is drawn round the
 * key. keyRect places the key from the row rectangle and the design scale, and the drawing, the
 * click rectangle and the size hint all work from it and from minimumGap. ReporterToggle sets the
 * shared style on itself. It also installs an accessibility factory, so assistive tools see the
 * row as one check box whose value and action are worded like the key.
 */
#include "Views/Styles/ReporterToggleStyle.h"

#include "Look/Theme.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterControlFace.h"
#include "Views/Styles/ReporterKeyStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <cmath>

namespace Zozodadi {

namespace {

QFont keyFont(qreal scale)
{
    // Size and letter spacing both follow the scale: at scale 2 the text is 18 with 1 unit of
    // spacing.
    QFont font = Theme::text(9 * scale, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5 * scale);
    return font;
}

// The row as one accessible check box with the key's wording.
class ToggleAccessible : public QAccessibleWidget {
public:
    explicit ToggleAccessible(ReporterToggle* box)
        : QAccessibleWidget(box, QAccessible::CheckBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The value is reported as the on or off word, matching what the key shows.
        if (kind == QAccessible::Value)
            return box()->isChecked() ? QStringLiteral("Ligado") : QStringLiteral("Desligado");
        // Without an explicit accessible name, the box's text is used with every ampersand
        // removed, so the mnemonic marker is not read out.
        if (kind == QAccessible::Name && box()->accessibleName().isEmpty())
            return QString(box()->text()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        // Starts from the widget's own state, then marks the row checkable and sets checked from
        // the box.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return { toggleAction() }; }

    QString localizedActionDescription(const QString& name) const override
    {
        // The description names what the action would do next, so it flips with the checked state.
        if (name == toggleAction())
            return box()->isChecked() ? QStringLiteral("Desligar") : QStringLiteral("Ligar");
        return QAccessibleWidget::localizedActionDescription(name);
    }

    void doAction(const QString& name) override
    {
        // A disabled box ignores the action. click() toggles the box and emits its signals as a
        // mouse click would.
        if (name == toggleAction() && box()->isEnabled())
            box()->click();
    }

private:
    // The cast holds because the constructor only accepts a ReporterToggle, which is a QCheckBox.
    QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }
};

// Qt asks the factories by class name, most derived first, so this one is
// asked about a ReporterToggle before Qt's own check-box interface.
QAccessibleInterface* toggleAccessibleFactory(const QString&, QObject* object)
{
    // Any other object gets nullptr, which leaves it to the other factories.
    if (auto* toggle = qobject_cast<ReporterToggle*>(object))
        return new ToggleAccessible(toggle);
    return nullptr;
}

} // namespace

ReporterToggleStyle::ReporterToggleStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

ReporterToggleStyle* ReporterToggleStyle::shared()
{
    // Built on the first call and parented to the application object; every toggle shares it.
    static auto* style = [] {
        auto* created = new ReporterToggleStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

ReporterToggle::ReporterToggle(const QString& label, QWidget* parent)
    : QCheckBox(label, parent)
{
    // A function-local static runs the lambda once, so only the first toggle built installs the
    // factory, however many follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toggleAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setStyle(ReporterToggleStyle::shared());
}

QRectF ReporterToggleStyle::keyRect(const QRectF& rect, qreal scale)
{
    const QSizeF size(keyWidth * scale, keyHeight * scale);
    // Right-aligned in the row and centred vertically. In a row 300 wide and 40 high at scale 1,
    // the key spans x 234 to 300 and y 3 to 37.
    return QRectF(QPointF(rect.right() - size.width(), rect.center().y() - size.height() / 2), size);
}

void ReporterToggleStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Only a check box drawn from a button option gets this look; everything else falls through to
    // Fusion.
    if (element != CE_CheckBox || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const qreal scale = designScale(widget);
    const QRectF row(button->rect);
    const QRectF key = keyRect(row, scale);
    // A toggle's key is lit by its value, which is what the box's checked
    // state holds (the caller binds it to its model).
    const bool on = button->state & State_On;

    // The label keeps its room; a long one is cut rather than crowd the key.
    const QRectF labelArea(
        row.left(), row.top(), std::max(0.0, key.left() - minimumGap * scale - row.left()), row.height());
    // Elided to fit the room left of the key less the gap, never below zero. At scale 1 with the
    // key at x 234 and the row starting at 0, the label gets 204 pixels. The mnemonic is handled
    // while measuring and hidden while drawing.
    const QString label
        = button->fontMetrics.elidedText(button->text, Qt::ElideRight, int(labelArea.width()), Qt::TextShowMnemonic);
    proxy()->drawItemText(painter, labelArea.toRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
        button->palette, button->state & State_Enabled, label, QPalette::WindowText);

    // The cap is lit by the checked state, pressed by the sunken state and dimmed while disabled.
    // The lambda writes the word on the key's top face.
    ReporterCapStyle::paintCap(painter, key, on, button->state & State_Sunken, button->state & State_Enabled, scale,
        ReporterKeyStyle::disabledOpacity, [&](QPainter* target) {
            target->setFont(keyFont(scale));
            target->setPen(Theme::ink);
            target->drawText(ReporterControlFace::topFace(key, scale), Qt::AlignCenter,
                on ? QStringLiteral("LIGADO") : QStringLiteral("DESL."));
        });
    // Keyboard focus: the warm edge round the key, as on any key, moving
    // with it while it is held.
    if (FocusEdge::shows(widget) && button->state & State_Enabled) {
        painter->save();
        // The shift is 1.5 units, so 3 pixels at scale 2. save and restore keep the translation
        // from reaching later drawing.
        if (button->state & State_Sunken)
            painter->translate(0, 1.5 * scale);
        FocusEdge::paint(*painter, key, scale, FocusEdge::radius, on ? FocusEdge::Ground::lit : FocusEdge::Ground::plain);
        painter->restore();
    }
}

QRect ReporterToggleStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // Qt's check box uses this rectangle for its hit test, so only presses on the key toggle the
    // box and a click on the label does nothing.
    if (element == SE_CheckBoxClickRect)
        return keyRect(QRectF(option->rect), designScale(widget)).toAlignedRect();
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize ReporterToggleStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_CheckBox || !button)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    const qreal scale = designScale(widget);
    const QSize label = button->fontMetrics.size(Qt::TextSingleLine | Qt::TextHideMnemonic, button->text);
    // The width takes the full, unelided label plus the gap and the key; the height is the taller
    // of label and key. Example: a 120 by 16 label at scale 1 gives 120 + 30 + 66 = 216 wide by 34
    // high.
    const qreal width = label.width() + (minimumGap + keyWidth) * scale;
    const qreal height = std::max<qreal>(label.height(), keyHeight * scale);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

} // namespace Zozodadi
