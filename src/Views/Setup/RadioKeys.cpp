#include "Views/Setup/RadioKeys.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace Zozodadi::RadioKeys {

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
