#pragma once

#include "Models/MissionRun.h"
#include "Models/MissionSummary.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QObject>
#include <QString>
#include <optional>

namespace Zozodadi {

class Announcer;

// What the main window tells a screen reader of by itself, wherever the
// keyboard's focus is: the changes a user waits for or must know of but that
// happen on text away from the focus. An answer arriving in the chat (its
// text), a question that could not be sent, each new step of the open
// notebook's mission and its end, a mission that could not start, and every
// failure text the model or the session sets, and the file message of the
// status line. Each is said once, through the window's announcer.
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

    Announcements(const ViewEnvironment& environment, Announcer* announcer, QObject* parent);

private:
    void followSending();
    void followMission();
    void say(const std::optional<QString>& text);

    ViewEnvironment m_environment;
    Announcer* m_announcer;
    // The newest answer before the question on its way, while one is.
    std::optional<QString> m_answerBefore;
    bool m_sending = false;
    std::optional<MissionHeard> m_mission;
};

} // namespace Zozodadi
