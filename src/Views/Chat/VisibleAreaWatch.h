#pragma once

#include "Views/Shared/OncePerTurn.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Zozodadi {

// Tells when a widget comes into the part of its window that is on screen
// and when it leaves it. Being visible is not enough: a widget scrolled out
// of a scroll area's viewport, or clipped away by any other ancestor, is
// off screen, and so is every widget of a hidden or minimised window.
//
// It follows the moves, resizes, shows and hides of the widget and of every
// ancestor (scrolling moves an ancestor), and decides once the events of a
// turn of the event loop are handled, so a layout pass reports at most one
// change. The watches under an ancestor share one look at its events: a long
// answer's hundreds of chips would otherwise each be handed every event of
// the list and the window.
class VisibleAreaWatch : public QObject {
    Q_OBJECT
public:
    // Watches `widget`, which owns the watch.
    explicit VisibleAreaWatch(QWidget* widget);
    ~VisibleAreaWatch() override;

    bool isOnScreen() const { return m_onScreen; }

    // Whether some of `widget` can be seen in its window right now.
    static bool onScreen(const QWidget* widget);

Q_SIGNALS:
    void onScreenChanged(bool onScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class AncestorEvents;
    // Whether an event of the widget or an ancestor can move what is seen,
    // and what the watch does on hearing one.
    static bool matters(QEvent::Type type);
    void hear(QEvent::Type type);
    void followAncestors();
    void leaveAncestors();
    void schedule();
    void check();

    QWidget* m_widget;
    QList<QPointer<QWidget>> m_ancestors;
    bool m_onScreen = false;
    OncePerTurn m_check { this, [this] { check(); } };
};

} // namespace Zozodadi
