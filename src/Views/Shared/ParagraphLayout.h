#pragma once

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QFont>
#include <QTextOption>
#include <vector>

namespace Zozodadi {

// Lays a document out one paragraph at a time, and only the paragraphs it
// must: those drawn, hit or asked for by position. Laying out a long text
// whole takes long (its words are shaped one by one); a reader sees a
// screenful of it. The other paragraphs stand at a height estimated from
// their length and from the lines laid out so far. Once the document has
// been drawn with refining on, they are laid out a few at a time between
// turns of the event loop, and the height settles on the exact figure. A
// document short enough is laid out whole when first measured or drawn at a
// width, so its height is exact from the start.
//
// It converges: a change of height is told once, on a later turn, whatever
// laid the paragraph out, and once every paragraph is laid out nothing more
// is told or drawn until the text, the width, the face or the options
// change. A width set again unchanged costs nothing.
//
// Lines stand where the standard layout puts them, for the documents a text
// block writes: one frame without margins, paragraphs with a line distance.
class ParagraphLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // Texts up to this many characters are laid out whole at once.
    static constexpr int wholeAtOnce = 4000;

    // Sets itself as the layout of `document`, which owns it.
    explicit ParagraphLayout(QTextDocument* document);
    ~ParagraphLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    // The height so far: exact paragraphs and estimated ones.
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    // Lays the paragraph out if it is not.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Every paragraph laid out.
    bool isExact() const;
    // The height the document would take at `width`, estimated from the
    // lines laid out at the width it has; nothing is laid out or forgotten.
    qreal estimatedHeight(qreal width) const;
    // Lays out every paragraph left; the widest line.
    qreal idealWidth() const;
    // Lays out the paragraphs that reach into [top, bottom).
    void layOut(qreal top, qreal bottom) const;
    // Once drawn, lays out the paragraphs left between turns of the event
    // loop, telling each change of height.
    void setRefining(bool refining);
    // How many paragraphs were laid out, at any width.
    int paragraphsLaidOut() const { return m_laidOut; }
    // While held, the cursor's place and the size are answered from what is
    // laid out, and nothing is laid out for them: an editor taking the
    // document asks for both, before the block showing it has a width of
    // its own, and would lay a short text out whole at a width it is never
    // shown at (a block that never shows, such as the content of a closed
    // disclosure, at all). The size read then is not the one told.
    void setHeld(bool held) { m_held = held; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Paragraph {
        bool exact = false;
        // In 64ths of a pixel, as the standard layout counts.
        qint64 height = 0;
        int lines = 0;
        // The lines it took when last laid out, at another width or face.
        int linesBefore = 0;
        int length = 0;
        qreal natural = 0;
    };

    // Catches up with changes of text, width, font or options; true when
    // there were any.
    bool sync() const;
    void estimate() const;
    // The height of a line not laid out, and how many characters it holds
    // at `width`, as the lines laid out so far say.
    qint64 lineStep() const;
    qreal charactersPerLine(qreal width) const;
    void layOutParagraph(const QTextBlock& block, Paragraph& paragraph) const;
    // The tops of the paragraphs again, the layouts placed there.
    void restack() const;
    // The paragraph standing at `y`, clamped to the document.
    qsizetype paragraphAt(qreal y) const;
    qint64 total() const;
    // The part of the document a paint reaches, in its coordinates.
    QRectF drawnArea(const QPainter& painter, const PaintContext& context) const;
    void refineStep();

    mutable std::vector<Paragraph> m_paragraphs;
    mutable std::vector<qint64> m_tops;
    mutable bool m_stackDirty = true;
    mutable bool m_contentDirty = true;
    mutable qreal m_width = -2;
    mutable QFont m_font;
    mutable QTextOption m_option;
    // What the exact paragraphs hold, to estimate the others.
    mutable qint64 m_exactHeight = 0;
    mutable qint64 m_exactLines = 0;
    mutable qint64 m_exactChars = 0;
    mutable qint64 m_wrappedLines = 0;
    mutable qsizetype m_exactCount = 0;
    // What a line held, in characters of the face's average width, where
    // the paragraphs' lines before were laid out; 0 before any.
    mutable qreal m_fitsBefore = 0;
    mutable int m_laidOut = 0;
    // The height last read, by documentSize(); a height that differs from
    // it is told.
    mutable qint64 m_read = -1;
    bool m_refining = false;
    bool m_held = false;
    QBasicTimer m_refine;
};

} // namespace Zozodadi
