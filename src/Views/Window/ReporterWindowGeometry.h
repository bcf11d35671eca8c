#pragma once

#include "Look/ReporterLayout.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <optional>

class QWidget;

namespace Zozodadi {

// Keeps the main window's content at the recorder face's 3:2 so the face
// shows whole, without a strip, and never narrower than the smallest window.
// The smallest window is the face's minimum where the screen holds it; on a
// screen too small for that, the largest 3:2 content the screen's available
// area holds, the face drawn smaller (it scales uniformly).
//
// Qt has no content aspect ratio and no signal for the end of a user's
// drag, so the window is fitted once its size has settled (no resize for
// `settleMs`) and when it becomes the active window; never while it is
// maximized, full screen or minimized. A fit asks the window manager for a
// size; whatever size it answers is taken as it is and not fitted again, so
// a window manager that will not give 3:2 (size increments, a screen too
// small) never starts a loop. A later size of the user's own is fitted as
// usual.
class ReporterWindowGeometry : public QObject {
    Q_OBJECT
public:
    // The content is 3:2 when its width lies within this of 1.5 x height.
    static constexpr qreal tolerance = 1;
    static constexpr int settleMs = 250;
    // The window background behind the face: red 0.15, green 0.15, blue 0.14.
    static QColor background();

    // The size a content of `content` is fitted to: the width kept unless it
    // is too wide for the height, never below the width of `smallest` nor
    // above that of `largest`, and the height of 3:2; none when the content
    // already is 3:2 and within `largest`.
    static std::optional<QSize> fitted(
        QSizeF content, QSizeF smallest = ReporterLayout::minimum, QSizeF largest = unbounded);
    static constexpr QSizeF unbounded { 1e9, 1e9 };
    // The smallest content where the screen leaves `room` to it (its
    // available area less the window's frame and what the window holds
    // besides the face): the face's minimum where room holds it, else the
    // largest 3:2 size within room.
    static QSize smallest(QSize room);
    // The largest 3:2 content within `room`.
    static QSize largest(QSize room);

    // Follows `window` (a top-level widget) from now on and gives it the
    // dark background; owned by the window. The fit is of `content` (the
    // whole window when none), so a menu bar above the face is left out of
    // the ratio.
    static ReporterWindowGeometry* attach(QWidget* window, QWidget* content = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReporterWindowGeometry(QWidget* window, QWidget* content);
    // The window when it is shown in a state of its own size (not
    // maximised, full screen or minimised), else null.
    QWidget* fittable() const;
    void fit();
    // Gives the content the smallest size the window's screen allows.
    void applyScreen();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QTimer m_settle;
    // The size asked for by the last fit, until the window manager answers.
    std::optional<QSize> m_asked;
    // The answer to the last fit, left as it is.
    std::optional<QSize> m_answer;
    QSize m_smallest = ReporterLayout::minimum.toSize();
    QSizeF m_largest = unbounded;
    bool m_screenWatched = false;
};

} // namespace Zozodadi
