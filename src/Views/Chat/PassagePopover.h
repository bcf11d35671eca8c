#pragma once

#include "Models/Contracts/Source.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace Zozodadi {

// The popover of a cited passage: a window 380 units wide that opens below
// its anchor (above it when the screen has no room below), with its arrow
// on the anchor's edge. While it has no passage it holds only the loading
// indicator, or, once the passage could not be had, the words that say so
// in the failure colour; given one, it turns into the passage in place: the source's
// badge, title and location, the note of a passage the service composed
// itself, and the text, which scrolls once it is taller than 260 units.
//
// It closes like any popup (a click elsewhere, Escape); a click on its
// anchor leaves it open. It follows its anchor when the anchor moves or
// changes size, and deletes itself when closed. The passage text takes the
// keyboard's focus as soon as it shows, named for a screen reader by the
// source and the place and described by the passage; Tab and Shift+Tab
// close the popover and go on from its anchor.
class PassagePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal designWidth = 380;
    static constexpr qreal designTextLimit = 260;

    explicit PassagePopover(QWidget* anchor);

    const std::optional<PassageView>& passage() const { return m_passage; }
    void setPassage(std::optional<PassageView> passage);
    // The passage could not be had; shown while there is none.
    bool isFailed() const { return m_failed; }
    void setFailed(bool failed);

    // Places the popover at its anchor and shows it.
    void open();

    // Whether the arrow points up at an anchor above the popover.
    bool opensBelow() const { return m_below; }
    // Whether its corners are drawn over a translucent window; when not,
    // its mask cuts them.
    bool isTranslucent() const { return m_translucent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qreal scale() const;
    void rebuild();
    void fit();
    void place();
    // The rounded body with its arrow, in widget pixels.
    QPainterPath outline() const;
    void cutCorners();

    QPointer<QWidget> m_anchor;
    std::optional<PassageView> m_passage;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_failed = false;
    bool m_below = true;
    qreal m_arrowX = 0;
    bool m_translucent = false;
};

} // namespace Zozodadi
