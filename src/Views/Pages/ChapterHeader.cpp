/*
 * Paints one chapter's heading: its number followed by a dot, its title in the serif face, wrapped
 * to the room left, and its length flush right in equal-width digits. The layout is worked out
 * again for every measuring and every paint; nothing is cached, so a change of width or scale
 * needs no reset. The size policy asks height for width, so a layout sizes the header from the
 * number of title lines at the width it gives.
 */
#include "Views/Pages/ChapterHeader.h"

#include "Look/Theme.h"
#include "Text/Clock.h"
#include "Views/Shared/EqualDigits.h"
#include "Views/Shared/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal faceSize = 21;
// Design units, multiplied by the scale given at construction.
constexpr qreal lengthSize = 11.5;
constexpr qreal itemSpacing = 10;
// The least room kept between the title and the length.
constexpr qreal leastGap = 8;

} // namespace

struct ChapterHeader::Layout {
    QFont face, lengthFace;
    qreal numberWidth = 0, titleLeft = 0, lengthLeft = 0;
    QStringList title;
    qreal height = 0;
};

QString ChapterHeader::numberText(int number)
{
    // Padded to two digits: 3 gives "03 ·", while 123 keeps all three digits.
    return QString::asprintf("%02d ·", number);
}

QString ChapterHeader::lengthText(const ProductionChapter& chapter)
{
    // The length is end minus start, formatted by Clock.
    return Clock::format(chapter.end - chapter.start);
}

ChapterHeader::ChapterHeader(int number, const ProductionChapter& chapter, qreal scale, QWidget* parent)
    : QWidget(parent)
    , m_number(numberText(number))
    , m_title(chapter.title)
    , m_length(lengthText(chapter))
    , m_scale(scale)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A screen reader hears the number, title and length as one name.
    setAccessibleName(m_number + u' ' + m_title + QStringLiteral(", ") + m_length);
}

ChapterHeader::Layout ChapterHeader::layout(qreal width) const
{
    const qreal s = m_scale;
    Layout l;
    l.face = Theme::serif(faceSize * s);
    l.lengthFace = Theme::text(lengthSize * s);
    const QFontMetricsF metrics(l.face);
    l.numberWidth = metrics.horizontalAdvance(m_number);
    l.titleLeft = l.numberWidth + itemSpacing * s;
    const qreal lengthWidth = EqualDigits::width(l.lengthFace, m_length);
    l.lengthLeft = width - lengthWidth;
    // Kept at least 1 so wrapping always has room; e.g. width 400 at scale 1, a number 30 wide and
    // a length 40 wide give 360 - 8 - 10 - 40 = 302.
    const qreal titleWidth = std::max(1.0, l.lengthLeft - leastGap * s - itemSpacing * s - l.titleLeft);
    l.title = WrappedText::lines(m_title, l.face, titleWidth);
    // At least one line tall even for an empty title, since the number and length still take a
    // line.
    l.height = std::max<qsizetype>(1, l.title.size()) * metrics.height();
    return l;
}

QSize ChapterHeader::sizeHint() const
{
    // The natural width is a fixed 400 pixels, whatever the texts or the scale.
    return QSize(400, heightForWidth(400));
}

int ChapterHeader::heightForWidth(int width) const
{
    return int(std::ceil(layout(width).height));
}

void ChapterHeader::paintEvent(QPaintEvent*)
{
    const Layout l = layout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(l.face);
    // The number, the first title line and the length all sit on the serif face's first baseline,
    // though the length uses a smaller face.
    const qreal baseline = metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(l.face);
    painter.drawText(QPointF(0, baseline), m_number);
    qreal line = baseline;
    for (const QString& text : l.title) {
        painter.drawText(QPointF(l.titleLeft, line), text);
        line += metrics.height();
    }
    // The number and title follow the palette's window text; the length is always dimmed.
    painter.setPen(Theme::inkDim);
    EqualDigits::draw(painter, l.lengthFace, QPointF(l.lengthLeft, baseline), m_length);
}

} // namespace Zozodadi
