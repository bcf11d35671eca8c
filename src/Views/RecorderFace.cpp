/*
 * Paints the recorder's face and the small controls set on it. RecorderFace scales the chassis art
 * to the face's device size and keeps it until that size changes, then copies only the repainted
 * parts of it and fills the strip beyond the face with the window's colour. FaceWordmark centres
 * the product name as one line in two colours, its last two letters in the second. SettingsGear
 * centres a gear symbol in its button. PageKey is a checkable key whose checked state is set only
 * by setShown(); while shown, its letters take a colour and a blurred glow, drawn once for each
 * label and pixel size and then kept in a shared cache.
 */
#include "Views/RecorderFace.h"

#include "Support/ReporterAssets.h"
#include "Support/ReporterLayout.h"
#include "Support/SymbolIcons.h"
#include "Support/Theme.h"
#include "Views/FormatSymbol.h"
#include "Views/PaintEffects.h"
#include "Views/ReporterPressStyle.h"
#include "Views/Wordmark.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

// ---- the body ---------------------------------------------------------------

RecorderFace::RecorderFace(ReporterAssets& assets, QWidget* parent)
    : ReporterCanvas(parent)
    , m_assets(assets)
{
    // No background is cleared before painting, so every pixel of a repainted region must be
    // painted here: the strip first, then the chassis over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RecorderFace::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QSizeF face = ReporterLayout::size * scale();
    // The face in device pixels: a face of 600×450 at a ratio of 2 needs a 1200×900 picture.
    const QSize device = (face * ratio).toSize();
    // The chassis is scaled again only when the device size changes, for instance on a resize or
    // on a screen of another ratio; every other frame reuses the kept pixmap.
    if (m_chassis.size() != device) {
        m_chassis = QPixmap::fromImage(m_assets.sized(ReporterAssets::Art::chassis, device));
        // With its ratio set, the pixmap is laid out in logical pixels, while the source
        // rectangles below still count its own pixels.
        m_chassis.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    // Only the strip beside or under the face shows the window's colour.
    const QRegion beside
        = event->region() - QRect(0, 0, int(std::floor(face.width())), int(std::floor(face.height())));
    for (const QRect& rect : beside)
        painter.fillRect(rect, strip);
    // The chassis is repainted under every frame of the reels and the
    // needle: in bands, as the deck draws (PaintEffects::paintInBands), and
    // each from the part of the picture it covers, so that the copy is no
    // larger than what is repainted.
    for (const QRect& rect : event->region()) {
        // The same rectangle in the pixmap's pixels: at a ratio of 2, a repainted rect at (10, 20)
        // of 30×40 is copied from (20, 40), 60×80.
        const QRectF from(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio);
        PaintEffects::paintInBands(painter, rect, [&] { painter.drawPixmap(QRectF(rect), m_chassis, from); });
    }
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
    // The name is read out as a whole, although it is painted in two parts.
    setAccessibleName(QString::fromLatin1(Wordmark::productName));
    // Clicks pass through to the face beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString FaceWordmark::leadingText()
{
    const QString name = QString::fromLatin1(Wordmark::productName);
    // Every letter but the last two, which trailingText() returns, so the two parts together make
    // up the whole name.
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
    // From here on the painter works in design units, so the box is the widget's size divided by
    // the scale.
    painter.scale(s, s);
    const QFont font = wordmarkFont();
    const QFontMetricsF metrics(font);
    const qreal first = metrics.horizontalAdvance(leadingText());
    const qreal second = metrics.horizontalAdvance(trailingText());
    const QSizeF box = QSizeF(size()) / s;
    // Centres the two parts as one word: with a box 200 wide and advances of 120 and 30, the word
    // starts at 25.
    const qreal left = (box.width() - first - second) / 2;
    const qreal baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(leading);
    painter.drawText(QPointF(left, baseline), leadingText());
    painter.setPen(trailing);
    // The trailing part starts where the leading part's advance ends, so the two colours read as
    // one word.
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
    // A click does not take keyboard focus away from where it was.
    setFocusPolicy(Qt::NoFocus);
    ReporterPressStyle::apply(this);
}

void SettingsGear::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is not scaled here, so the symbol's design side is turned into widget pixels by
    // hand.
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

PageKey::PageKey(ReporterTab page, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    // The page's raw value is the key's label, its spoken name and part of its glow's cache key.
    setText(ReporterTabs::rawValue(page));
    setAccessibleName(text());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    ReporterPressStyle::apply(this);
}

void PageKey::setShown(bool shown)
{
    // A click toggles a checkable button by itself; the page decides.
    setChecked(shown);
    // setChecked runs before this return, so a click's own toggle is undone even when the page's
    // state has not changed.
    if (m_shown == shown)
        return;
    m_shown = shown;
    update();
}

void PageKey::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(s, s);
    const QRectF box(QPointF(0, 0), QSizeF(size()) / s);
    const QFont font = keyFont();
    if (m_shown) {
        // The glow: the letters' shadow, blurred, drawn under them.
        const QSizeF device = PaintEffects::deviceScale(painter);
        // The glow's margin in device pixels, twice its blur radius rounded up: a radius of 3 at a
        // device scale of 2 gives 12.
        const int margin = int(std::ceil(glowRadius * 2 * device.height()));
        const QSize pixels = QSizeF(box.width() * device.width(), box.height() * device.height()).toSize();
        const QString key
            = QStringLiteral("zozodadi-page-glow:%1:%2x%3").arg(text()).arg(pixels.width()).arg(pixels.height());
        const QPixmap glow = PaintEffects::cached(key, [&] {
            QImage letters(pixels, QImage::Format_ARGB32_Premultiplied);
            letters.fill(Qt::transparent);
            QPainter onLetters(&letters);
            onLetters.setRenderHint(QPainter::TextAntialiasing);
            onLetters.scale(device.width(), device.height());
            onLetters.setFont(font);
            onLetters.setPen(Qt::black);
            onLetters.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
            onLetters.end();
            QColor colour = glowColour;
            colour.setAlphaF(float(glowOpacity));
            return PaintEffects::shadowOf(letters, colour, glowRadius * device.height(), margin);
        });
        // Puts the glow picture back into design units, moved up and left by its margin, so that
        // the blurred letters sit under the drawn ones.
        const QRectF target(-margin / device.width(), -margin / device.height(), glow.width() / device.width(),
            glow.height() / device.height());
        PaintEffects::drawDevicePicture(painter, target, glow);
    }
    painter.setFont(font);
    // Dim while its page is not shown.
    painter.setPen(m_shown ? shownColour : Theme::inkDim);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace Zozodadi
