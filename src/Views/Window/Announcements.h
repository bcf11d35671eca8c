#pragma once

#include "Models/Contracts/Source.h"
#include "Models/MissionRun.h"
#include "Models/MissionSummary.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

class Announcer;

// What the main window tells a screen reader of by itself, wherever the
// keyboard's focus is: the changes a user waits for or must know of but that
// happen on text away from the focus. An answer arriving in the chat (its
// text), a question that could not be sent or that the service answered as
// failed (the failure under it), each new step of the open notebook's
// mission and its end, a mission that could not start, a source the service
// could not read, playback that failed, every failure text the model or the
// session sets, and the file message of the status line (an export done,
// say). Each is said once, through the window's announcer.
class Announcements : public QObject {
    Q_OBJECT
public:
    // What was heard of a mission: its job, how many steps it had, whether
    // it had ended.
    struct MissionHeard {
        QString job;
        qsizetype steps = 0;
        bool finished = false;

        bool operator==(const MissionHeard&) const = default;
    };

    static const QString missionGoesOn;
    static const QString missionEnded;

    // What is said when the followed run is `run` with its `summary`, after
    // `before` was heard: its newest step when a step was added to a run
    // that goes on, its end (the error that ended it, else its last step)
    // when it has just ended; none otherwise, and none for a run first
    // heard that has no step and has not ended.
    static std::optional<QString> missionNews(
        const std::optional<MissionHeard>& before, const MissionRun& run, const MissionSummary& summary);
    static MissionHeard heard(const MissionRun& run, const MissionSummary& summary);

    // What is said when the notebook's sources are `now` after `before`:
    // each source that was known and not failed and now failed, by its
    // title, "não foi possível ler" and the service's reason ("Cheias: não
    // foi possível ler. O arquivo está vazio."). A source first met failed
    // is no news.
    static QStringList sourceNews(const QList<Source>& before, const QList<Source>& now);

    Announcements(const ViewEnvironment& environment, Announcer* announcer, QObject* parent);

private:
    void followSending();
    void followMission();
    void followSources();
    void followPlayer();
    void say(const std::optional<QString>& text);

    ViewEnvironment m_environment;
    Announcer* m_announcer;
    // The newest answer and question before the question on its way, while
    // one is.
    std::optional<QString> m_answerBefore;
    std::optional<QString> m_questionBefore;
    // The open notebook's sources as last heard.
    QList<Source> m_sources;
    QMetaObject::Connection m_playerError;
    bool m_sending = false;
    std::optional<MissionHeard> m_mission;
};

} // namespace Zozodadi
