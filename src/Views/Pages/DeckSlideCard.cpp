/*
 * Builds one slide card as a vertical stack of parts, most added only when the slide carries them:
 * title, body text, two-column row, diagram source in a sideways scroller, image prompt, speaker
 * notes and citation chips. The static helpers turn the slide's fields into the texts shown and
 * spoken. The constructor keeps pointers to the parts it makes so callers can reach them; parts
 * the slide lacks leave their pointers null. paintEvent draws the rounded card behind them at the
 * scale given to the constructor.
 */
#include "Views/Pages/DeckSlideCard.h"

#include "Look/Theme.h"
#include "Views/Pages/DeckColumnView.h"
#include "Views/Pages/DisclosureGroup.h"
#include "Views/Shared/FlowLayout.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal inset = 20;
constexpr qreal spacing = 12;
constexpr qreal cornerRadius = 12;
constexpr qreal titleSize = 25;
constexpr qreal bodySize = 14;
constexpr qreal bodyLineSpacing = 3;
constexpr qreal columnSpacing = 24;
constexpr qreal captionSize = 11.5;
constexpr qreal visualSize = 12;
constexpr qreal disclosureSize = 12;
constexpr qreal disclosureTop = 6;
constexpr qreal promptSize = 12;
constexpr qreal notesSize = 13;
constexpr qreal notesLineSpacing = 3;
constexpr qreal chipSpacing = 6;

// The diagram source at its natural width, scrolling sideways when it is
// wider than the card; as tall as the text and, only when it scrolls, its bar.
// Only then is it a stop of the keyboard, named by its caption and showing
// the focus edge, from which the arrows scroll it.
class SidewaysText : public QScrollArea {
public:
    SidewaysText(TextBlock* text, const QString& name, qreal scale, QWidget* parent = nullptr)
        : QScrollArea(parent)
        , m_text(text)
    {
        FocusLanding::markArea(this, name);
        // The pane's own slim bar, as its lists and texts have.
        applyScrollBarLook(horizontalScrollBar(), scale);
        // The scroller starts out of the tab order; fit decides from the widths whether it becomes
        // a keyboard stop.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Not resizable, so the text keeps its own size and the area scrolls instead of squeezing
        // it.
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        setWidget(text);
        text->setAutoFillBackground(false);
        // The text is sized to its hint once here, so the width and height that fit compares are
        // the natural ones.
        text->resize(text->sizeHint());
        // Fixed vertically, because fit sets the height rather than the layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // fit(0) counts any text wider than zero as scrolling until the first resize supplies the
        // real width.
        fit(0);
    }

    QSize sizeHint() const override { return QSize(m_text->width(), m_height); }
    // The minimum width is 0, so the card may make the scroller narrower than the text and let it
    // scroll.
    QSize minimumSizeHint() const override { return QSize(0, m_height); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fit(width());
    }

    // A vertical wheel belongs to the page.
    void wheelEvent(QWheelEvent* event) override
    {
        // Only a wheel with no sideways part is ignored and so reaches the page; a diagonal one
        // scrolls here.
        if (event->angleDelta().x() == 0) {
            event->ignore();
            return;
        }
        QScrollArea::wheelEvent(event);
    }

private:
    void fit(int width)
    {
        // A 900-pixel text in a 600-pixel area scrolls, takes the focus and adds the bar's height;
        // in a 1000-pixel area it does neither.
        const bool scrolls = m_text->width() > width;
        setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
        const int height = m_text->height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
        // setFixedHeight runs only on a change. m_height starts at -1, so the first call always
        // sets it.
        if (height == m_height)
            return;
        m_height = height;
        setFixedHeight(height);
    }

    TextBlock* m_text;
    int m_height = -1;
};

} // namespace

QString DeckSlideCard::bodyText(const DeckSlide& slide)
{
    // Any layout other than exactly "bullets" keeps the items as written.
    const bool bullets = slide.layout == u"bullets";
    QStringList items;
    for (const QString& item : slide.body)
        items.append(bullets ? QStringLiteral("• ") + item : item);
    // An empty body gives an empty text.
    return items.join(QStringLiteral("\n\n"));
}

QString DeckSlideCard::visualCaption(const DeckSlide& slide)
{
    // Any layout other than "mermaid" is captioned as ASCII.
    return slide.layout == u"mermaid" ? QStringLiteral("Diagrama Mermaid") : QStringLiteral("Diagrama ASCII");
}

QList<Citation> DeckSlideCard::citations(const QList<QString>& passageIds)
{
    QList<Citation> result;
    // indexOf returns the first position, so a repeated id keeps its first number while still
    // getting a chip of its own.
    for (const QString& id : passageIds)
        result.append(Citation { .n = passageIds.indexOf(id) + 1, .passageId = id });
    return result;
}

QString DeckSlideCard::spokenPart(const QString& part, const QString& slideTitle)
{
    // The title is folded to one line and trimmed before it is cut, so a title of only spaces
    // counts as none.
    const QString title = OutsideText::spokenLine(OutsideText::oneLine(slideTitle).trimmed(), spokenTitleLimit);
    return title.isEmpty() ? part : part + QStringLiteral(": ") + title;
}

DeckSlideCard::DeckSlideCard(const DeckSlide& slide, PassageLoader loader, qreal scale, QWidget* parent)
    : QWidget(parent)
    , m_slide(slide)
    , m_scale(scale)
{
    const qreal s = scale;
    auto* column = new QVBoxLayout(this);
    const int pad = qRound(inset * s);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(qRound(spacing * s));

    column->addWidget(textBlock(slide.title, { Theme::title(titleSize * s), Theme::ink }));

    // The body block is made only for a non-empty body; otherwise body() stays null.
    if (!slide.body.isEmpty()) {
        m_body = textBlock(bodyText(slide), { Theme::text(bodySize * s), Theme::ink, bodyLineSpacing * s }, true);
        column->addWidget(m_body);
    }

    // A slide with one or three columns shows none of them.
    if (slide.columns.size() == 2) {
        m_columns = new QWidget;
        auto* row = new QHBoxLayout(m_columns);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(qRound(columnSpacing * s));
        for (const DeckColumn& each : slide.columns)
            row->addWidget(new DeckColumnView(each, s), 1, Qt::AlignTop);
        column->addWidget(m_columns);
    }

    if (slide.visual) {
        column->addWidget(textBlock(visualCaption(slide), { Theme::text(captionSize * s), Theme::inkDim }));
        // Its lines keep their natural width: the scroller is as wide as the
        // longest.
        m_visual = textBlock(*slide.visual, { Theme::monospaced(visualSize * s), Theme::ink }, true);
        // The same caption names the scroller for the keyboard focus and for screen readers.
        column->addWidget(new SidewaysText(m_visual, visualCaption(slide), s));
    }

    // The lambda captures by reference, which holds because it is used only while the constructor
    // runs.
    const auto disclosure = [&](const QString& title, TextBlock* content) {
        auto* group = new DisclosureGroup(title, content);
        group->setTitleLook(Theme::text(disclosureSize * s), Theme::inkDim, qRound(disclosureTop * s));
        // Every slide has one: a screen reader tells them apart by the
        // slide they belong to.
        group->toggle()->setAccessibleName(spokenPart(title, slide.title));
        column->addWidget(group);
        return group;
    };
    if (slide.artPrompt)
        m_artPrompt = disclosure(QStringLiteral("Sugestão de imagem para gerar no Radedavu"),
            textBlock(*slide.artPrompt, { Theme::text(promptSize * s), Theme::inkDim }, true));
    // The notes group is added for every slide, even one with empty notes.
    m_notes = disclosure(QStringLiteral("Notas do apresentador"),
        textBlock(slide.notes, { Theme::text(notesSize * s), Theme::inkDim, notesLineSpacing * s }, true));

    // An empty chip row would only add the card's spacing under the notes.
    const QList<Citation> cited = citations(slide.passageIds);
    if (!cited.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, chipSpacing);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const Citation& citation : cited)
            flow->addWidget(new CitationChip(citation, loader, chips));
        column->addWidget(chips);
    }
    // The card as a whole is named by the slide's full title, not folded or cut.
    setAccessibleName(slide.title);
}

void DeckSlideCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no pen the card has no outline, only its fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card);
    // At scale 1.5 the corners are 18 pixels, and the fill covers the whole widget with no inset.
    const qreal radius = cornerRadius * m_scale;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace Zozodadi
