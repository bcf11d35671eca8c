#pragma once

#include "Models/Contracts/Conversation.h"
#include "Models/Contracts/ProductionDeck.h"
#include "Views/Chat/CitationChip.h"

#include <QWidget>

namespace Zozodadi {

class DisclosureGroup;
class TextBlock;

// One slide of the slide-deck page, on a rounded card: its title; its body
// (bullets on a "bullets" slide, items a blank line apart, selectable); its
// two columns side by side, when it has exactly two; its diagram source
// under a "Diagrama Mermaid" or "Diagrama ASCII" caption, unwrapped and
// scrolling sideways; the image prompt and the speaker notes behind
// collapsed titles, each named with the slide's title for a screen reader;
// and the passages it cites as chips.
class DeckSlideCard : public QWidget {
    Q_OBJECT
public:
    // The body as one text: each item after "• " on a "bullets" slide, as
    // written otherwise, items a blank line apart.
    static QString bodyText(const DeckSlide& slide);
    // The caption over the diagram source.
    static QString visualCaption(const DeckSlide& slide);
    // One citation per passage id, in order, numbered by the first
    // occurrence of its id (ids a, b, a give 1, 2, 1).
    static QList<Citation> citations(const QList<QString>& passageIds);
    // The most characters of a slide's title a part of the card is named
    // with.
    static constexpr qsizetype spokenTitleLimit = 120;
    // What a screen reader calls a part every slide has (its notes, its
    // image prompt): the part, then the slide's title on one line and cut
    // after spokenTitleLimit ("Notas do apresentador: Abertura"); the part
    // alone for a slide without a title.
    static QString spokenPart(const QString& part, const QString& slideTitle);

    DeckSlideCard(const DeckSlide& slide, PassageLoader loader, qreal scale, QWidget* parent = nullptr);

    const DeckSlide& slide() const { return m_slide; }
    TextBlock* body() const { return m_body; }
    TextBlock* visual() const { return m_visual; }
    DisclosureGroup* artPrompt() const { return m_artPrompt; }
    DisclosureGroup* notes() const { return m_notes; }
    QWidget* columns() const { return m_columns; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeckSlide m_slide;
    qreal m_scale;
    TextBlock* m_body = nullptr;
    TextBlock* m_visual = nullptr;
    DisclosureGroup* m_artPrompt = nullptr;
    DisclosureGroup* m_notes = nullptr;
    QWidget* m_columns = nullptr;
};

} // namespace Zozodadi
