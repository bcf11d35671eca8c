/*
 * Registers one accessibility factory with Qt that gives the deck's widgets interfaces of their
 * own. Adjustable controls get a value interface with increase and decrease actions, printed texts
 * read as read-only static text, and any other widget that is also a SpokenReading reads its value
 * as its value and, when it has no description of its own, as its description.
 * installDeckAccessibility installs the factory once per process, and PrintedText calls it when it
 * is made. Any other object gets nullptr from the factory, leaving it to Qt's own interfaces.
 */
#include "Views/Deck/DeckAccessibility.h"

#include "Views/Deck/ReporterAdjustable.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace Zozodadi {

namespace {

class ReadingAccessible : public QAccessibleWidget {
public:
    ReadingAccessible(QWidget* widget, const SpokenReading& reading)
        : QAccessibleWidget(widget, reading.accessibleRole())
        , m_reading(reading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return m_reading.spokenValue();
        // The value stands in as the description only when the widget has no description of its
        // own.
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return m_reading.spokenValue();
        return QAccessibleWidget::text(kind);
    }

private:
    // The factory passes the widget itself seen as a SpokenReading, so this reference lives
    // exactly as long as the widget.
    const SpokenReading& m_reading;
};

class PrintedAccessible : public QAccessibleWidget {
public:
    explicit PrintedAccessible(PrintedText* printed)
        : QAccessibleWidget(printed, QAccessible::StaticText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The base state is kept as it is, with read-only added on top.
        state.readOnly = true;
        return state;
    }
};

class AdjustableAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AdjustableAccessible(ReporterAdjustable* control)
        : QAccessibleWidget(control, control->accessibleRole())
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is answered here; every other type goes to the base class.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            // Without an accessible name, the control's own label is read as its name.
            return control()->accessibleName().isEmpty() ? control()->label() : control()->accessibleName();
        case QAccessible::Value:
            return control()->spokenValue();
        case QAccessible::Description:
            // Read where no value text is read (see SpokenReading).
            if (control()->accessibleDescription().isEmpty())
                return control()->spokenValue();
            return control()->accessibleDescription();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // In whole per cent, or in the units the value stands for, as the value
    // is spoken: a reader that speaks the number itself says what the
    // Portuguese value says.
    QVariant currentValue() const override { return control()->spokenNumber(); }
    // The reader's number is taken in the same units that currentValue reports, and the control
    // turns it into its own value.
    void setCurrentValue(const QVariant& value) override { control()->requestSpoken(value.toDouble()); }
    QVariant maximumValue() const override { return control()->spokenBounds().highest; }
    QVariant minimumValue() const override { return control()->spokenBounds().lowest; }
    QVariant minimumStepSize() const override { return control()->spokenBounds().step; }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }

    void doAction(const QString& name) override
    {
        // Both actions move the control by its own step, one up and one down.
        if (name == increaseAction())
            control()->adjust(ReporterAdjustable::step);
        else if (name == decreaseAction())
            control()->adjust(-ReporterAdjustable::step);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    ReporterAdjustable* control() const { return static_cast<ReporterAdjustable*>(widget()); }
};

QAccessibleInterface* deckAccessibleFactory(const QString&, QObject* object)
{
    // The first match wins, so a control that is both adjustable and a SpokenReading gets the
    // adjustable interface.
    if (auto* control = qobject_cast<ReporterAdjustable*>(object))
        return new AdjustableAccessible(control);
    if (auto* printed = qobject_cast<PrintedText*>(object))
        return new PrintedAccessible(printed);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (const auto* reading = dynamic_cast<const SpokenReading*>(widget))
            return new ReadingAccessible(widget, *reading);
    }
    // Returning nullptr lets Qt fall back to its other factories and its own interfaces.
    return nullptr;
}

} // namespace

PrintedText::PrintedText(QWidget* parent)
    : QWidget(parent)
{
    installDeckAccessibility();
    // Clicks pass through to the painted face underneath, and with no focus policy the Tab key
    // skips this widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The name is set only when the text really changed, so repeating the same text raises no name
// change event.
void PrintedText::setText(const QString& text)
{
    // Qt tells a screen reader of the new name.
    if (text != accessibleName())
        setAccessibleName(text);
}

void installDeckAccessibility()
{
    // A function-local static is initialised only once, even across threads, so the factory is
    // installed a single time however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(deckAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Zozodadi
