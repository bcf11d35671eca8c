#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace Zozodadi {

// The application's windows by id ("main", "missao", ...). Each id has a
// factory, registered once by whoever declares the window; opening the id
// makes its window the first time, then shows it, raises it and gives it
// the focus, so a second open brings the one window forward. A window it
// makes is told to assistive technology as a window (exposeAsWindow), a
// plain widget too. A window made
// while another is shown opens over the one in front, the first in the
// middle of the screen, sized and placed within the screen's available
// area, and kept within it as it grows (WindowFit::keep); opened while the
// keyboard is in use in the window in front, it shows its focus at once
// (FocusEdge::openFrom). A widget shown in one of its windows after the
// window's frame was asked for and before it is painted (a page built as
// the window first shows) is painted by that frame, not again by the next.
// Made once by the application and handed to the views that open windows.
class AppWindows : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    explicit AppWindows(QObject* parent = nullptr);
    ~AppWindows() override;

    // Declares the window `id`; a later registration of the same id
    // replaces the factory but not a window already made.
    void registerWindow(const QString& id, Factory factory);

    // Shows the window `id`, made by its factory if it does not exist (or
    // was deleted); none for an id nobody registered.
    QWidget* open(const QString& id);
    // The window `id` if it was made and still exists.
    QWidget* window(const QString& id) const { return m_windows.value(id); }

    // Deletes every window made, the first opened last: what the others
    // open from goes after them.
    void deleteAll();

    // Tells assistive technology that `window`, a plain widget shown as a
    // window of its own, is a window: Qt would tell it a filler, and a
    // screen reader says nothing when one opens. Called in the window's
    // constructor, for one made outside the registry as well.
    static void exposeAsWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window a new one opens from: the active one, else any shown.
    const QWidget* anchorFor(const QWidget* window) const;

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    // The ids in the order their windows were made.
    QStringList m_madeOrder;
};

} // namespace Zozodadi
