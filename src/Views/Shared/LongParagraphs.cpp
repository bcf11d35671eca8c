#include "Views/Shared/LongParagraphs.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace Zozodadi::LongParagraphs {

namespace {

// What a piece continuing its paragraph holds as its block's user state,
// which a new format for the block (a text restyled) leaves as it is.
constexpr int continuing = 0x5EED;

// A piece ends after a blank standing in its last part, this long.
constexpr int blankReach = piece / 4;
// How far back from a piece's end a boundary between two characters as the
// user sees them is looked for; a cluster longer than this (letters joined
// by joiners) is cut where the piece ends.
constexpr int clusterReach = 64;

// Where the piece of `text` starting at `start` ends, the text running on
// past a piece from there.
qsizetype pieceEnd(const QString& text, qsizetype start)
{
    const qsizetype end = start + piece;
    for (qsizetype at = end; at > end - blankReach; --at) {
        if (text.at(at - 1).isSpace() && !text.at(at).isSpace())
            return at;
    }
    // Looked for in the last part only, with the character after it: the
    // whole paragraph would take as long to go through as to lay out.
    const qsizetype from = end - clusterReach;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.mid(from, clusterReach + 1));
    clusters.setPosition(clusterReach);
    const qsizetype boundary = clusters.isAtBoundary() ? clusterReach : clusters.toPreviousBoundary();
    if (boundary > 0)
        return from + boundary;
    return text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate() ? end - 1 : end;
}

// The first piece of the paragraph `block` is a piece of.
QTextBlock firstPiece(QTextBlock block)
{
    while (block.userState() == continuing && block.previous().isValid())
        block = block.previous();
    return block;
}

} // namespace

QList<int> cut(QTextCursor& cursor)
{
    QList<int> breaks;
    QTextDocument* document = cursor.document();
    QTextCursor at(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= longest)
            continue;
        QList<qsizetype> ends;
        for (qsizetype start = 0; text.size() - start > piece;)
            ends.append(start = pieceEnd(text, start));
        // From the last, so that the positions before stay where they are;
        // the cursor stands in the piece after each break.
        const int position = block.position();
        for (auto end = ends.crbegin(); end != ends.crend(); ++end) {
            at.setPosition(position + int(*end));
            at.insertBlock();
            at.block().setUserState(continuing);
        }
        const int before = position - int(breaks.size());
        for (const qsizetype end : std::as_const(ends))
            breaks.append(before + int(end));
        block = document->findBlock(position + int(text.size() + ends.size()));
    }
    return breaks;
}

int moved(const QList<int>& cut, int position)
{
    return position + int(std::upper_bound(cut.cbegin(), cut.cend(), position) - cut.cbegin());
}

bool continues(const QTextBlock& block)
{
    return block.userState() == continuing;
}

Qt::LayoutDirection direction(const QTextBlock& block)
{
    return firstPiece(block).textDirection();
}

void selectParagraph(QTextCursor& cursor)
{
    const QTextBlock first = firstPiece(cursor.block());
    QTextBlock last = cursor.block();
    while (continues(last.next()))
        last = last.next();
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
}

QString selected(const QTextCursor& cursor)
{
    // The fragment's plain text holds a character for every position
    // selected: the breaks between pieces are taken out where they stand,
    // from the last.
    QString text = cursor.selection().toPlainText();
    const int start = cursor.selectionStart();
    for (QTextBlock block = cursor.document()->findBlock(cursor.selectionEnd());
         block.isValid() && block.position() > start; block = block.previous()) {
        if (continues(block))
            text.remove(block.position() - 1 - start, 1);
    }
    return text;
}

} // namespace Zozodadi::LongParagraphs
