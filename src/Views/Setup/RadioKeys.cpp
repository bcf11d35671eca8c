#include "Views/Setup/RadioKeys.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QWidget>

namespace Zozodadi::RadioKeys {

namespace {

// The holder of a group's keys; a group to assistive technology.
class Holder : public QWidget {
public:
    using QWidget::QWidget;
};

QAccessibleInterface* holderAccessible(const QString&, QObject* object)
{
    // Asked while the holder is being made too: it is one already.
    if (auto* held = dynamic_cast<Holder*>(object))
        return new QAccessibleWidget(held, QAccessible::Grouping);
    return nullptr;
}

} // namespace

QWidget* holder(const QString& name, QWidget* parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(holderAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    auto* made = new Holder(parent);
    made->setAccessibleName(name);
    return made;
}

QButtonGroup* group(const QList<QAbstractButton*>& keys, const QString& name, QObject* owner)
{
    auto* made = new QButtonGroup(owner);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        made->addButton(keys[i]);
        keys[i]->setAccessibleDescription(QStringLiteral("%1, %2 de %3").arg(name).arg(i + 1).arg(keys.size()));
    }
    return made;
}

} // namespace Zozodadi::RadioKeys
