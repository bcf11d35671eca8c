/*
 * Builds and drives one row of a script: a fixed-width speaker column beside a column holding the
 * spoken text and, when the line cites passages, a wrapping strip of citation chips. Every size is
 * a design unit multiplied by the scale given at construction. A left click released inside the
 * row, a plain Space, Return or Enter, and a screen reader's press action all end in the tapped
 * signal, while a plain Up or Down emits stepRequested. setCurrent recolours the speaker and
 * repaints; paintEvent draws the amber wash for the current line and the focus edge when
 * FocusEdge::shows allows it.
 */
#include "Views/Pages/TurnRow.h"

#include "Look/Color.h"
#include "Look/Theme.h"
#include "Text/SafeSubscript.h"
#include "Views/Shared/FlowLayout.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/FocusEdge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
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
// Applied as the wash colour's alpha in paintEvent, so the amber tints the row instead of covering
// the text.
constexpr float washOpacity = 0.30f;

TextBlock::Look speakerLook(bool current, qreal scale)
{
    // Only the ink depends on whether the line is current: accent when it is, dim ink otherwise.
    // The size scales with the row, so 13 at a scale of 1.5 gives 19.5.
    return { Theme::monospaced(speakerSize * scale, QFont::Medium), current ? Theme::accent : Theme::inkDim, 0, scale };
}

// A line to a screen reader: a button (what it says, then the hint that it
// plays from there) whose press taps it as a click does.
class TurnAccessible : public QAccessibleWidget {
public:
    explicit TurnAccessible(TurnRow* row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // The press action does exactly what a click does; every other action name is left to the
        // plain widget interface.
        if (name == pressAction())
            Q_EMIT static_cast<TurnRow*>(widget())->tapped();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Installed once, from TurnRow's constructor; any object that is not a TurnRow gets null, so Qt
// goes on to its other factories.
QAccessibleInterface* turnAccessibleFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<TurnRow*>(object))
        return new TurnAccessible(row);
    return nullptr;
}

} // namespace

QString TurnRow::speaker(const ProductionTurn& turn, const ProductionDetail& detail)
{
    // When element gives no voice, the turn's own voice text is shown instead; either way the
    // result is upper-cased.
    const std::optional<ProductionVoice> voice = element(detail.voices, detail.voiceIndex(turn.voice));
    return (voice ? voice->name : turn.voice).toUpper();
}

QList<Citation> TurnRow::citations(const ProductionTurn& turn)
{
    QList<Citation> result;
    // Capped at chipLimit and numbered from one: a turn citing six passages gives chips 1 to 4 for
    // its first four ids, and none is made for a turn with no ids.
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
    // Before anything below names the row or hands it the focus: an
    // interface asked for earlier would be the plain one, kept for the
    // row's life.
    static const bool accessible = [] {
        QAccessible::installFactory(turnAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Each design unit below is scaled, then rounded to whole pixels: paddingX 8 at a scale of
    // 1.25 gives 10.
    const qreal s = scale;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(qRound(paddingX * s), qRound(paddingY * s), qRound(paddingX * s), qRound(paddingY * s));
    row->setSpacing(qRound(itemSpacing * s));

    m_speaker->setFixedWidth(qRound(speakerWidth * s));
    auto* speakerColumn = new QVBoxLayout;
    speakerColumn->setContentsMargins(0, qRound(speakerTop * s), 0, 0);
    speakerColumn->addWidget(m_speaker);
    // The stretch keeps the speaker at the top of its column when the spoken text is taller.
    speakerColumn->addStretch(1);
    row->addLayout(speakerColumn);

    auto* column = new QVBoxLayout;
    column->setSpacing(qRound(columnSpacing * s));
    column->addWidget(m_spoken);
    const QList<Citation> cited = citations(turn);
    // The chip strip is only made when there are citations, so an uncited line has no empty strip
    // and no spacing after its text.
    if (!cited.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, chipSpacing);
        flow->setContentsMargins(0, qRound(chipsTop * s), 0, 0);
        for (const Citation& citation : cited)
            flow->addWidget(new CitationChip(citation, loader, chips));
        column->addWidget(chips);
    }
    column->addStretch(1);
    row->addLayout(column, 1);

    // Read as one phrase, the speaker then what is said; the description names what pressing it
    // does.
    setAccessibleName(speaker + QStringLiteral(": ") + turn.text);
    setAccessibleDescription(QStringLiteral("Toca a partir desta fala"));
    // The script decides which one line Tab reaches.
    setFocusPolicy(Qt::NoFocus);
}

void TurnRow::keyPressEvent(QKeyEvent* event)
{
    // Any modifier other than the keypad flag makes the press not plain, so keypad Enter still
    // counts. A non-plain press is switched on Key_unknown and falls through to the base handler.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An auto-repeated key is still consumed but taps nothing, so holding Space taps only
        // once.
        if (!event->isAutoRepeat())
            Q_EMIT tapped();
        return;
    case Qt::Key_Up:
        Q_EMIT stepRequested(-1);
        return;
    case Qt::Key_Down:
        Q_EMIT stepRequested(1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TurnRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repainted because the focus edge drawn in paintEvent depends on whether the row has the
    // focus.
    update();
}

void TurnRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TurnRow::setCurrent(bool current)
{
    // Nothing changes when the state is already the one asked for, so the speaker's look is not
    // reset and the row is not repainted.
    if (m_current == current)
        return;
    m_current = current;
    m_speaker->setLook(speakerLook(current, m_scale));
    update();
}

void TurnRow::paintEvent(QPaintEvent*)
{
    const bool focused = FocusEdge::shows(this);
    // A row that is neither current nor focused paints nothing of its own.
    if (!m_current && !focused)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_current) {
        QColor wash = washColour;
        wash.setAlphaF(washOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        const qreal radius = cornerRadius * m_scale;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // Drawn after the wash so the focus edge sits on top of it.
    if (focused)
        FocusEdge::paint(painter, QRectF(rect()), m_scale, cornerRadius);
}

void TurnRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The press is recorded and accepted so that its release is delivered to this row.
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TurnRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press on this row and a left release still inside it, so dragging out
    // before releasing cancels it. m_pressed is cleared in every case.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        Q_EMIT tapped();
    else
        QWidget::mouseReleaseEvent(event);
}

} // namespace Zozodadi
