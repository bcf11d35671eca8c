#include "Views/Window/RecorderFace.h"

#include "Look/ReporterAssets.h"
#include "Look/ReporterLayout.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/Wordmark.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCapStyle.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace Zozodadi {

// ---- the body ---------------------------------------------------------------

namespace {

// Every widget on screen is drawn again. A window's own update() would not
// do: Qt leaves out of it the children that paint themselves opaque, and
// everything drawn on them, so the face and all that stands on it would
// keep what they drew before.
void redrawEverything()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        window->update();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible())
                widget->update();
        }
    }
}

} // namespace

RecorderFace::RecorderFace(ReporterAssets& assets, QWidget* parent)
    : ReporterCanvas(parent)
    , m_assets(assets)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The art made in the background is drawn as it comes, wherever it is
    // drawn: the face, its controls, and the windows that show a knob or a
    // key of their own. Art comes on a start that did not find it in the
    // cache, a few pictures in its first second, and for a size the window
    // takes for the first time.
    connect(m_assets.arrival(), &ArtArrival::made, this, &RecorderFace::artMade);
    m_resizing.setSingleShot(true);
    // Half the rest a page waits for before it builds itself at a new
    // scale: the art is drawn on a turn of its own, not inside that build.
    m_resizing.setInterval(DesignScaleWatch::restAfter / 2);
    connect(&m_resizing, &QTimer::timeout, this, [this] {
        if (std::exchange(m_artOwed, false))
            redrawEverything();
    });
}

void RecorderFace::artMade()
{
    if (m_resizing.isActive())
        m_artOwed = true;
    else
        redrawEverything();
}

void RecorderFace::resizeEvent(QResizeEvent* event)
{
    ReporterCanvas::resizeEvent(event);
    // The first size, as the window shows, is no resize: the art a start
    // brings is drawn as it comes.
    if (isVisible() && event->oldSize().isValid() && !event->oldSize().isEmpty())
        m_resizing.start();
}

QSize RecorderFace::chassisPixels() const
{
    return (ReporterLayout::size * scale() * devicePixelRatioF()).toSize();
}

QImage RecorderFace::backdrop() const
{
    return m_chassis.size() == chassisPixels() ? m_chassis : QImage();
}

void RecorderFace::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QSizeF face = ReporterLayout::size * scale();
    const QSize device = chassisPixels();
    // Kept at one pixel per unit: it is drawn in device pixels (below).
    if (m_chassis.size() != device) {
        if (std::optional<QImage> made = m_assets.ready(ReporterAssets::Art::chassis, device))
            m_chassis = *made;
    }
    QPainter painter(this);
    // Only the strip beside or under the face shows the window's colour.
    const QRect faceArea(0, 0, int(std::floor(face.width())), int(std::floor(face.height())));
    const QRegion beside = event->region() - faceArea;
    for (const QRect& rect : beside)
        painter.fillRect(rect, strip);
    // Until the chassis at this size is made the face is the one shown
    // before, stretched, or its plain body, and the rest of the window
    // stands on it. A resize paints the whole window at once, inside the
    // event that brought the size, and the stand-in is drawn within it;
    // the new memory of a larger window is mapped at once, not a page at a
    // time as the drawing reaches it.
    if (m_chassis.size() != device) {
        painter.setClipRegion(event->region() & faceArea);
        PaintEffects::mapTargetAtOnce(painter);
        if (m_chassis.isNull())
            paintPlainChassis(painter, scale());
        else
            painter.drawImage(QRectF(QPointF(0, 0), face), m_chassis);
        return;
    }
    // Where a part of the face covers it in full in this very pass (the
    // turning reels, drawn straight over the chassis), the chassis would
    // be drawn only to be hidden.
    QRegion copied = event->region();
    for (QObject* child : children()) {
        const auto* part = qobject_cast<const ReporterCanvas*>(child);
        if (part && part->isVisible())
            copied -= part->paintedInFull().translated(part->pos());
    }
    // The chassis is repainted under every frame of the reels, the needle
    // and the counter, each rectangle from the part of the picture it
    // covers. The picture is made at the device size, so the copy is drawn
    // in device pixels: through the screen's scale it would be resampled
    // pixel by pixel even though nothing changes size, instead of copied
    // row by row (see copyOpaque()).
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    PaintEffects::mapTargetAtOnce(painter);
    for (const QRect& rect : copied) {
        const QRect from = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
        PaintEffects::copyOpaque(painter, from.topLeft(), m_chassis, from);
    }
}

void RecorderFace::paintPlainChassis(QPainter& painter, qreal scale)
{
    // The chassis's large areas in their colours, design units: the case,
    // the brushed panel, the two deck panels, the cream parts the face
    // writes on (the notebook's label, the page keys, the paper, the meter,
    // the plate) and the player bar's well.
    static constexpr struct {
        QRectF rect;
        QColor colour;
    } areas[] = {
        { { 0, 0, 1536, 1024 }, Color(0x1A1917) },
        { { 17, 40, 1503, 857 }, plainBody },
        { { 65, 109, 796, 422 }, Color(0x2D2A26) },
        { { 65, 546, 796, 325 }, Color(0x262320) },
        { { 103, 46, 660, 55 }, Color(0xF2EDE2) },
        { { 960, 78, 546, 48 }, Color(0xF2EEE3) },
        { { 958, 135, 530, 752 }, Color(0xF5F1E7) },
        { { 91, 577, 263, 252 }, Color(0xF8F1DA) },
        { { 386, 757, 163, 89 }, Color(0xF3EEE5) },
        { { 40, 918, 1457, 63 }, Color(0x26231F) },
    };
    painter.save();
    painter.scale(scale, scale);
    for (const auto& area : areas)
        painter.fillRect(area.rect, area.colour);
    painter.restore();
}

// ---- the wordmark -----------------------------------------------------------

namespace {

QFont wordmarkFont()
{
    return Theme::text(FaceWordmark::textSize, QFont::Medium);
}

} // namespace

FaceWordmark::FaceWordmark(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QString::fromLatin1(Wordmark::productName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString FaceWordmark::leadingText()
{
    const QString name = QString::fromLatin1(Wordmark::productName);
    return name.left(name.size() - 2);
}

QString FaceWordmark::trailingText()
{
    return QString::fromLatin1(Wordmark::productName).right(2);
}

void FaceWordmark::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(s, s);
    const QFont font = wordmarkFont();
    const QFontMetricsF metrics(font);
    const qreal first = metrics.horizontalAdvance(leadingText());
    const qreal second = metrics.horizontalAdvance(trailingText());
    const QSizeF box = QSizeF(size()) / s;
    const qreal left = (box.width() - first - second) / 2;
    const qreal baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(leading);
    painter.drawText(QPointF(left, baseline), leadingText());
    painter.setPen(trailing);
    painter.drawText(QPointF(left + first, baseline), trailingText());
}

// ---- the gear ---------------------------------------------------------------

const QString SettingsGear::label = QStringLiteral("Ajustes");

SettingsGear::SettingsGear(SymbolIcons& icons, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ReporterPressStyle::apply(this);
}

void SettingsGear::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = FormatSymbol::side(symbolSize) * designScale(this);
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect()).center());
    m_icons.paint(painter, square, QStringLiteral("gearshape"), colour);
}

// ---- the page keys ----------------------------------------------------------

namespace {

QFont keyFont()
{
    QFont font = Theme::text(PageKey::textSize, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, PageKey::tracking);
    return font;
}

} // namespace

namespace {

// A page key to a screen reader: a page tab, selected while its page is
// shown. Its one action is the click, so a screen reader changes the page
// exactly as the mouse does and never marks a key by itself.
class PageKeyAccessible : public QAccessibleWidget {
public:
    explicit PageKeyAccessible(PageKey* key)
        : QAccessibleWidget(key, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = key()->isShown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            if (key()->isEnabled())
                key()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    PageKey* key() const { return static_cast<PageKey*>(widget()); }
};

QAccessibleInterface* pageKeyAccessibleFactory(const QString&, QObject* object)
{
    if (auto* key = qobject_cast<PageKey*>(object))
        return new PageKeyAccessible(key);
    return nullptr;
}

} // namespace

PageKey::PageKey(ReporterTab page, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    static const bool accessible = [] {
        QAccessible::installFactory(pageKeyAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setText(ReporterTabs::rawValue(page));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ReporterPressStyle::apply(this);
}

void PageKey::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Latched, the key glows warm: lit, for the focus edge drawn over it.
    ReporterCapStyle::setLit(this, shown);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    // The desktop's bridge of this Qt passes no change of "selected" on from
    // a state change, only from a selection event on the element itself,
    // which it sends as the element's new state; a key that holds the focus
    // is told again, so its reader says what it now is.
    QAccessibleEvent selection(this, shown ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&selection);
    if (shown && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    update();
}

void PageKey::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(s, s);
    const QRectF box(QPointF(0, 0), QSizeF(size()) / s);
    if (m_shown) {
        // Latched: the cap under the letters (the chassis's) sits down in
        // its slot, its enamel warmed, its top in the shade of the slot's
        // rim and less of its front edge showing.
        QPainterPath cap;
        cap.addRoundedRect(box, capRadius, capRadius);
        const qreal face = box.height() - frontEdge;
        QLinearGradient warm(0, 0, 0, box.height());
        warm.setColorAt(0, QColor(0xF0, 0xB8, 0x58, 120));
        warm.setColorAt(face / box.height(), QColor(0xF4, 0xC8, 0x72, 92));
        warm.setColorAt(std::min(1.0, (face + 0.01) / box.height()), QColor(0xB0, 0x74, 0x2A, 120));
        warm.setColorAt(1, QColor(0x8A, 0x58, 0x20, 140));
        painter.fillPath(cap, warm);
        QLinearGradient rim(0, 0, 0, latchShade);
        rim.setColorAt(0, QColor(0x3A, 0x24, 0x08, 80));
        rim.setColorAt(1, QColor(0x3A, 0x24, 0x08, 0));
        painter.fillPath(cap, rim);
    }
    // The letters stand on the cap's top face, above its front edge; a
    // latched key's sit as much lower as the key does.
    QRectF letters(0, 0, box.width(), box.height() - frontEdge);
    if (m_shown)
        letters.translate(0, latchDepth);
    painter.setFont(keyFont());
    painter.setPen(m_shown ? shownColour : Theme::inkDim);
    painter.drawText(letters, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace Zozodadi
