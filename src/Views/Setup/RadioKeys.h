#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QObject;

namespace Zozodadi {

// Keys of which one is lit, as the format grid and the podcast variants are:
// an exclusive group of their own, and to assistive technology each key
// says the group's name and its place in it ("Formato, 2 de 8"), as a
// native radio group is heard.
namespace RadioKeys {

// Groups `keys` (checkable and exclusive already), in their order, under
// `name`; the group belongs to `owner`. A group of their own: Qt would
// otherwise take every exclusive key under one parent for one group.
QButtonGroup* group(const QList<QAbstractButton*>& keys, const QString& name, QObject* owner);

} // namespace RadioKeys

} // namespace Zozodadi
