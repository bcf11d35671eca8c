/*
 * Gives checkable buttons a screen-reader interface that reports them as radio buttons or check
 * boxes. make() marks a button with a property and installs the factory once; for each marked
 * button the factory returns ChoiceKeyAccessible, and for any other object it returns null. The
 * interface reports the checked and pressed state, falls back to the button's text for a name, and
 * its toggle action clicks the button instead of flipping the check mark.
 */
#include "Views/Setup/ChoiceKey.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace Zozodadi::ChoiceKey {

namespace {

const char* const choiceProperty = "zozodadiChoiceKey";

// A button's text as a name: the "&" that marks a mnemonic dropped, a
// doubled one kept as one.
QString withoutMnemonic(const QString& text)
{
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Quit" reads "Save & Quit": an "&" is skipped and the character after it kept;
        // a lone "&" at the end stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        name += text[i];
    }
    return name;
}

class ChoiceKeyAccessible : public QAccessibleWidget {
public:
    explicit ChoiceKeyAccessible(QAbstractButton* key)
        : QAccessibleWidget(key)
    {
    }

    QAccessible::Role role() const override
    {
        // A group of which only one is checked reads as radio buttons, and any other key as a
        // check box.
        return key()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = key()->isChecked();
        state.pressed = key()->isDown();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        // The button's text is used only when Qt has no name of its own, such as an accessible
        // name set on the button.
        if (text.isEmpty() && kind == QAccessible::Name)
            return withoutMnemonic(key()->text());
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled key offers no toggle action.
        if (key()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // click() emits clicked, so the owner decides what is chosen, as a press of Space would.
        if (key()->isEnabled())
            key()->click();
    }

private:
    QAbstractButton* key() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* choiceKeyAccessibleFactory(const QString&, QObject* object)
{
    auto* key = qobject_cast<QAbstractButton*>(object);
    // Unmarked buttons get null back, which leaves them to Qt's own interfaces.
    if (key && key->property(choiceProperty).toBool())
        return new ChoiceKeyAccessible(key);
    return nullptr;
}

} // namespace

void make(QAbstractButton* key, bool exclusive)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(choiceKeyAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    key->setProperty(choiceProperty, true);
    key->setCheckable(true);
    key->setAutoExclusive(exclusive);
}

} // namespace Zozodadi::ChoiceKey
