#pragma once

#include "Models/MissionRun.h"

#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace Zozodadi {

class AppWindows;
class CompactMissionRows;
class EqualDigitsLine;
class MissionSummary;
class PressButton;
class SectionLabel;
class Spinner;
struct ViewEnvironment;

// The card that follows the open notebook's production run live: whether it
// still runs ("Missão em andamento" with a turning mini spinner) or is over
// ("Última missão"), the action "Ver tudo" that opens the mission window, the
// counts line, the newest four steps as compact rows fading from the oldest
// (0.45) to the newest (1), and the error that ended the run's stream.
//
// The owner hands it every new state of the run with setRun(). When the
// steps shown change, the rows glide to their places over 0.25 s, easing
// out: a row that joins moves in from the stack's bottom edge and fades in, a
// row that leaves fades out where it stands, the others take their new
// opacities; rows never show outside the stack. This is no motion that the
// reduced-motion choice stops. A step that only changes where it stands is
// redrawn at once. Without a run the card hides itself (but for a card that
// is a window of its own, which nothing shows by itself).
//
// An owner that follows a session hands it the session's summary of the run
// as well, which the card reads as it stands; given the run alone, the card
// folds the events the run keeps (its newest) itself.
class CompactMissionPanel : public QWidget {
    Q_OBJECT
public:
    // The number of steps the card shows.
    static constexpr int visible = 4;

    explicit CompactMissionPanel(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~CompactMissionPanel() override;

    // The card keeps nothing of the run: a copy kept would share the run's
    // events, and the session's next append would have to copy them all.
    void setRun(const std::optional<MissionRun>& run);
    // `summary` is `run`'s steps folded (the session's missionSummary()).
    void setRun(const std::optional<MissionRun>& run, const MissionSummary& summary);
    bool hasRun() const { return m_hasRun; }

    // How opaque the row at `position` (0 for the oldest) of `shown` rows is:
    // 1 for the newest, else 0.45 + 0.15 × position.
    static qreal opacityOf(int position, int shown);

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();

    AppWindows& m_windows;
    bool m_hasRun = false;
    qreal m_scale = 1;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_header;
    SectionLabel* m_heading;
    Spinner* m_spinner;
    PressButton* m_viewAll;
    EqualDigitsLine* m_counts;
    CompactMissionRows* m_rows;
    QLabel* m_error;
};

} // namespace Zozodadi
