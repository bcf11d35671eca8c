#pragma once

#include "Views/Shared/OncePerTurn.h"

#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QWidget>

namespace Zozodadi {

class AppModel;
class MissionLogList;
struct ViewEnvironment;

// The mission window: the whole log of the open notebook's current or last
// production run. A header says whether the run still goes on, names the
// notebook, counts the steps and tells the step under way; under a rule,
// every step as a full timeline row, and the error that ended the run's
// stream. Without an open notebook, or before its first production, an
// empty state stands in the middle.
//
// It follows the model's session and that session's run by itself, holding
// no pointer to a session: a new notebook's session replaces the one shown.
// Changes that arrive together are shown once, in the next turn of the event
// loop. Rows are updated where they stand, never rebuilt.
//
// The list follows the newest step by these rules: when the run first shows
// (the window opens on it, or it replaces the empty state) the list is put
// at its end at once; when the number of steps changes and the run still
// goes on, it glides to its end over 0.2 s, easing out; nothing else moves
// it, so an update in place, an error, or the step that finishes the run
// leave it where the user has it. The user may scroll at any time; that
// stops a glide under way.
//
// The window is always light, whatever the desktop's colours. Escape and
// Ctrl+W close it; the log is its one stop of the keyboard.
class MissionLogWindow : public QWidget {
    Q_OBJECT
public:
    // The id the window is opened by.
    static const QString windowID;
    // What a screen reader calls the log.
    static const QString logName;
    static constexpr QSize defaultSize { 720, 640 };
    static constexpr QSize smallestSize { 560, 420 };

    explicit MissionLogWindow(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~MissionLogWindow() override;

    // Declares the window with the environment's registry: it is made from
    // `environment` the first time it is opened, and kept.
    static void declare(const ViewEnvironment& environment);

    MissionLogList* log() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Header;

    void scheduleRefresh();
    void refresh();

    AppModel& m_model;
    QWidget* m_emptyPage;
    QWidget* m_runPage;
    Header* m_header;
    MissionLogList* m_list;
    OncePerTurn m_refresh { this, [this] { refresh(); } };
    bool m_showingRun = false;
    qsizetype m_stepCount = 0;
};

} // namespace Zozodadi
