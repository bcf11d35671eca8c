#include "Look/Icons/IconPage.h"

#include "Desktop/AppResources.h"
#include "Look/Icons/IconArt.h"
#include "Look/Icons/IconShadow.h"
#include "Look/Icons/IconText.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace Zozodadi::IconArt {

namespace {

const QString productName = QStringLiteral("Zozodadi");

// Which voice colours each waveform bar, bar after bar.
constexpr std::array<int, 22> waveformPattern { 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 2, 2, 1, 1, 0, 0, 0, 3, 3, 1, 1, 0 };

// The icon's geometry is written with y growing upward from the bottom edge
// of the square; this turns it into the painter's y-down coordinates.
class UpFrame {
public:
    explicit UpFrame(const QRectF& box)
        : m_box(box)
    {
    }

    QPointF point(qreal x, qreal y) const { return { m_box.left() + x, m_box.bottom() - y }; }
    QRectF rect(qreal left, qreal bottom, qreal width, qreal height) const
    {
        return { m_box.left() + left, m_box.bottom() - bottom - height, width, height };
    }

private:
    QRectF m_box;
};

void waveform(QPainter& painter, const QRectF& area, int bars, qreal alpha)
{
    const qreal gap = area.width() / bars * 0.38;
    const qreal width = (area.width() - gap * (bars - 1)) / bars;
    for (int i = 0; i < bars; ++i) {
        const qreal height
            = area.height() * (0.3 + 0.5 * std::abs(std::sin(i / 2.3)) + 0.2 * std::abs(std::sin(1.7 * i)));
        QColor colour = voices[std::size_t(waveformPattern[std::size_t(i) % waveformPattern.size()])];
        colour.setAlphaF(float(alpha));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(area.left() + i * (width + gap), area.center().y() - height / 2, width, height),
            width / 2, width / 2);
        painter.fillPath(bar, colour);
    }
}

// The page of the document icon, measured up from the square's bottom edge.
struct Page {
    qreal left, bottom, width, height;

    explicit Page(const QRectF& box)
        : left(0.16 * box.width())
        , bottom(0.06 * box.height())
        , width(0.68 * box.width())
        , height(0.86 * box.height())
    {
    }
    qreal right() const { return left + width; }
    qreal top() const { return bottom + height; }
    qreal fold() const { return 0.24 * width; }
};

// The page with its top-right corner cut off at 45 degrees and folded over,
// lying on a soft shadow.
void drawPage(QPainter& painter, const QRectF& box, const UpFrame& up, const Page& page)
{
    const qreal side = box.width();
    const qreal fold = page.fold();
    QPainterPath outline;
    outline.moveTo(up.point(page.left, page.bottom));
    outline.lineTo(up.point(page.right(), page.bottom));
    outline.lineTo(up.point(page.right(), page.top() - fold));
    outline.lineTo(up.point(page.right() - fold, page.top()));
    outline.lineTo(up.point(page.left, page.top()));
    outline.closeSubpath();

    // The shadow falls downward.
    drawShadow(painter, box, outline, QPointF(0, 0.008 * side), 0.02 * side, 0.3);
    QLinearGradient paper(up.point(0, page.top()), up.point(0, page.bottom));
    paper.setColorAt(0, QColor::fromRgbF(0.11f, 0.115f, 0.13f));
    paper.setColorAt(1, QColor::fromRgbF(0.07f, 0.075f, 0.085f));
    painter.fillPath(outline, paper);

    QPen edge(QColor::fromRgbF(1, 1, 1, 0.1f), std::max<qreal>(1, 0.006 * side));
    edge.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(outline, edge);

    QPainterPath corner;
    corner.moveTo(up.point(page.right() - fold, page.top()));
    corner.lineTo(up.point(page.right() - fold, page.top() - fold));
    corner.lineTo(up.point(page.right(), page.top() - fold));
    corner.closeSubpath();
    painter.fillPath(corner, QColor::fromRgbF(0.2f, 0.21f, 0.24f));
}

// The format's symbol on an accent disc in the lower half of the page; a
// symbol the bundle lacks leaves the disc empty.
void badge(QPainter& painter, const UpFrame& up, const Page& page, const QString& symbol)
{
    const qreal diameter = 0.42 * page.width;
    const QRectF disc
        = up.rect(page.left + (page.width - diameter) / 2, page.bottom + 0.1 * page.height, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(disc);
    const QFileInfo file(AppResources::resource(symbol, QStringLiteral("svg"), QStringLiteral("Icons")));
    if (!file.isFile())
        return;
    // The symbol icons leave a margin around their glyph inside their
    // square; this square makes the glyph about half the disc.
    const qreal square = 0.62 * diameter;
    SymbolIcons(file.path())
        .paint(painter, QRectF(disc.center() - QPointF(square / 2, square / 2), QSizeF(square, square)), symbol,
            background);
}

// The product name, small, spaced and faint, centred low on the page.
void caption(QPainter& painter, const UpFrame& up, const Page& page)
{
    const TextShape name = shapeText(
        Theme::text(12, QFont::DemiBold), QStringLiteral("ZOZODADI"), 0.085 * page.width, 0.01 * page.width);
    const QPointF bottomLeft = up.point(page.left + (page.width - name.width) / 2, page.bottom + 0.18 * page.height);
    fillText(painter, name, bottomLeft - QPointF(0, name.descent), QColor::fromRgbF(1, 1, 1, 0.55f));
}

} // namespace

void drawDocument(QPainter& painter, const QRectF& box, const QString& formatSymbol)
{
    const qreal side = box.width(); // what the badge and the caption depend on
    const UpFrame up(box);
    const Page page(box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawPage(painter, box, up, page);
    waveform(painter,
        up.rect(page.left + 0.14 * page.width, page.bottom + 0.5 * page.height, 0.72 * page.width, 0.12 * page.height),
        14, 0.75);
    word(painter, productName.right(2).toLower(),
        up.rect(page.left, page.bottom + 0.6 * page.height, page.width, 0.26 * page.height), 0.34 * page.width, accent);
    if (!formatSymbol.isEmpty() && side >= 32)
        badge(painter, up, page, formatSymbol);
    else if (side >= 64)
        caption(painter, up, page);
    painter.restore();
}

} // namespace Zozodadi::IconArt
