#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <utility>

namespace Zozodadi {

class AppModel;
class NotebookSession;

// Keeps a view's reactions to the model's current notebook session: when the
// model replaces the session, every connection to the old one is dropped and
// the reactions are connected to the new one. No pointer to a session is kept,
// so a view never holds on to one it no longer shows.
class SessionFollow final : public QObject {
    Q_OBJECT
public:
    using Change = void (NotebookSession::*)();

    // Follows `model`'s session; owned by `parent`.
    SessionFollow(AppModel& model, QObject* parent);

    // Runs `react` on each of `changes` of the current session and of every
    // session after it.
    void on(const QList<Change>& changes, std::function<void()> react);

Q_SIGNALS:
    // The model replaced (or dropped) its session; the reactions are already
    // on the new one.
    void replaced();

private:
    void follow();
    void link(const QList<Change>& changes, const std::function<void()>& react);

    AppModel& m_model;
    QList<std::pair<QList<Change>, std::function<void()>>> m_reactions;
    // Parent of the connections to the current session: replaced with it.
    QObject* m_links;
};

} // namespace Zozodadi
