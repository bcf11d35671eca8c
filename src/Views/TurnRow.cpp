/*
 * A transcript row for one production turn. The speaker's name sits in a fixed-width monospaced
 * column on the left, and the spoken text in serif fills the rest. Numbered citation chips flow
 * under the text when the turn cites passages. While the row is current it paints a translucent
 * amber wash behind itself, and setCurrent switches the speaker's colour and repaints. A left
 * press followed by a left release inside the row emits tapped(). The static speaker() and
 * citations() derive the shown name and chips from the turn, so the constructor and callers build
 * them the same way.
 */
#include "Views/TurnRow.h"

#include "Support/Color.h"
#include "Support/SafeSubscript.h"
#include "Support/Theme.h"
#include "Views/FlowLayout.h"
#include "Views/PaneLabels.h"
#include "Views/TextBlock.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal speakerSize = 13;
constexpr qreal speakerWidth = 76;
constexpr qreal speakerTop = 5;
constexpr qreal spokenSize = 20;
constexpr qreal spokenLineSpacing = 6;
constexpr qreal itemSpacing = 16;
constexpr qreal columnSpacing = 4;
constexpr qreal chipSpacing = 6;
constexpr qreal chipsTop = 2;
constexpr qreal paddingY = 16;
constexpr qreal paddingX = 8;
constexpr qreal cornerRadius = 2;
// The line being played is washed in the lit keys' amber, a warm band that
// belongs to the paper rather than a cold selection.
constexpr QColor washColour = Color(0xF2C26B);
constexpr float washOpacity = 0.30f;

TextBlock::Look speakerLook(bool current, qreal scale)
{
    // The name takes the accent colour while its turn is current and dimmed ink otherwise; its
    // size follows the scale.
    return { Theme::monospaced(speakerSize * scale, QFont::Medium), current ? Theme::accent : Theme::inkDim, 0, scale };
}

} // namespace

QString TurnRow::speaker(const ProductionTurn& turn, const ProductionDetail& detail)
{
    // When the turn's voice matches no entry in the detail's voices, the turn's own voice text is
    // shown instead, upper-cased like a name.
    const std::optional<ProductionVoice> voice = element(detail.voices, detail.voiceIndex(turn.voice));
    return (voice ? voice->name : turn.voice).toUpper();
}

QList<Citation> TurnRow::citations(const ProductionTurn& turn)
{
    QList<Citation> result;
    // Only the first chipLimit passages become chips, numbered from 1: passages a, b, c with a
    // limit of 2 give chips 1 for a and 2 for b.
    for (qsizetype i = 0; i < std::min(chipLimit, turn.passageIds.size()); ++i)
        result.append(Citation { .n = i + 1, .passageId = turn.passageIds[i] });
    return result;
}

TurnRow::TurnRow(const ProductionTurn& turn, const QString& speaker, PassageLoader loader, bool current,
    qreal scale, QWidget* parent)
    : QWidget(parent)
    , m_turn(turn)
    , m_current(current)
    , m_scale(scale)
    , m_speaker(textBlock(speaker, speakerLook(current, scale)))
    , m_spoken(textBlock(turn.text, { Theme::serif(spokenSize * scale), Theme::ink, spokenLineSpacing * scale, scale },
          false, TextBlock::Kind::spoken))
{
    const qreal s = scale;
    auto* row = new QHBoxLayout(this);
    // Margins are design units times the scale, rounded: at scale 1.5 they are 12 pixels at the
    // sides and 24 at top and bottom.
    row->setContentsMargins(qRound(paddingX * s), qRound(paddingY * s), qRound(paddingX * s), qRound(paddingY * s));
    row->setSpacing(qRound(itemSpacing * s));

    m_speaker->setFixedWidth(qRound(speakerWidth * s));
    auto* speakerColumn = new QVBoxLayout;
    // The top margin pushes the name down 5 units; the stretch below keeps it at the top when the
    // spoken text is taller.
    speakerColumn->setContentsMargins(0, qRound(speakerTop * s), 0, 0);
    speakerColumn->addWidget(m_speaker);
    speakerColumn->addStretch(1);
    row->addLayout(speakerColumn);

    auto* column = new QVBoxLayout;
    column->setSpacing(qRound(columnSpacing * s));
    column->addWidget(m_spoken);
    const QList<Citation> cited = citations(turn);
    // The chip container is only added when there is a chip, so a turn without citations has no
    // empty gap under its text.
    if (!cited.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, chipSpacing);
        flow->setContentsMargins(0, qRound(chipsTop * s), 0, 0);
        for (const Citation& citation : cited)
            flow->addWidget(new CitationChip(citation, loader, chips));
        column->addWidget(chips);
    }
    column->addStretch(1);
    // Stretch factor 1 gives the text column all the width the fixed speaker column leaves.
    row->addLayout(column, 1);

    setAccessibleName(speaker + QStringLiteral(": ") + turn.text);
    setAccessibleDescription(QStringLiteral("Toca a partir desta fala"));
}

void TurnRow::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    m_speaker->setLook(speakerLook(current, m_scale));
    update();
}

void TurnRow::paintEvent(QPaintEvent*)
{
    // A row that is not current paints nothing, so the parent's background shows through.
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = washColour;
    wash.setAlphaF(washOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    const qreal radius = cornerRadius * m_scale;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void TurnRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The press is accepted so the release comes back to this row, and the flag records that
        // the press began here.
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TurnRow::mouseReleaseEvent(QMouseEvent* event)
{
    // It is a tap only when a left press started here and the left release lands inside the row;
    // the flag is cleared whatever the outcome.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        Q_EMIT tapped();
    else
        QWidget::mouseReleaseEvent(event);
}

} // namespace Zozodadi
