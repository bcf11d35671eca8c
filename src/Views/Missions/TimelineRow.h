#pragma once

#include "Models/Step.h"

#include <QWidget>
#include <array>
#include <memory>
#include <utility>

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

    // How opaque the whole row is drawn, dot and pulse included (1: fully).
    // The row paints itself that way, so the pulse still repaints only the
    // dot's corner.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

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

    // The height a row showing `step` takes at `width` pixels, without a
    // row: a long list can size the rows it has not made yet.
    static int heightFor(const Step& step, bool compact, int width, qreal scale = 1);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layout(qreal width) const;
    static Layout layoutOf(const Step& step, const QString& time, bool compact, qreal scale, qreal width);
    static QString timeText(const Step& step, bool compact);
    qreal fixedPartsWidth() const;
    void stepChanged();

    Step m_step;
    QString m_time; // the step's time of day, as shown
    bool m_compact;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    class Dot;
    Dot* m_dot;
    void forgetSizes();
    // Heights at the last two widths asked, and the natural size.
    mutable std::array<std::pair<int, int>, 2> m_heights { { { -1, 0 }, { -1, 0 } } };
    mutable QSize m_sizeHint;
    // The texts laid out at the row's width, kept from its measuring or its
    // last paint: a list that scrolls repaints its rows at every frame, and
    // measuring the texts again each time costs more than drawing them.
    mutable std::unique_ptr<Layout> m_painted;
    mutable qreal m_fixedWidth = 0; // all but the title, with the natural size
};

} // namespace Zozodadi
