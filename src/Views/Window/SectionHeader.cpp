/*
 * Builds a list's heading line: a section label whose font follows the scale and, when given, a
 * fixed square symbol button pinned to the right end. `setScale` sets the label's font and the
 * button's scale, then places both; `resizeEvent` places them again whenever the header's size
 * changes. `place` narrows the label so that it stops short of the button by the spacing and never
 * runs past the header's width.
 */
#include "Views/Window/SectionHeader.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr qreal labelSize = 11;
constexpr qreal labelTracking = 1.1;

// Rounds design units up to whole pixels. The 0.001 keeps a product that floating error puts a
// hair above an integer from gaining a pixel: 33.0000001 gives 33, not 34.
int pixels(qreal units, qreal scale)
{
    return int(std::ceil(units * scale - 0.001));
}

} // namespace

// ---- the control ----------------------------------------------------------

HeaderButton::HeaderButton(SymbolIcons& icons, const QString& symbol, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
    , m_symbol(symbol)
{
    setToolTip(help);
    setAccessibleName(help);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ReporterPressStyle::applyToLabel(this);
}

void HeaderButton::setScale(qreal scale)
{
    // Non-positive scales are ignored, and a scale fuzzily equal to the current one skips a
    // needless relayout and repaint.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize HeaderButton::sizeHint() const
{
    // The button is a square: 22 units at scale 1.5 give 33 × 33 pixels.
    const int edge = pixels(side, m_scale);
    return QSize(edge, edge);
}

void HeaderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The glyph's box scales with the button and is centred in whatever size the layout gave the
    // button.
    const qreal glyph = FormatSymbol::side(glyphSize) * m_scale;
    const QRectF square((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
    m_icons.paint(painter, square, m_symbol, Theme::inkDim);
}

// ---- the header -----------------------------------------------------------

SectionHeader::SectionHeader(const QString& title, HeaderButton* trailing, QWidget* parent)
    : QWidget(parent)
    , m_label(new SectionLabel(title, this))
    , m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_trailing)
        m_trailing->setParent(this);
    // `m_scale` already starts at 1, but the label's font and the children's geometry are only set
    // by `setScale`, so it must run once here.
    setScale(1);
}

void SectionHeader::setScale(qreal scale)
{
    if (scale <= 0)
        return;
    m_scale = scale;
    QFont face = Theme::text(labelSize * scale, QFont::Medium);
    // Letter spacing scales with the face: 1.1 pixels at scale 1, 2.2 at scale 2.
    face.setLetterSpacing(QFont::AbsoluteSpacing, labelTracking * scale);
    m_label->setFont(face);
    if (m_trailing)
        m_trailing->setScale(scale);
    updateGeometry();
    place();
}

QSize SectionHeader::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    if (!m_trailing)
        return label;
    const QSize control = m_trailing->sizeHint();
    return QSize(
        label.width() + pixels(spacing, m_scale) + control.width(), std::max(label.height(), control.height()));
}

QSize SectionHeader::minimumSizeHint() const
{
    // A minimum width of 0 lets the header shrink below its label; `place` then cuts the label's
    // width instead.
    return QSize(0, sizeHint().height());
}

void SectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SectionHeader::place()
{
    const QSize label = m_label->sizeHint();
    int labelWidth = std::min(label.width(), width());
    if (m_trailing) {
        const QSize control = m_trailing->sizeHint();
        m_trailing->setGeometry(
            width() - control.width(), (height() - control.height()) / 2, control.width(), control.height());
        // The label ends at least one spacing before the button. With a width of 100 and a
        // 22-pixel button, the button sits at x 78 and the label gets at most 70. The width is
        // clamped at 0 when the header is narrower than the button.
        labelWidth = std::min(labelWidth, std::max(0, m_trailing->x() - pixels(spacing, m_scale)));
    }
    m_label->setGeometry(0, (height() - label.height()) / 2, labelWidth, label.height());
}

} // namespace Zozodadi
