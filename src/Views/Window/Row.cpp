/*
 * Draws one row of a list as a button: an elided title, an optional detail wrapped over as many
 * lines as it needs, an optional leading symbol and room kept on the right for trailing content.
 * lines() does the whole layout at a given width, and both heightForWidth() and paintEvent() use
 * it, so the height a layout asks for is the height the text is painted into. Content, focus
 * display and scale each change only when the new value differs, and then relayout and repaint the
 * row. RowAccessible, installed once as a factory, exposes each row to screen readers, taking
 * selection from the content and focus, position and menu actions from the LazyRows it stands in.
 */
#include "Views/Window/Row.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/WrappedText.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/ListRules.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

namespace Zozodadi {

namespace {

// A row is one accessible button named by its title, described by its
// detail, and selected while it stands for the focus.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(Row* row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->content().selected;
        // The list holds the keyboard's focus for its rows.
        state.focusable = true;
        const auto [list, index] = place();
        // Inside a list the list decides which row is focused; a row on its own reports its own
        // shown focus.
        state.focused = index >= 0 ? list->isFocusedRow(row()) : row()->isFocusShown();
        return state;
    }

    // In a list whose rows have a menu, the menu and its item are actions
    // of the row too, so a screen reader's user reaches them as the mouse
    // and the keys do.
    QStringList actionNames() const override
    {
        const auto [list, index] = place();
        // Outside a list, or when the list's menu item is empty, pressing is the only action
        // offered.
        if (index < 0 || list->menuItem().isEmpty())
            return { pressAction() };
        return { pressAction(), showMenuAction(), list->menuItem() };
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            row()->click();
            return;
        }
        const auto [list, index] = place();
        // The menu actions are list actions, so outside a list any name other than press does
        // nothing.
        if (index < 0 || list->menuItem().isEmpty())
            return;
        if (name == showMenuAction())
            list->openMenu(index);
        else if (name == list->menuItem())
            list->requestItem(index);
    }

    // In a list, the detail is followed by where the row stands in it.
    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        const auto [list, index] = place();
        if (kind != QAccessible::Description || index < 0)
            return text;
        // Only the description gets the position, and only in a list; an empty detail gives the
        // position alone.
        const QString position = ListRules::spokenPosition(index, list->count());
        return text.isEmpty() ? position : text + QStringLiteral(", ") + position;
    }

private:
    Row* row() const { return static_cast<Row*>(widget()); }

    // The list the row stands in and its index there; -1 outside one.
    std::pair<LazyRows*, qsizetype> place() const
    {
        // Any parent that is not a LazyRows gives a null list and index -1.
        auto* list = qobject_cast<LazyRows*>(row()->parentWidget());
        return { list, list ? list->indexOf(row()) : -1 };
    }
};

// Asked by class name, most derived first: the rows of every list meet it.
QAccessibleInterface* rowAccessibleFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<Row*>(object))
        return new RowAccessible(row);
    // Other objects are left to the other factories and the default interfaces.
    return nullptr;
}

} // namespace

const QString Row::untitled = QStringLiteral("Sem título");

// One layout pass at one width, in pixels: fonts, the elided title, the wrapped detail lines, the
// text column and the heights painting needs.
struct Row::Lines {
    QFont titleFont, detailFont;
    QString title;
    QStringList detail;
    qreal textLeft = 0, textWidth = 0;
    qreal titleHeight = 0, detailLineHeight = 0;
    qreal textHeight = 0;
    std::optional<QSizeF> leading;
    qreal height = 0;
};

Row::Row(SymbolIcons& icons, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A row never takes the keyboard focus itself.
    setFocusPolicy(Qt::NoFocus);
    // A function-local static runs this once, when the first row is made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(rowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void Row::setContent(Content content)
{
    // Equal content sends no accessibility event and causes no relayout.
    if (content == m_content)
        return;
    // Read before the move, while m_content still holds the old value.
    const bool selectionChanged = content.selected != m_content.selected;
    m_content = std::move(content);
    OutsideText::setButtonText(this, m_content.title);
    // A blank or whitespace-only title is spoken as untitled, while the button's text stays as
    // given.
    setAccessibleName(m_content.title.trimmed().isEmpty() ? untitled : m_content.title);
    setAccessibleDescription(m_content.detail.value_or(QString()));
    // Screen readers are told of a selection change only when the selected flag actually flips.
    if (selectionChanged) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    updateGeometry();
    update();
}

void Row::setFocusShown(bool shown)
{
    if (shown == m_focusShown)
        return;
    m_focusShown = shown;
    QAccessible::State changed;
    changed.focused = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void Row::setScale(qreal scale)
{
    // A non-positive scale, or one fuzzily equal to the current one, is ignored.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateGeometry();
    layoutChanged();
    update();
}

std::optional<QSizeF> Row::leadingSize() const
{
    if (!m_content.symbol)
        return std::nullopt;
    // Design units; callers multiply by the scale.
    return QSizeF(symbolColumn, FormatSymbol::side(symbolSize));
}

void Row::paintLeading(QPainter& painter, const QRectF& box) const
{
    if (!m_content.symbol)
        return;
    // The glyph is centred in the box, in the accent colour while the row is selected.
    const qreal glyph = FormatSymbol::side(symbolSize) * m_scale;
    const QRectF square(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph);
    m_icons.paint(painter, square, *m_content.symbol, m_content.selected ? Theme::accent : Theme::inkDim);
}

QColor Row::detailColour() const
{
    QColor colour = Theme::inkDim;
    colour.setAlphaF(float(detailOpacity));
    return colour;
}

Row::Lines Row::lines(int width) const
{
    const qreal s = m_scale;
    Lines made;
    made.titleFont = Theme::text(titleSize * s);
    made.detailFont = Theme::text(detailSize * s);
    made.leading = leadingSize();
    // For example, with padX 10, a leading width of 24, spacing 8 and scale 2, the text starts at
    // (10 + 24 + 8) × 2 = 84 px.
    made.textLeft = padX() * s + (made.leading ? (made.leading->width() + spacing) * s : 0);
    const qreal trailing = trailingWidth();
    const qreal right = width - padX() * s - (trailing > 0 ? (trailing + spacing) * s : 0);
    // Clamped so a row narrower than its padding gives a zero, not negative, text width.
    made.textWidth = std::max<qreal>(0, right - made.textLeft);

    const QFontMetricsF title(made.titleFont);
    made.title = title.elidedText(m_content.title, Qt::ElideRight, made.textWidth);
    made.titleHeight = title.height();
    made.textHeight = made.titleHeight;
    if (m_content.detail) {
        const QFontMetricsF detail(made.detailFont);
        // The wrap width never drops below 1; an empty result becomes one empty line, so a present
        // but empty detail still takes a line's height.
        made.detail = WrappedText::lines(*m_content.detail, made.detailFont, std::max<qreal>(1, made.textWidth));
        if (made.detail.isEmpty())
            made.detail = QStringList { QString() };
        made.detailLineHeight = detail.lineSpacing();
        // Title, gap, then n−1 line spacings plus the last line's own height; three detail lines
        // add the gap, two spacings and one height.
        made.textHeight += lineSpacing * s + (made.detail.size() - 1) * made.detailLineHeight + detail.height();
    }
    // The taller of the text block and the scaled symbol, plus vertical padding on both sides.
    const qreal content = std::max(made.textHeight, made.leading ? made.leading->height() * s : 0);
    made.height = content + 2 * padY() * s;
    return made;
}

int Row::heightForWidth(int width) const
{
    // The small subtraction keeps float error from adding a pixel: 40.0004 gives 40, while 40.2
    // gives 41.
    return int(std::ceil(lines(width).height - 0.001));
}

QSize Row::sizeHint() const
{
    const qreal s = m_scale;
    const QFontMetricsF title(Theme::text(titleSize * s));
    // The natural width is the wider of the unelided title and the detail laid on a single line.
    qreal natural = title.horizontalAdvance(m_content.title);
    if (m_content.detail)
        natural = std::max(natural, QFontMetricsF(Theme::text(detailSize * s)).horizontalAdvance(*m_content.detail));
    const std::optional<QSizeF> leading = leadingSize();
    const qreal trailing = trailingWidth();
    natural += 2 * padX() * s + (leading ? (leading->width() + spacing) * s : 0)
        + (trailing > 0 ? (trailing + spacing) * s : 0);
    const int width = int(std::ceil(natural));
    return QSize(width, heightForWidth(width));
}

QSize Row::minimumSizeHint() const
{
    // Zero minimum width lets the row shrink, the title eliding and the detail wrapping; the
    // height given is the one at the natural width.
    return QSize(0, heightForWidth(sizeHint().width()));
}

QRect Row::trailingRect(QSize size) const
{
    // Right-aligned inside the scaled right padding and centred vertically.
    const int right = width() - qRound(padX() * m_scale);
    return QRect(QPoint(right - size.width(), (height() - size.height()) / 2), size);
}

void Row::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    layoutChanged();
}

void Row::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal s = m_scale;

    if (m_content.selected) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), cornerRadius * s, cornerRadius * s);
        // The selected ground is a translucent white rounded rectangle over the whole row.
        painter.fillPath(ground, QColor::fromRgbF(1, 1, 1, float(selectedGround)));
    }
    if (m_focusShown) {
        const qreal edge = focusEdgeWidth * s;
        // Inset by half the pen width so the stroke stays inside the widget; the radius shrinks by
        // the same amount to stay concentric with the ground.
        const QRectF inside = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
        painter.setPen(QPen(focusEdge, edge));
        painter.setBrush(Qt::NoBrush);
        const qreal radius = std::max<qreal>(0, cornerRadius * s - edge / 2);
        painter.drawRoundedRect(inside, radius, radius);
    }

    // The same layout as heightForWidth(), so the painted text fits the measured height.
    const Lines made = lines(width());
    if (made.leading) {
        const QSizeF box = *made.leading * s;
        paintLeading(painter, QRectF(QPointF(padX() * s, (height() - box.height()) / 2), box));
    }

    // The text block is centred vertically, with each baseline one ascent below its line's top.
    qreal top = (height() - made.textHeight) / 2;
    painter.setFont(made.titleFont);
    painter.setPen(m_content.selected ? Theme::ink : Theme::inkDim);
    const qreal ascent = QFontMetricsF(made.titleFont).ascent();
    painter.drawText(QPointF(made.textLeft, top + ascent), made.title);
    if (!m_content.detail)
        return;
    // The detail starts below the title and the gap, as the height in lines() counts them.
    top += made.titleHeight + lineSpacing * s;
    painter.setFont(made.detailFont);
    painter.setPen(detailColour());
    const qreal detailAscent = QFontMetricsF(made.detailFont).ascent();
    for (const QString& line : made.detail) {
        painter.drawText(QPointF(made.textLeft, top + detailAscent), line);
        top += made.detailLineHeight;
    }
}

} // namespace Zozodadi
