#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Whether the keys typed next reach the widget's window: the window system
// has made that very window the focus window, and Qt's active window is it.
// QTest::qWaitForWindowActive is not enough for that: it takes a sheet for
// active while its parent window is, and it answers before running what is
// already queued, so an activation of another window asked for earlier can
// still arrive after it and take the keys. Here the answer holds only once
// the queued events have run and left the window holding the keyboard.
inline bool holdsTheKeyboard(QWidget* widget, int timeoutMs = 10000)
{
    QWidget* window = widget->window();
    const auto holds = [window] {
        return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle()
            && QApplication::activeWindow() == window;
    };
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (holds()) {
            QCoreApplication::processEvents();
            if (holds())
                return true;
        }
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return false;
}
