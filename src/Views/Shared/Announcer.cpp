#include "Views/Shared/Announcer.h"

#include "Views/Shared/OutsideText.h"

#include <QAccessibleWidget>
#include <QHideEvent>

namespace Zozodadi {

namespace {

QAccessibleInterface* announcerAccessibleFactory(const QString&, QObject* object)
{
    if (auto* announcer = qobject_cast<Announcer*>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(announcerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Shown, it must have a place: the smallest, in the corner.
    setGeometry(0, 0, 1, 1);
    hide();
}

QString Announcer::spoken(const QString& text)
{
    return OutsideText::spokenLine(OutsideText::oneLine(text).trimmed(), spokenLimit);
}

void Announcer::announce(const QString& text)
{
    const QString said = spoken(text);
    if (said.isEmpty())
        return;
    // Hidden first: the same text said twice is shown twice.
    hide();
    setAccessibleName(said);
    raise();
    show();
}

void Announcer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Out of sight with what holds it: it stays hidden when that shows
    // again. A window the desktop only hid (minimised) shows it as it was,
    // telling nobody.
    if (!event->spontaneous() && !isHidden())
        hide();
}

} // namespace Zozodadi
