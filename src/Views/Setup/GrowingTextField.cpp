/*
 * A plain-text editor sits inside a recess that this widget paints itself, and the widget sets its
 * own fixed height to fit the lines the text needs. fit() takes the document's laid-out height,
 * turns it into a line count clamped to the fewest and most lines, and adds the padding above and
 * below. It runs on text changes, document size changes, resizes and font changes. resizeEvent
 * insets the editor by the same padding. setText raises m_settingText so that textEdited reports
 * only the user's edits.
 */
#include "Views/Setup/GrowingTextField.h"

#include "Look/Theme.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Shared/TextEditor.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

// The bounds are normalised so the clamp in shownLines always has a valid range: (0, 0) becomes 1
// to 1, and (3, 2) becomes 3 to 3.
GrowingTextField::GrowingTextField(int fewestLines, int mostLines, QWidget* parent)
    : QWidget(parent)
    , m_editor(new TextEditor(this))
    , m_fewest(std::max(1, fewestLines))
    , m_most(std::max(m_fewest, mostLines))
{
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(true);
    // With no document margin the document's height is just its lines, which shownLines divides by
    // the line height.
    m_editor->document()->setDocumentMargin(0);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = m_editor->palette();
    // A transparent base lets the ground painted in paintEvent show through the editor.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::ink);
    colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
    m_editor->setPalette(colours);
    // No focus proxy: the editor alone is the stop, so the keyboard's order
    // can be set on it like any field's (a box that hands its focus on is a
    // stop of its own wherever it stands in that order).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field's ground is drawn here, under the editor: so is its edge.
    FocusEdge::repaintWith(this, m_editor);

    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        fit();
        // setText raises m_settingText around setPlainText, so a text set from code still refits
        // but is not announced as an edit.
        if (!m_settingText)
            Q_EMIT textEdited(text());
    });
    // This catches rewrapping after a width change, where the text itself stays the same.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { fit(); });
    fit();
}

QString GrowingTextField::text() const
{
    return m_editor->toPlainText();
}

void GrowingTextField::setText(const QString& text)
{
    // Equal text returns at once, so setPlainText does not reset the editor's cursor and undo
    // history for an unchanged value.
    if (text == this->text())
        return;
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
}

void GrowingTextField::setPlaceholderText(const QString& text)
{
    m_editor->setPlaceholderText(text);
    m_editor->setAccessibleName(text);
}

qreal GrowingTextField::scale() const
{
    return designScale(this);
}

qreal GrowingTextField::lineHeight() const
{
    return QFontMetricsF(m_editor->font()).height();
}

int GrowingTextField::shownLines() const
{
    const qreal line = lineHeight();
    const qreal content = m_editor->document()->size().height();
    // For example, 52 px of content with 17 px lines gives 3.06, which rounds to 3; with 120 px it
    // gives 7, which a most of 5 clamps to 5.
    return std::clamp(int(std::lround(content / line)), m_fewest, m_most);
}

void GrowingTextField::fit()
{
    const qreal padding = ReporterTextFieldStyle::padding * scale();
    // For example, 3 lines of 17 px with a padding of 8 at scale 1 give 51 + 16 = 67 px.
    const int height = int(std::ceil(shownLines() * lineHeight() + 2 * padding));
    // Comparing with m_height means repeated calls with the same result do not ask the layout
    // again.
    if (height != m_height) {
        m_height = height;
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize GrowingTextField::sizeHint() const
{
    return QSize(int(std::ceil(200 * scale())), m_height);
}

QSize GrowingTextField::minimumSizeHint() const
{
    return QSize(int(std::ceil(40 * scale())), m_height);
}

void GrowingTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int padding = qRound(ReporterTextFieldStyle::padding * scale());
    // A narrower editor rewraps its text, so the height is fitted again after the inset.
    m_editor->setGeometry(rect().adjusted(padding, padding, -padding, -padding));
    fit();
}

void GrowingTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The editor and the document's default font follow the field's font, so lineHeight and
        // the layout measure the same text.
        m_editor->setFont(font());
        m_editor->document()->setDefaultFont(font());
        fit();
    }
}

void GrowingTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ReporterTextFieldStyle::paintField(painter, QRectF(rect()), scale(), FocusEdge::shows(m_editor));
}

} // namespace Zozodadi
