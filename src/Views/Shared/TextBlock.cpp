#include "Views/Shared/TextBlock.h"

#include "Views/Shared/LongParagraphs.h"
#include "Views/Shared/ParagraphLayout.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// The block whose selection stands: a selection started in another takes
// its place.
QPointer<TextBlock>& selectionHolder()
{
    static QPointer<TextBlock> holder;
    return holder;
}

// How often a drag past the list's edge scrolls it, and how far a step
// goes for each pixel the pointer stands beyond the edge.
constexpr int dragScrollMs = 30;
constexpr qreal dragScrollPerPixel = 0.5;
constexpr int dragScrollLeast = 4;

} // namespace

TextBlock::TextBlock(Kind kind, QWidget* parent)
    : QTextEdit(parent)
    , m_kind(kind)
{
    bare(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The caret of a read-only text is nowhere to be seen; the keys still
    // move and stretch the selection from where it stands.
    setCursorWidth(0);
    setSelectable(false);
    m_look.font = font();
    m_look.colour = palette().color(QPalette::WindowText);
    connect(this, &QTextEdit::selectionChanged, this, &TextBlock::takeTheSelection);
    rebuild();
}

TextBlock::~TextBlock()
{
    release();
    // The document is the measure's, shared with whoever measured it: the
    // editor lets go of it before it goes.
    QObject::disconnect(m_sizeWatch);
    setDocument(new QTextDocument(this));
}

void TextBlock::bare(QTextEdit* edit)
{
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->viewport()->setAutoFillBackground(false);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(colours);
    edit->document()->setDocumentMargin(0);
}

void TextBlock::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void TextBlock::setLook(const Look& look)
{
    if (look == m_look)
        return;
    // A text the block wrote itself and shares with no one is restyled
    // where it stands, as a rescale asks of every block at once.
    if (m_own && m_own == m_measure && m_own.use_count() == 2 && m_own->restyle(look)) {
        takeLook(look);
        return;
    }
    m_look = look;
    rebuild();
}

void TextBlock::setContent(const QString& text, const Look& look, std::shared_ptr<const Measure> measure)
{
    if (text == m_text && look == m_look && (!measure || measure == m_measure))
        return;
    if (text == m_text && measure && measure == m_measure) {
        takeLook(look);
        return;
    }
    m_text = text;
    m_look = look;
    rebuild(std::move(measure));
}

void TextBlock::setContent(
    const QString& text, const Look& look, std::shared_ptr<const Measure> measure, const QRect& geometry)
{
    if (text == m_text && measure && measure == m_measure && look != m_look) {
        // The face first, and the document at the width the block takes:
        // the editor, resized, reads the document's size before it gives it
        // the new width, which would lay a short text out at the old width
        // in the new look, and then again.
        takeLook(look);
        m_measure->m_document->setTextWidth(geometry.width() - (width() - viewport()->width()));
        setGeometry(geometry);
        return;
    }
    const bool kept = text == m_text && look == m_look && (!measure || measure == m_measure);
    if (geometry != this->geometry() && !kept) {
        // The text shown leaves before the block takes its new size:
        // resized with it, the editor would lay it out there for nothing.
        release();
        setDocument(nullptr);
        setCursorWidth(0);
    }
    setGeometry(geometry);
    setContent(text, look, std::move(measure));
}

void TextBlock::takeLook(const Look& look)
{
    // The document shown was restyled in this look: the block keeps it.
    m_look = look;
    setFont(m_look.font);
    updateGeometry();
}

void TextBlock::setSelectable(bool selectable)
{
    setTextInteractionFlags(
        selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    // A click lets the keyboard select and copy; Tab does not stop at
    // every message of a long list.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    // Nothing to copy from a text that cannot be selected.
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

int TextBlock::positionAt(const QPointF& point) const
{
    return cursorForPosition(point.toPoint()).position();
}

void TextBlock::rebuild(std::shared_ptr<const Measure> measure)
{
    setFont(m_look.font);
    const QString before = QAccessible::isActive() && m_measure ? document()->toPlainText() : QString();
    m_own = measure ? nullptr : std::make_shared<Measure>(m_kind, m_text, m_look);
    adopt(measure ? std::move(measure) : m_own);
    updateGeometry();
    // A new document is a new text to assistive tools, as a text set into
    // the editor's own document would be.
    if (QAccessible::isActive()) {
        const QString now = document()->toPlainText();
        if (now != before) {
            QAccessibleTextUpdateEvent changed(this, 0, before, now);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

void TextBlock::release()
{
    if (m_measure) {
        m_measure->m_shown = false;
        m_measure->m_layout->setRefining(false);
        QObject::disconnect(m_sizeWatch);
    }
}

void TextBlock::adopt(std::shared_ptr<const Measure> measure)
{
    release();
    // The block shows the document it is measured by, so the text is laid
    // out once for both; a paragraph laid out later, or a height that
    // settles, changes the block's height. A block that has its size shows
    // the text at its width from the start: the editor would otherwise lay
    // it out first at the width it was last measured at (unbroken, for a
    // text not measured yet), then at its own.
    if (m_sized && measure->m_document->textWidth() != viewport()->width())
        measure->m_document->setTextWidth(viewport()->width());
    // Nor is it laid out for the editor taking it while the block has no
    // size: at the editor's width then, it would be laid out for nothing.
    measure->m_layout->setHeld(!m_sized);
    setDocument(measure->m_document.get());
    // The caret's width is the document layout's: each document is told.
    setCursorWidth(0);
    measure->m_layout->setHeld(false);
    measure->m_shown = m_sized;
    measure->m_layout->setRefining(true);
    m_sizeWatch = connect(
        measure->m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { updateGeometry(); });
    m_measure = std::move(measure);
}

void TextBlock::resizeEvent(QResizeEvent* event)
{
    // Given its size, the block keeps its document at its width from now
    // on; until then a size asked at some width may leave it there.
    m_sized = true;
    if (document() == m_measure->m_document.get())
        m_measure->m_shown = true;
    QTextEdit::resizeEvent(event);
}

int TextBlock::heightForWidth(int width) const
{
    return m_measure->heightForWidth(width);
}

QSize TextBlock::sizeHint() const
{
    const int width = std::max(m_measure->naturalWidth(), 1);
    return QSize(width, heightForWidth(width));
}

QSize TextBlock::minimumSizeHint() const
{
    // Any width will do: the height follows it.
    return QSize(1, int(std::ceil(QFontMetricsF(m_look.font).height())));
}

void TextBlock::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void TextBlock::takeTheSelection()
{
    if (!textCursor().hasSelection())
        return;
    QPointer<TextBlock>& holder = selectionHolder();
    if (holder && holder != this) {
        QTextCursor none = holder->textCursor();
        none.clearSelection();
        holder->setTextCursor(none);
    }
    holder = this;
}

QMimeData* TextBlock::createMimeDataFromSelection() const
{
    // A paragraph written in pieces is copied as it was written.
    auto* copied = new QMimeData;
    copied->setText(LongParagraphs::selected(textCursor()));
    return copied;
}

void TextBlock::mousePressEvent(QMouseEvent* event)
{
    QTextEdit::mousePressEvent(event);
    m_dragging = event->button() == Qt::LeftButton && isSelectable();
    m_dragAt = event->globalPosition();
    // A paragraph a triple click selected is all its pieces, where it was
    // written in several.
    const QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const int end = first.position() + first.length() - 1;
    if (cursor.hasSelection() && cursor.selectionStart() == first.position()
        && (cursor.selectionEnd() == end || cursor.selectionEnd() == end + 1)) {
        QTextCursor whole(document());
        whole.setPosition(first.position());
        LongParagraphs::selectParagraph(whole);
        if (whole.selectionStart() < first.position() || whole.selectionEnd() > end)
            setTextCursor(whole);
    }
}

void TextBlock::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragAt = event->globalPosition();
    followDrag();
}

void TextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_dragScroll.stop();
    QTextEdit::mouseReleaseEvent(event);
}

QAbstractScrollArea* TextBlock::holdingList() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* list = qobject_cast<QAbstractScrollArea*>(up))
            return list;
    }
    return nullptr;
}

void TextBlock::followDrag()
{
    QAbstractScrollArea* list = holdingList();
    if (!list) {
        m_dragScroll.stop();
        return;
    }
    const QWidget* shown = list->viewport();
    const qreal y = shown->mapFromGlobal(m_dragAt).y();
    const qreal beyond = y < 0 ? y : y > shown->height() ? y - shown->height() : 0;
    if (beyond == 0) {
        m_dragScroll.stop();
        return;
    }
    if (!m_dragScroll.isActive())
        m_dragScroll.start(dragScrollMs, this);
}

void TextBlock::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragScroll.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    QAbstractScrollArea* list = holdingList();
    if (!m_dragging || !list) {
        m_dragScroll.stop();
        return;
    }
    // A step further into the hidden lines, the farther the pointer stands
    // from the edge, and the selection stretched to where it now points.
    const QWidget* shown = list->viewport();
    const qreal y = shown->mapFromGlobal(m_dragAt).y();
    const qreal beyond = y < 0 ? y : y > shown->height() ? y - shown->height() : 0;
    if (beyond == 0) {
        m_dragScroll.stop();
        return;
    }
    const int step = std::max(dragScrollLeast, int(std::abs(beyond) * dragScrollPerPixel));
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->value() + (beyond < 0 ? -step : step));
    const QPointF local = viewport()->mapFromGlobal(m_dragAt);
    QMouseEvent moved(QEvent::MouseMove, local, m_dragAt, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QTextEdit::mouseMoveEvent(&moved);
}

} // namespace Zozodadi
