#pragma once

#include "Models/Step.h"

#include <QWidget>

namespace Zozodadi {

class MotionPreference;

// One step of a timeline: its state dot, its title (and, in the full row,
// who decided it), and its time of day at the trailing edge. The full row
// serves the mission window and the service test, the compact one (smaller,
// titles cut after two lines, no "decidido por") the mission card.
//
// The row is one painted widget; only the dot is a child of its own, so
// that the accessibility tree names the step's state and the pulse behind a
// running step's dot repaints nothing else. A row is updated in place with
// setStep(), so a list can follow a running job without rebuilding rows.
class TimelineRow : public QWidget {
    Q_OBJECT
public:
    // How far the swollen pulse reaches past the dot's 18-unit column on
    // either side. The row keeps that much room left of the column so the
    // pulse is never cut: its content starts one unit in.
    static constexpr qreal haloOverhang = 1;

    TimelineRow(const Step& step, bool compact, MotionPreference& motion, QWidget* parent = nullptr);
    ~TimelineRow() override;

    const Step& step() const { return m_step; }
    // Shows `step` in this row; nothing happens when it is the step shown.
    void setStep(const Step& step);
    bool isCompact() const { return m_compact; }

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The texts that stand for a state: the dot's accessibility label.
    static QString stateLabel(Step::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layout(qreal width) const;
    QString timeText() const;
    void stepChanged();

    Step m_step;
    bool m_compact;
    qreal m_scale = 1;
    class Dot;
    Dot* m_dot;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace Zozodadi
