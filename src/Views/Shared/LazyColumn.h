#pragma once

#include "Views/Shared/ItemArea.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace Zozodadi {

// The content of a vertical scroll area that builds its entries only as they
// come near the visible part, so a list of thousands opens at once: a long
// script, a deck of many slides, the passages of a source. Entries stand one
// under the other at the column's whole width (less its insets), each as
// tall as its height for that width; an entry not built yet counts with an
// estimated height, and when it is built and measured, whatever it pushes
// down that lies above the visible part is compensated, so nothing on screen
// jumps. A built entry is kept until the entries are replaced; when it asks
// for another height (updateGeometry()), the column follows.
//
// Nothing is built or measured for the column while it is hidden (an entry
// asked for by build() then is measured once it shows, at the width it
// shows at), and until the column has been drawn once only the entries in
// the visible part are: those within half a view of it, ready for the
// scrolling to come, are built after that first frame, so a page opening
// shows what it shows without waiting for what lies past its edges.
class LazyColumn : public QWidget, public ItemArea::Column {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(qsizetype index)>;
    using Estimate = std::function<int(qsizetype index)>;

    // Becomes `area`'s widget; the area keeps its own scroll bars.
    explicit LazyColumn(QScrollArea* area);
    ~LazyColumn() override;

    // A column in a new scroll area on the paper, a child of `parent`: no
    // frame, no background, no sideways scrolling, the pane's scroll bar at
    // `scale`.
    static LazyColumn* inScrollArea(QWidget* parent, qreal scale);
    // The same in an area the keys walk entry by entry (ItemArea), each
    // entry's stops as `stops` gives them.
    using Stops = std::function<QList<QWidget*>(QWidget* entry)>;
    static LazyColumn* inItemArea(QWidget* parent, qreal scale, Stops stops);
    QScrollArea* area() const { return m_area; }

    // Where the reader stands: the entry at the top of the visible part and
    // how far into it (a share of its height).
    struct Place {
        qsizetype index = 0;
        qreal into = 0;
        bool atTop = true;
    };
    Place readingPlace() const;

    // Replaces the entries (deleting those built) by `count` entries that
    // `make` builds, as children of the column, and `estimate` sizes until
    // then. The view starts at the top, or at `place` (as near as the new
    // entries allow): a page that rebuilds its entries for a new look or a
    // fresh copy of its content keeps the reader where they were.
    void setEntries(qsizetype count, Factory make, Estimate estimate);
    void setEntries(qsizetype count, Factory make, Estimate estimate, const Place& place);
    qsizetype count() const { return m_count; }
    // Pixels: between entries, and around the column.
    void setSpacing(int spacing);
    void setInsets(const QMargins& insets);

    // The entry when built, else null.
    QWidget* entry(qsizetype index) const;
    // The entry, built now if it was not.
    QWidget* build(qsizetype index);
    qsizetype builtCount() const;
    // Where the entry stands in the column (estimated while unbuilt).
    int top(qsizetype index) const;
    int entryHeight(qsizetype index) const;

    qsizetype itemCount() const override { return m_count; }
    QWidget* madeItem(qsizetype index) const override { return entry(index); }
    QRect itemRect(qsizetype index) const override;
    qsizetype itemReaching(int y) const override;
    void makeItem(qsizetype index) override { build(index); }
    QList<QWidget*> stopsOf(qsizetype index) const override;

    // Scrolls so the entry's centre meets the middle of the visible part (as
    // near as the ends allow), easing in and out over `duration`; the aim
    // follows entries built on the way. A new call replaces one under way.
    // An entry already where it would be brought starts no glide.
    void centre(qsizetype index, std::chrono::milliseconds duration);
    bool isScrolling() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int entryWidth() const;
    int measure(QWidget* widget) const;
    int centreTarget(qsizetype index) const;
    // Builds what lies in the visible part, and near it once the column
    // has been drawn, and places the built entries; nothing while hidden.
    void fill();
    bool shows() const;
    // Heights of the built entries again (their width or content changed).
    void remeasure();
    // Shows the built entries not shown yet (those built while hidden),
    // once placed.
    void showBuilt();
    // The area's scroll bar shown or hidden now for the column's height.
    void settleScrollBar();
    void place();
    void recomputeTops();

    QScrollArea* m_area;
    Stops m_stops;
    qsizetype m_count = 0;
    Factory m_make;
    Estimate m_estimate;
    QList<QWidget*> m_built;
    // Built while the column was hidden, shown once it is placed.
    QSet<QWidget*> m_waiting;
    QList<int> m_heights;
    QList<int> m_tops;
    int m_spacing = 0;
    QMargins m_insets;
    int m_laidOutWidth = -1;
    bool m_filling = false;
    // Drawn once: the entries near the visible part are built too.
    bool m_drawn = false;
    QVariantAnimation* m_scrolling;
    qsizetype m_centred = -1;
    int m_scrollFrom = 0;
};

} // namespace Zozodadi
