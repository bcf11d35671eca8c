#include "Views/Chat/PassagePopover.h"

#include "Look/Theme.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/LoadingIndicator.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/PassageLabel.h"
#include "Views/Shared/SourceIcon.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PopupCorners.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal inset = 16;
constexpr qreal spacing = 10;
constexpr qreal cornerRadius = 10;
constexpr qreal arrowWidth = 18;
constexpr qreal arrowHeight = 9;
constexpr qreal headerSpacing = 8;
constexpr qreal lineGap = 1;
constexpr qreal extraLineSpacing = 3;

// The passage text: selectable, plain, with extra room between lines, as
// tall as the text up to the limit, past which it scrolls. It takes the
// keyboard's focus when the popover shows it: a screen reader names it by
// the source and the place, and reads the passage as its description.
QTextEdit* passageText(const QString& text, const QString& name, qreal contentWidth, qreal scale, QWidget* parent)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(QStringLiteral("passageText"));
    edit->setAccessibleName(name);
    edit->setAccessibleDescription(text);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The caret of a read-only text is nowhere to be seen; the keys still
    // move and stretch the selection from where it stands.
    edit->setCursorWidth(0);
    applyScrollBarLook(edit->verticalScrollBar(), scale);
    edit->viewport()->setAutoFillBackground(false);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::ink);
    edit->setPalette(colours);
    const QFont font = Theme::text(13 * scale);
    edit->setFont(font);
    QTextDocument* document = edit->document();
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    edit->setPlainText(text);
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(extraLineSpacing * scale, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(lines);
    // The edit lays its document out at its viewport's width, which it has
    // not been given yet: measure a copy at the width it will have.
    const std::unique_ptr<QTextDocument> measure(document->clone());
    measure->setTextWidth(contentWidth);
    const qreal height = std::min(measure->size().height(), PassagePopover::designTextLimit * scale);
    edit->setFixedHeight(int(std::ceil(height)));
    return edit;
}

// The loaded passage; it draws the source's badge in the slot its header
// keeps for it, so the badge forms no accessible element.
class PassageContent : public QWidget {
public:
    PassageContent(const PassageView& passage, qreal scale, QWidget* parent)
        : QWidget(parent)
        , m_kind(passage.sourceKind)
        , m_scale(scale)
    {
        const qreal contentWidth = (PassagePopover::designWidth - 2 * inset) * scale;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(qRound(spacing * scale));

        auto* header = new QHBoxLayout;
        header->setSpacing(qRound(headerSpacing * scale));
        const int badge = qRound(SourceIcon::side * scale);
        // A box layout puts no spacing beside a spacer: the slot keeps the
        // gap to the names itself.
        m_badgeSlot = new QSpacerItem(badge + header->spacing(), badge, QSizePolicy::Fixed, QSizePolicy::Fixed);
        header->addSpacerItem(m_badgeSlot);
        auto* names = new QVBoxLayout;
        names->setSpacing(qRound(lineGap * scale));
        const QFont titleFont = Theme::text(13 * scale, QFont::DemiBold);
        const qreal titleWidth = contentWidth - badge - header->spacing();
        const QString title = QFontMetricsF(titleFont).elidedText(
            OutsideText::oneLine(passage.sourceTitle), Qt::ElideRight, titleWidth);
        names->addWidget(plainLabel(title, Theme::ink, titleFont, false, this));
        const QString location = PassageLabel::location(passage.locator);
        auto* where = plainLabel(location, Theme::inkDim, Theme::text(11.5 * scale), false, this);
        where->setWordWrap(true);
        names->addWidget(where);
        header->addLayout(names, 1);
        column->addLayout(header);

        if (passage.derived) {
            column->addWidget(plainLabel(QStringLiteral("Síntese de conversa, sem fonte original"), Theme::returned,
                Theme::text(11 * scale, QFont::Medium), false, this));
        }
        const QString name = OutsideText::oneLine(passage.sourceTitle) + QStringLiteral(" · ") + location;
        column->addWidget(passageText(passage.text, name, contentWidth, scale, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect slot = m_badgeSlot->geometry();
        const qreal side = SourceIcon::side * m_scale;
        QPainter painter(this);
        SourceIcon::paint(painter, QPointF(slot.left(), slot.center().y() + 0.5 - side / 2), m_kind, m_scale);
    }

private:
    QSpacerItem* m_badgeSlot;
    SourceKind m_kind;
    qreal m_scale;
};

} // namespace

PassagePopover::PassagePopover(QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_anchor(anchor)
    , m_layout(new QVBoxLayout(this))
{
    m_translucent = PopupCorners::prepare(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout->setSpacing(0);
    // The anchor may grow as its own words load: the arrow follows it.
    anchor->installEventFilter(this);
    rebuild();
}

bool PassagePopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

qreal PassagePopover::scale() const
{
    return designScale(m_anchor ? m_anchor.data() : parentWidget());
}

void PassagePopover::setPassage(std::optional<PassageView> passage)
{
    if (passage == m_passage)
        return;
    m_passage = std::move(passage);
    rebuild();
    if (isVisible())
        place();
}

void PassagePopover::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    if (m_passage)
        return;
    rebuild();
    if (isVisible())
        place();
}

void PassagePopover::open()
{
    place();
    show();
}

void PassagePopover::rebuild()
{
    delete m_content;
    const qreal factor = scale();
    if (m_passage) {
        m_content = new PassageContent(*m_passage, factor, this);
        m_layout->addWidget(m_content);
    } else if (m_failed) {
        auto* failure = plainLabel(CitationChip::failureText, Theme::failure, Theme::text(13 * factor), true, this);
        failure->setObjectName(QStringLiteral("passageFailure"));
        m_content = failure;
        m_layout->addWidget(m_content);
    } else {
        // The indicator stands alone, centred in the popover's width.
        m_content = new QWidget(this);
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* indicator = makeLoadingIndicator(m_content);
        indicator->setObjectName(QStringLiteral("passageLoading"));
        row->addWidget(indicator, 0, Qt::AlignCenter);
        m_layout->addWidget(m_content);
    }
    // Shown now, not on the layout's next turn, so an open popover never
    // stands empty.
    m_content->show();
    fit();
    // The passage takes the focus as it comes, read at once; given before
    // the popover shows, it is given when it shows.
    if (auto* text = m_content->findChild<QTextEdit*>(QStringLiteral("passageText")))
        text->setFocus(Qt::PopupFocusReason);
}

bool PassagePopover::focusNextPrevChild(bool next)
{
    // Tab leaves the popover: it closes, and the keyboard goes on from its
    // anchor as it would from the anchor itself.
    const QPointer<QWidget> anchor = m_anchor;
    close();
    if (QWidget* from = anchor.data()) {
        QKeyEvent key(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(from, &key);
    }
    return true;
}

void PassagePopover::fit()
{
    const qreal factor = scale();
    const int margin = qRound(inset * factor);
    const int arrow = qRound(arrowHeight * factor);
    m_layout->setContentsMargins(margin, margin + (m_below ? arrow : 0), margin, margin + (m_below ? 0 : arrow));
    const int fixedWidth = qRound(designWidth * factor);
    m_layout->activate();
    const int fixedHeight = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(fixedWidth)
                                                          : m_layout->totalSizeHint().height();
    setFixedSize(fixedWidth, fixedHeight);
}

void PassagePopover::place()
{
    const QWidget* anchorWidget = m_anchor.data();
    if (!anchorWidget)
        return;
    const qreal factor = scale();
    const QRect anchor(anchorWidget->mapToGlobal(QPoint(0, 0)), anchorWidget->size());
    const QScreen* screen = anchorWidget->screen();
    const QRect area = screen ? screen->availableGeometry() : anchor.adjusted(-4096, -4096, 4096, 4096);

    // Below the anchor unless only the space above can hold it.
    const bool roomBelow = anchor.bottom() + 1 + height() <= area.bottom() + 1;
    const bool roomAbove = anchor.top() - height() >= area.top();
    const bool below = roomBelow || !roomAbove;
    if (below != m_below) {
        m_below = below;
        fit();
    }

    const qreal centre = anchor.left() + anchor.width() / 2.0;
    const int x
        = std::clamp(qRound(centre - width() / 2.0), area.left(), std::max(area.left(), area.right() + 1 - width()));
    const int y = m_below ? anchor.bottom() + 1 : anchor.top() - height();
    const qreal reach = (cornerRadius + arrowWidth / 2) * factor;
    m_arrowX = std::clamp(centre - x, reach, std::max(reach, width() - reach));
    move(x, y);
    cutCorners();
    update();
}

QPainterPath PassagePopover::outline() const
{
    const qreal factor = scale();
    const qreal arrow = arrowHeight * factor;
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF body = edge.adjusted(0, m_below ? arrow : 0, 0, m_below ? 0 : -arrow);
    QPainterPath frame;
    frame.addRoundedRect(body, cornerRadius * factor, cornerRadius * factor);
    const qreal half = arrowWidth * factor / 2;
    const qreal base = m_below ? body.top() + 1 : body.bottom() - 1;
    const qreal tip = m_below ? edge.top() : edge.bottom();
    QPainterPath pointer;
    pointer.moveTo(m_arrowX - half, base);
    pointer.lineTo(m_arrowX, tip);
    pointer.lineTo(m_arrowX + half, base);
    pointer.closeSubpath();
    return frame.united(pointer);
}

void PassagePopover::cutCorners()
{
    if (m_translucent)
        return;
    // The outline's stroke straddles its path: the mask keeps its outer half.
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    PopupCorners::cut(this, outline().united(stroker.createStroke(outline())));
}

void PassagePopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cutCorners();
}

void PassagePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::line, 1));
    painter.setBrush(Theme::background);
    painter.drawPath(outline());
}

void PassagePopover::mousePressEvent(QMouseEvent* event)
{
    // A click on the anchor while the popover is open leaves it open; any
    // other click outside closes it, as for every popup.
    const QWidget* anchorWidget = m_anchor.data();
    if (anchorWidget && !rect().contains(event->position().toPoint())) {
        const QRect anchor(anchorWidget->mapToGlobal(QPoint(0, 0)), anchorWidget->size());
        if (anchor.contains(event->globalPosition().toPoint())) {
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace Zozodadi
