#pragma once

#include "Models/Step.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

namespace Zozodadi {

class MotionPreference;
class TimelineRow;

// The newest steps of a run as compact rows, stacked oldest first without
// gaps, clipped to the stack, each as opaque as the card's fading asks. A
// row is known by its step's place in the run and its id (ids alone can
// repeat). Given a list whose rows differ, the stack moves from where
// everything stands now to the new places, heights and opacities over
// 0.25 s, easing out; rows that left stay until they have faded. A list
// whose rows are the same updates them in place at once.
class CompactMissionRows : public QWidget {
public:
    struct Shown {
        qsizetype position;
        Step step;
    };

    CompactMissionRows(MotionPreference& motion, QWidget* parent);
    ~CompactMissionRows() override;

    void setShown(const QList<Shown>& shown);
    void setScale(qreal scale);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    struct Entry {
        qsizetype position;
        QString id;
        TimelineRow* row;
        // Where the running transition started from.
        qreal fromTop = 0, fromOpacity = 0;
        bool joining = false;

        bool is(const Shown& shown) const { return position == shown.position && id == shown.step.id; }
        void hold();
    };

    Entry make(const Shown& shown);
    qreal progress() const;
    qreal targetHeight(int width) const;
    qreal heightAt(int width) const;
    // Puts every row where the transition has brought it.
    void place();
    // The transition is over: rows that left go.
    void settle();

    MotionPreference& m_motion;
    QList<Entry> m_entries;
    QList<Entry> m_leaving;
    QVariantAnimation m_transition;
    qreal m_fromHeight = 0;
    qreal m_height = 0;
    qreal m_scale = 1;
};

} // namespace Zozodadi
