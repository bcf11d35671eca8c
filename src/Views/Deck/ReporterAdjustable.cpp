#include "Views/Deck/ReporterAdjustable.h"

#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckNumbers.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <cmath>
#include <limits>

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
    const int spoken = spokenNumber();
    m_value = value;
    showValue(previous);
    // A screen reader hears the whole spoken number: a position that moves
    // with the audio tells it only when that number changes.
    if (spokenNumber() != spoken) {
        QAccessibleValueChangeEvent changed(this, spokenNumber());
        QAccessible::updateAccessibility(&changed);
    }
    tellSpokenValue();
    Q_EMIT valueChanged(value);
}

void ReporterAdjustable::tellSpokenValue()
{
    const QString spoken = spokenValue();
    if (spoken == m_toldValue)
        return;
    m_toldValue = spoken;
    // A screen reader keeps the description it read: the spoken value stands
    // as the description (unless the owner gave one), so its change is told.
    if (accessibleDescription().isEmpty()) {
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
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

void ReporterAdjustable::setSpokenRange(std::optional<SpokenRange> range)
{
    m_spokenRange = range;
}

int ReporterAdjustable::spokenNumber() const
{
    if (!m_spokenRange)
        return perCent();
    const SpokenRange& range = *m_spokenRange;
    const double number = range.lowest + DeckNumbers::unit(m_value) * (range.highest - range.lowest);
    return int(
        DeckNumbers::whole(std::round(number), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

ReporterAdjustable::SpokenRange ReporterAdjustable::spokenBounds() const
{
    return m_spokenRange.value_or(SpokenRange {});
}

bool ReporterAdjustable::requestSpoken(double number)
{
    const SpokenRange range = spokenBounds();
    const double span = range.highest - range.lowest;
    return request(span == 0 ? 0 : (number - range.lowest) / span);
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
