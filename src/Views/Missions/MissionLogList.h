#pragma once

#include "Models/Step.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/KeyedList.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QVariantAnimation>
#include <map>
#include <optional>

class QLabel;

namespace Zozodadi {

class MotionPreference;

// A job's whole log: every step as a full timeline row, oldest first, and
// the error that ended the job's stream 8 units under the last row, in a
// vertical scroll area with 24 units at the sides and 12 above and below.
//
// Rows are made only for the steps in sight and half a screen around them
// (only those in sight while the list glides), and go when they leave it, so a long job keeps a cheap list: opening it
// and taking one more step cost about the same with 20 steps or 2 000.
// Until a step's row is made its height is taken to be that of a row with a
// one-line title; when a row made above the first one in sight turns out
// taller, that first row keeps its place on screen. Rows belong to
// positions: given the steps again, a row whose step changed is updated
// where it stands.
//
// The list moves by itself only when asked: jumpToEnd() puts the last row
// against the bottom edge at once, glideToEnd() brings it there over 0.2 s,
// easing out, and anything the user does to the scroll bar, the wheel or the
// keys stops a glide.
//
// From the keyboard the steps are walked as the notebook's lists are
// (KeyedList, without the keys that act): the arrows move a current step up
// and down, Home and End to the first and the last, bringing it into view,
// made if need be; the first arrow starts from a step in view. The current
// step shows the focus edge while the log has the focus from the keyboard.
// To assistive technology the log is a list that holds every step, each row
// made standing at its step's place, read by its title and then its state
// and time; the current step is the list's focused child, and each move
// tells a screen reader of it.
class MissionLogList : public KeyedListWidget<QAbstractScrollArea> {
    Q_OBJECT
public:
    explicit MissionLogList(MotionPreference& motion, QWidget* parent = nullptr);
    ~MissionLogList() override;

    void setContent(const QList<Step>& steps, const std::optional<QString>& error);
    qsizetype count() const override { return m_steps.size(); }
    // The row of the step at `position`, while it is made.
    TimelineRow* row(qsizetype position) const override;
    // The positions of the rows made now, in order.
    QList<qsizetype> madeItems() const override;

    void jumpToEnd();
    void glideToEnd();
    bool isGliding() const { return m_glide.state() == QAbstractAnimation::Running; }

protected:
    // For the viewport.
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

    // Scrolls just enough to show the row of `position` whole.
    void revealItem(qsizetype position) override;
    qsizetype firstInView() const override;
    void showEdge(qsizetype, bool) override;

private:
    // Measures the rows in sight, makes and places them, and sets the scroll
    // range; with `toEnd`, the list rests at its end.
    void layOut(bool toEnd = false);
    // Stops a glide where it stands, the list then at rest there.
    void stopGlide();
    int heightAt(qsizetype position) const;
    TimelineRow* make(qsizetype position);
    // Where the row of `position` starts in the whole list.
    int topOf(qsizetype position) const;

    MotionPreference& m_motion;
    QList<Step> m_steps;
    // Heights of the rows at the width m_width, -1 while not measured.
    QList<int> m_heights;
    int m_width = -1;
    // The height of a row with a one-line title, without and with the line
    // that names who decided.
    int m_plain = 0, m_decided = 0;
    std::map<qsizetype, TimelineRow*> m_rows;
    QLabel* m_error;
    QVariantAnimation m_glide;
    int m_glideFrom = 0;
    bool m_layingOut = false;
};

} // namespace Zozodadi
