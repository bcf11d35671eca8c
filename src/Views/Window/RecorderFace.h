#pragma once

#include "Look/Color.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>

class QPainter;

namespace Zozodadi {

class ReporterAssets;
class SymbolIcons;

// The recorder's body: the chassis bitmap stretched over the design space
// from the top-left corner, and the strip the window leaves beside or under
// it when it is not 3:2, in the colour of the window behind the face. The
// elements of the face are its children, placed with reporterFrame(). Until
// the assets have the chassis at the face's size (made in the background on
// a first start, and as the window takes a size it has not had) the face
// is the chassis it last showed, stretched, or before any a plain chassis:
// its large areas in their colours.
class RecorderFace : public ReporterCanvas {
    Q_OBJECT
public:
    static constexpr QColor strip = Color(0x272826);
    // The brushed panel's colour in the plain face drawn while the
    // chassis's picture is made.
    static constexpr QColor plainBody = Color(0xBDBEBB);

    explicit RecorderFace(ReporterAssets& assets, QWidget* parent = nullptr);

    // The chassis at the face's device size, once it is drawn from it.
    QImage backdrop() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void paintPlainChassis(QPainter& painter, qreal scale);
    // Art made in the background is drawn as it comes, but not while the
    // face is taking new sizes: made for a size the window has already
    // left, it would only cost a whole frame between the resize's own.
    void artMade();
    // The chassis's size in device pixels now.
    QSize chassisPixels() const;

    ReporterAssets& m_assets;
    // The chassis at the face's device size, made again when it changes
    // (the last one shown meanwhile). An image, not a pixmap: it is drawn as
    // the cache maps it, with no copy into a pixmap first.
    QImage m_chassis;
    // Runs from each new size until the size has rested; art that came
    // meanwhile is drawn then.
    QTimer m_resizing;
    bool m_artOwed = false;
};

// The product name printed on the face, in two colours of one upright face;
// centred in its box.
class FaceWordmark : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal textSize = 23;
    static constexpr QColor leading = Color(0xDEDEDA);
    static constexpr QColor trailing = Color(0x8AB4D4);

    explicit FaceWordmark(QWidget* parent = nullptr);
    // The two runs: the name less its last two letters, and those two.
    static QString leadingText();
    static QString trailingText();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The settings gear at the face's top-right corner: the symbol alone, with
// the recorder's press feedback. Says "Ajustes"; reached with Tab.
class SettingsGear : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal symbolSize = 17;
    static constexpr QColor colour = Color(0xCAC9C3);
    static const QString label;

    explicit SettingsGear(SymbolIcons& icons, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons& m_icons;
};

// The text of one page key; the cap itself is part of the chassis. The key
// of the page shown is latched: its cap warmer and sitting lower, its text
// in a warm brown; the others read dimmed. The whole box takes clicks. To a
// screen reader it is a page tab, selected while its page is shown; its
// action is the click. Reached with Tab, and pressed with Space or Return.
class PageKey : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal textSize = 14;
    static constexpr qreal tracking = 2;
    static constexpr QColor shownColour = Color(0x69471C);
    // The chassis's cap under the key, design units: its corner radius and
    // the front edge below its top face.
    static constexpr qreal capRadius = 6;
    static constexpr qreal frontEdge = 9;
    // How far a latched key sits down, and the shade its slot's rim casts
    // on its top.
    static constexpr qreal latchDepth = 1;
    static constexpr qreal latchShade = 6;

    PageKey(ReporterTab page, QWidget* parent = nullptr);
    ReporterTab page() const { return m_page; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReporterTab m_page;
    bool m_shown = false;
};

} // namespace Zozodadi
