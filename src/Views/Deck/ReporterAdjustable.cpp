#include "Views/Deck/ReporterAdjustable.h"

#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckNumbers.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <cmath>

namespace Zozodadi {

ReporterAdjustable::ReporterAdjustable(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
{
    installDeckAccessibility();
}

void ReporterAdjustable::setValue(double value)
{
    // Compared as stored, so a value that is not a number is set once.
    if (m_value == value || (std::isnan(m_value) && std::isnan(value)))
        return;
    const double previous = m_value;
    const int spoken = perCent();
    m_value = value;
    showValue(previous);
    // A screen reader hears the whole per-cent figure: a position that moves
    // with the audio tells it only when that figure changes.
    if (perCent() != spoken) {
        QAccessibleValueChangeEvent changed(this, perCent());
        QAccessible::updateAccessibility(&changed);
    }
    Q_EMIT valueChanged(value);
}

void ReporterAdjustable::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT labelChanged(label);
}

int ReporterAdjustable::perCent() const
{
    return DeckNumbers::perCent(m_value);
}

QString ReporterAdjustable::spokenValue() const
{
    return QStringLiteral("%1 por cento").arg(perCent());
}

bool ReporterAdjustable::adjust(double amount)
{
    if (!takesInput())
        return false;
    // A value that is not a number counts as 0.
    write((std::isnan(m_value) ? 0.0 : m_value) + amount);
    return true;
}

bool ReporterAdjustable::request(double value)
{
    if (!takesInput())
        return false;
    write(value);
    return true;
}

void ReporterAdjustable::showValue(double)
{
    update();
}

void ReporterAdjustable::write(double value)
{
    Q_EMIT edited(DeckNumbers::unit(value));
}

qreal ReporterAdjustable::scale() const
{
    return designScale(this);
}

void ReporterAdjustable::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showFocus();
}

void ReporterAdjustable::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocus();
}

} // namespace Zozodadi
