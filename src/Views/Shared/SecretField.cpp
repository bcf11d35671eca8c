#include "Views/Shared/SecretField.h"

#include <QAccessible>
#include <QStyle>
#include <QStyleOptionFrame>

namespace Zozodadi {

namespace {

// The handler that was in place before the masking: events go on to it.
QAccessible::UpdateHandler passOn = nullptr;

void maskSecrets(QAccessibleEvent* event);

// Sends `event` on where it would have gone without the masking.
void forward(QAccessibleEvent* event)
{
    if (passOn) {
        passOn(event);
        return;
    }
    // The desktop's bridge is reached only through updateAccessibility
    // itself, with no handler in its way. Qt tells a table of its model's
    // change before it calls the handler; sent round again the change would
    // be applied twice, and the bridge passes that event on to nobody.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

QString masked(const QString& text, QChar mask)
{
    return QString(text.size(), mask);
}

void maskSecrets(QAccessibleEvent* event)
{
    auto* field = qobject_cast<SecretField*>(event->object());
    if (!field) {
        forward(event);
        return;
    }
    const QChar mask = field->mask();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* told = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent hidden(field, told->changePosition(), masked(told->textInserted(), mask));
        hidden.setCursorPosition(told->cursorPosition());
        forward(&hidden);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* told = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent hidden(field, told->changePosition(), masked(told->textRemoved(), mask));
        hidden.setCursorPosition(told->cursorPosition());
        forward(&hidden);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* told = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent hidden(
            field, told->changePosition(), masked(told->textRemoved(), mask), masked(told->textInserted(), mask));
        hidden.setCursorPosition(told->cursorPosition());
        forward(&hidden);
        return;
    }
    case QAccessible::ValueChanged: {
        const auto* told = static_cast<QAccessibleValueChangeEvent*>(event);
        const QVariant value = told->value();
        QAccessibleValueChangeEvent hidden(
            field, value.typeId() == QMetaType::QString ? QVariant(masked(value.toString(), mask)) : value);
        forward(&hidden);
        return;
    }
    default:
        forward(event);
    }
}

} // namespace

SecretField::SecretField(QWidget* parent)
    : QLineEdit(parent)
{
    static const bool masking = [] {
        passOn = QAccessible::installUpdateHandler(&maskSecrets);
        return true;
    }();
    Q_UNUSED(masking);
    setEchoMode(QLineEdit::Password);
}

QChar SecretField::mask() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return QChar(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, this));
}

} // namespace Zozodadi
