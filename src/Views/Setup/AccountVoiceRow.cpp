/*
 * Draws one voice of the picker's list: its preview key at the left edge, its name above its
 * summary in the room left over, and a check mark on the right while the voice is chosen. The
 * picker drives it through setChecked(), setCurrent() and setPlaying(); the row keeps no playing
 * flag of its own and reads that state back from the key's symbol. A left-button release inside
 * the row calls onChosen. A change of the check mark is told to a screen reader as a change of
 * selection.
 */
#include "Views/Setup/AccountVoiceRow.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal summarySize = 11;
constexpr qreal previewSize = 16;
constexpr qreal markSize = 13;
constexpr qreal rowSpacing = 10;
constexpr qreal rowInsetX = 8, rowInsetY = 5;
constexpr qreal lineGap = 1;

} // namespace

QString AccountVoiceRow::spokenSummary(const AccountVoice& voice)
{
    QStringList pieces = voice.summaryPieces();
    // Pieces ["male", " ", "calm"] give "male · calm": blank or space-only pieces are dropped
    // before joining.
    pieces.removeIf([](const QString& piece) { return piece.trimmed().isEmpty(); });
    return pieces.join(QStringLiteral(" · "));
}

AccountVoiceRow::AccountVoiceRow(const AccountVoice& voice, SymbolIcons& icons, QWidget* parent)
    : QWidget(parent)
    , m_voice(voice)
    , m_icons(icons)
{
    const qreal s = designScale(parent);
    setAccessibleName(voice.name);
    setAccessibleDescription(spokenSummary(voice));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_preview = new PressButton(icons, QStringLiteral("play.circle"), previewSize * s, Theme::ink,
        QStringLiteral("Prévia de ") + voice.name, this);
    // A voice with no preview address gets a key that cannot be pressed.
    m_preview->setEnabled(voice.previewUrl.has_value());
}

bool AccountVoiceRow::isPlaying() const
{
    // The symbol that setPlaying() sets is the only record of the playing state.
    return m_preview->symbol() == QStringLiteral("stop.circle");
}

void AccountVoiceRow::setChecked(bool checked)
{
    // Unchanged state returns early, so a screen reader hears no repeated selection event.
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
    // The chosen voice is the list's selected item; the desktop's bridge
    // passes a change of selection on as a selection event only.
    QAccessibleEvent event(this, checked ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

void AccountVoiceRow::setCurrent(bool current, bool edge)
{
    m_current = current;
    // Its preview key is the one of the list that Tab reaches.
    m_preview->setFocusPolicy(current ? Qt::TabFocus : Qt::NoFocus);
    // The edge shows only on the current row when `edge` is true; repainting happens only when
    // that result changes.
    if (m_edge == (current && edge))
        return;
    m_edge = current && edge;
    update();
}

void AccountVoiceRow::setPlaying(bool playing)
{
    m_preview->setSymbol(playing ? QStringLiteral("stop.circle") : QStringLiteral("play.circle"));
}

QSize AccountVoiceRow::sizeHint() const
{
    const qreal s = designScale(this);
    const qreal lines = QFontMetricsF(font()).height() + lineGap * s + QFontMetricsF(summaryFont()).height();
    // The preview key's room for its focus edge may reach past the insets.
    const qreal height = std::max(std::max(lines, FormatSymbol::side(previewSize * s)) + 2 * rowInsetY * s,
        qreal(m_preview->sizeHint().height()));
    return QSize(int(std::ceil(200 * s)), int(std::ceil(height)));
}

void AccountVoiceRow::resizeEvent(QResizeEvent*)
{
    const qreal s = designScale(this);
    const QSize key = m_preview->sizeHint();
    // The symbol where it stands without the room round it.
    m_preview->setGeometry(
        QRect(QPoint(qRound((rowInsetX - FocusEdge::room) * s), (height() - key.height()) / 2), key));
}

void AccountVoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicks on the preview key reach the key rather than the row, and a release dragged outside
    // the row does not choose it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChosen)
        onChosen();
}

void AccountVoiceRow::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_edge)
        FocusEdge::paint(painter, QRectF(rect()), s);
    // QRect::right() is one short of left plus width, hence the + 1.
    const qreal left = m_preview->geometry().right() + 1 + (rowSpacing - FocusEdge::room) * s;
    qreal right = width() - rowInsetX * s;
    if (m_checked) {
        const qreal side = FormatSymbol::side(markSize * s);
        const QRectF mark(right - side, (height() - side) / 2, side, side);
        m_icons.paint(painter, mark, QStringLiteral("checkmark"), Theme::accent);
        // The check mark takes its room from the right before the text is laid out.
        right = mark.left() - rowSpacing * s;
    }
    // Clamped at zero so a very narrow row elides the text to nothing rather than get a negative
    // width.
    const qreal room = std::max<qreal>(0, right - left);
    const QFontMetricsF name(font()), summary(summaryFont());
    const qreal stack = name.height() + lineGap * s + summary.height();
    // The name and summary are centred as one block in the row's height.
    const qreal top = (height() - stack) / 2;
    painter.setFont(font());
    painter.setPen(Theme::ink);
    painter.drawText(QRectF(left, top, room, name.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        name.elidedText(m_voice.name, Qt::ElideRight, room));
    painter.setFont(summaryFont());
    painter.setPen(Theme::inkDim);
    painter.drawText(QRectF(left, top + name.height() + lineGap * s, room, summary.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        summary.elidedText(m_voice.summary(), Qt::ElideRight, room));
}

QFont AccountVoiceRow::summaryFont() const
{
    return Theme::text(summarySize * designScale(this));
}

} // namespace Zozodadi
