#pragma once

#include "Models/ConnectionState.h"
#include "Models/ProbeRun.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace Zozodadi {

class AppModel;
class MotionPreference;
class Timeline;

// The inspector's service test: a sentence on what a test can do now, the
// key "Testar serviço" ("Testando…" while a test runs), and, once a test has
// been started in this process, its steps as full timeline rows and the text
// of its failure. The run is the model's (AppModel::probe): it outlives the
// inspector and the choice of notebook, and the section shows the latest.
class ServiceProbe : public QWidget {
    Q_OBJECT
public:
    static const QString runTitle;
    static const QString runningTitle;
    // The rows the timeline shows at most: a real test takes a handful of
    // steps, and every row is a widget laid out at each change. Past it, the
    // first row says how many steps went before the newest.
    static constexpr qsizetype shownSteps = 100;

    ServiceProbe(AppModel& model, MotionPreference& motion, QWidget* parent = nullptr);

    // The sentence above the key, by the connection and whether a notebook
    // is selected.
    static QString explanation(const ConnectionState& connection, bool notebookSelected);
    // Connected, a notebook selected, and no test running.
    static bool canRun(const ConnectionState& connection, bool notebookSelected, const std::optional<ProbeRun>& probe);

    QPushButton* button() const { return m_button; }
    Timeline* timeline() const { return m_timeline; }

private:
    void refresh();
    void showRun();

    AppModel& m_model;
    QLabel* m_explanation;
    QPushButton* m_button;
    Timeline* m_timeline;
    QLabel* m_error;
};

} // namespace Zozodadi
