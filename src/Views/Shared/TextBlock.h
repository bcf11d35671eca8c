#pragma once

#include "Views/Shared/CitationText.h"

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QTextEdit>
#include <array>
#include <limits>
#include <memory>

class QAbstractScrollArea;
class QTextDocument;

namespace Zozodadi {

class ParagraphLayout;

// A block of text as tall as it runs at the width it is given, for a list
// that does the scrolling: a message, an answer with its citation marks
// raised, a spoken line with its stage cues, an error. It breaks lines at
// word boundaries, and inside a word too long for a line. Texts are shown as
// written, never read as markup. It scrolls nothing itself, so the wheel goes
// on to the list.
//
// It is Qt's text editor, read-only: what a reader does with a text
// (selection by mouse and keyboard, the arrows moving as the text reads,
// right to left too, copying, the standard menu, what assistive tools are
// told of the text, its lines, words and caret) is the standard control's.
// A selectable block shows no caret, as no read-only text does; one
// selection stands at a time among all blocks, and a selection dragged past
// the edge of the list holding the block scrolls that list.
class TextBlock : public QTextEdit {
    Q_OBJECT
public:
    enum class Kind {
        plain,
        // Citation marks set small, raised and in the accent.
        answer,
        // Stage cues in brackets set smaller, italic and dimmed
        // (Views/SpokenText.h).
        spoken,
    };

    struct Look {
        QFont font;
        QColor colour;
        // Pixels added under every line.
        qreal extraLineSpacing = 0;
        // Design units to pixels, for the citation marks and the cues.
        qreal scale = 1;

        bool operator==(const Look&) const = default;
    };

    // The sizes a text takes, without a widget: a list sizes with it the
    // texts it has not made yet, and a block shows the very document it is
    // measured by, so the text is laid out once for both. A long text is
    // laid out a paragraph at a time (Views/Shared/ParagraphLayout.h), one
    // too long for a turn written in pieces (Views/Shared/LongParagraphs.h):
    // its height is estimated at first, then exact once the block showing
    // it has laid out the rest, a few paragraphs a turn. Exact sizes of the
    // last few widths are kept, so asking again at a width costs nothing.
    class Measure {
    public:
        Measure(Kind kind, const QString& text, const Look& look);
        ~Measure();
        Measure(Measure&&) noexcept;
        Measure& operator=(Measure&&) noexcept;

        // The width the text takes on lines of its own, unbroken; laid out
        // for it only when asked.
        int naturalWidth() const;
        // The height so far: exact for a short text, estimated in part for
        // a long one until it is all laid out, and wholly for a long one at
        // a width other than the one a block shows it at.
        int heightForWidth(int width) const;
        // The width of the widest line when the text is broken at `width`.
        int usedWidth(int width) const;
        // How many paragraphs were laid out, at any width.
        int layouts() const;
        // Sets the text in `look` where it stands, when the look differs
        // from the one it was written in by its sizes only (a new scale):
        // the runs keep their text and take the new sizes, a long text in
        // a fraction of the time writing it anew takes, and a block showing
        // it keeps its document. False, and nothing changed, for any other
        // look. A measure shared by more than its row and block is not to
        // be restyled under the others.
        bool restyle(const Look& look);

    private:
        friend class TextBlock;
        struct AtWidth {
            // -1: lines of their own, unbroken; an empty entry is none.
            int width = std::numeric_limits<int>::min();
            int height = 0;
            int used = 0;
        };
        // The sizes at `width`, `used` only when `wholly`; the document is
        // left at the width a block shows it.
        AtWidth at(int width, bool wholly) const;
        // A copy of a short text to take sizes at widths other than the one
        // a block shows it at, made when first needed.
        ParagraphLayout* probe() const;

        Kind m_kind;
        Look m_look;
        std::unique_ptr<QTextDocument> m_document;
        ParagraphLayout* m_layout;
        // The runs set apart from the plain text (marks, cues).
        QList<CitationText::Span> m_styled;
        mutable std::unique_ptr<QTextDocument> m_probe;
        // A block shows the document at its own width.
        mutable bool m_shown = false;
        mutable int m_naturalWidth = -1;
        // The height it takes unbroken, known with the natural width.
        mutable int m_unbrokenHeight = -1;
        // Exact sizes only, newest first.
        mutable std::array<AtWidth, 4> m_widths {};
    };

    explicit TextBlock(Kind kind = Kind::plain, QWidget* parent = nullptr);
    ~TextBlock() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    const Look& look() const { return m_look; }
    void setLook(const Look& look);
    // Both at once, the text written out once. `measure`, when given, is
    // the measure of this text, kind and look made beforehand (by a list
    // that sized the block before making it), which the block then shares.
    void setContent(const QString& text, const Look& look, std::shared_ptr<const Measure> measure = nullptr);
    // The same, the block taking `geometry` first: the text it showed is not
    // laid out at its new size, nor the new text at its old one, only the
    // new text at the new size (already, when it was measured there).
    void setContent(
        const QString& text, const Look& look, std::shared_ptr<const Measure> measure, const QRect& geometry);
    void setSelectable(bool selectable);
    bool isSelectable() const { return textInteractionFlags() & Qt::TextSelectableByMouse; }

    // The place in the text nearest `point`, in the block's coordinates.
    int positionAt(const QPointF& point) const;

    // Takes from `edit` what a text on the paper does without: frame,
    // scroll bars, margin, background and rich text; long words break where
    // they must.
    static void bare(QTextEdit* edit);

    // The width the text takes on lines of its own, unbroken.
    int naturalWidth() const { return m_measure->naturalWidth(); }
    const Measure& measure() const { return *m_measure; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void rebuild(std::shared_ptr<const Measure> measure = nullptr);
    void takeLook(const Look& look);
    void adopt(std::shared_ptr<const Measure> measure);
    // The measure shown is no longer followed.
    void release();
    // The list the block stands in, which a drag past its edge scrolls.
    QAbstractScrollArea* holdingList() const;
    // Scrolls the holding list toward where the pointer dragging a
    // selection is, and stretches the selection there; stops the scroll once
    // the pointer is back inside it.
    void followDrag();
    // Clears the selection of the block that held the last one.
    void takeTheSelection();
    // Writes `text` into `document` as a block of this kind and look shows
    // it; the runs set apart from the plain text.
    static QList<CitationText::Span> fill(QTextDocument* document, Kind kind, const QString& text, const Look& look);

    Kind m_kind;
    QString m_text;
    Look m_look;
    std::shared_ptr<const Measure> m_measure;
    // The measure shown when the block wrote it itself.
    std::shared_ptr<Measure> m_own;
    QMetaObject::Connection m_sizeWatch;
    bool m_sized = false;
    // A selection being dragged, and where the pointer last was, on the
    // screen.
    bool m_dragging = false;
    QPointF m_dragAt;
    QBasicTimer m_dragScroll;
};

} // namespace Zozodadi
