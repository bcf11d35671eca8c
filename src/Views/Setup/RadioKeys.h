#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QObject;
class QWidget;

namespace Zozodadi {

// Keys of which one is lit, as the format grid and the podcast variants are:
// an exclusive group of their own, standing in a holder that assistive
// technology knows as a group by the group's name ("Formato"), and each
// key saying the group's name and its place in it ("Formato, 2 de 8"), as
// a native radio group is heard. (This Qt has no member-of relation to
// give: the keys are the group's children.)
namespace RadioKeys {

// A widget to lay the keys of the group `name` out in: to assistive
// technology, a group by that name.
QWidget* holder(const QString& name, QWidget* parent);

// Groups `keys` (checkable and exclusive already), in their order, under
// `name`; the group belongs to `owner`. A group of their own: Qt would
// otherwise take every exclusive key under one parent for one group.
QButtonGroup* group(const QList<QAbstractButton*>& keys, const QString& name, QObject* owner);

} // namespace RadioKeys

} // namespace Zozodadi
