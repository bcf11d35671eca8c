/*
 * The sidebar section listing the open notebook's conversations. From top to bottom it shows a
 * header with a new-conversation button, a search field, a "Nova conversa" row, one row per
 * conversation, and a "Nada encontrado." line. sync() copies the session's conversations, query
 * and focus into m_shown and m_focus, then resets the row list to that count. Each row is filled
 * by a callback that indexes m_shown, so rows always match the last sync. Edits in the search
 * field go to the session's query, and changes() names the session signals for conversations,
 * focus and query.
 */
#include "Views/Window/ConversationsSection.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/NotebookSession.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Window/RelativeDate.h"
#include "Views/Window/Row.h"
#include "Views/Window/SectionHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace Zozodadi {

const QString ConversationsSection::title = QStringLiteral("Conversas");
const QString ConversationsSection::newConversation = QStringLiteral("Nova conversa");
const QString ConversationsSection::searchPlaceholder = QStringLiteral("Buscar nas conversas");
const QString ConversationsSection::nothingFound = QStringLiteral("Nada encontrado.");
const QString ConversationsSection::deleteItem = QStringLiteral("Apagar conversa");

namespace {

// Design units.
constexpr qreal searchPaddingX = 8, searchPaddingY = 6;
constexpr qreal searchSpacing = 6;
constexpr qreal searchGlyphSize = 11;
constexpr qreal searchTextSize = 12;
constexpr qreal searchCornerRadius = 7;
constexpr qreal searchGroundOpacity = 0.6;
constexpr qreal nothingTextSize = 12;
constexpr qreal nothingPaddingY = 4;

} // namespace

// The magnifying glass and a borderless field on a rounded card ground.
class ConversationsSection::SearchField : public QWidget {
public:
    // The line edit is public so the section can read it, set it and connect to its edits.
    QLineEdit* field;

    SearchField(SymbolIcons& icons, QWidget* parent)
        : QWidget(parent)
        , field(new QLineEdit(this))
        , m_icons(icons)
        , m_layout(new QHBoxLayout(this))
    {
        // A fixed vertical policy keeps the field at its hinted height within the column.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_layout->addWidget(field);
        field->setFrame(false);
        field->setPlaceholderText(searchPlaceholder);
        field->setAccessibleName(searchPlaceholder);
        // The platform focus ring is turned off; the paint event draws the focus edge on the
        // rounded card instead.
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, Theme::ink);
        colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
        field->setPalette(colours);
        FocusEdge::repaintWith(this, field);
        // Runs the sizing once at scale 1, so margins and font are set before any scale is
        // applied.
        setScale(1);
    }

    void setScale(qreal scale)
    {
        m_scale = scale;
        const qreal glyph = FormatSymbol::side(searchGlyphSize) * scale;
        // The left margin reserves the glyph's padding, glyph side and spacing, so the text starts
        // after the glyph: with side g at scale 1 the left margin is 14 + g.
        m_layout->setContentsMargins(qRound((searchPaddingX + searchSpacing) * scale + glyph),
            qRound(searchPaddingY * scale), qRound(searchPaddingX * scale), qRound(searchPaddingY * scale));
        field->setFont(Theme::text(searchTextSize * scale));
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        const qreal radius = searchCornerRadius * m_scale;
        ground.addRoundedRect(QRectF(rect()), radius, radius);
        QColor card = Theme::card;
        // The card is laid at 60% opacity.
        card.setAlphaF(float(searchGroundOpacity));
        painter.fillPath(ground, card);
        const qreal glyph = FormatSymbol::side(searchGlyphSize) * m_scale;
        // The glyph sits at the left padding, centred vertically.
        const QRectF square(searchPaddingX * m_scale, (height() - glyph) / 2, glyph, glyph);
        m_icons.paint(painter, square, QStringLiteral("magnifyingglass"), Theme::inkDim);
        // Round the card, within its padding.
        if (FocusEdge::shows(field))
            FocusEdge::paint(painter, QRectF(rect()), m_scale, searchCornerRadius);
    }

private:
    SymbolIcons& m_icons;
    QHBoxLayout* m_layout;
    qreal m_scale = 1;
};

ConversationsSection::ConversationsSection(const ViewEnvironment& environment, OpenAction onOpen, QWidget* parent)
    : ListSection(environment, std::move(onOpen), parent)
    , m_header(new SectionHeader(
          title, new HeaderButton(environment.icons, QStringLiteral("square.and.pencil"), newConversation), this))
    , m_newButton(m_header->trailing())
    , m_search(new SearchField(environment.icons, this))
    , m_rowsBox(new QWidget(this))
    , m_newRow(new Row(environment.icons, m_rowsBox))
    , m_list(makeRows(
          title, deleteItem, [icons = &environment.icons](QWidget* owner) { return new Row(*icons, owner); },
          [this](Row* row, qsizetype index) {
              // The list is reset to m_shown.size(), so the index given here stays in range of the
              // last synced list.
              const Conversation& conversation = m_shown.at(index);
              // Told relative to the moment the row is drawn.
              row->setContent({ .title = conversation.title,
                  .detail = m_dates->text(conversation.updatedAt, QDateTime::currentDateTimeUtc()),
                  .selected = m_focus == NotebookFocus::conversation(conversation.id),
                  .symbol = std::nullopt });
          },
          m_rowsBox))
    , m_nothing(plainLabel(nothingFound, Theme::inkDim, std::nullopt, false, m_rowsBox))
    , m_dates(std::make_unique<RelativeDate>())
{
    column()->addWidget(m_header);
    column()->addWidget(m_search);
    column()->addWidget(m_rowsBox);

    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_newRow);
    rows->addWidget(m_list);
    rows->addWidget(m_nothing);
    // The new row is always drawn selected, because sync shows it only while the focus is a new
    // conversation.
    m_newRow->setContent(
        { .title = newConversation, .detail = std::nullopt, .selected = true, .symbol = std::nullopt });

    // Sets the session's focus to a new conversation when a session is open, then calls open() in
    // either case.
    connect(m_newButton, &QAbstractButton::clicked, this, [this] {
        if (const std::shared_ptr<NotebookSession> current = session())
            current->setFocus(NotebookFocus::newConversation());
        open();
    });
    // textEdited fires only for user edits, so the query text that sync writes back is not sent to
    // the session again.
    connect(m_search->field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::shared_ptr<NotebookSession> current = session())
            current->setConversationQuery(text);
    });

    applyScale();
    followSession();
}

ConversationsSection::~ConversationsSection() = default;

QLineEdit* ConversationsSection::searchField() const
{
    return m_search->field;
}

QList<Row*> ConversationsSection::rows() const
{
    QList<Row*> shown;
    // A hidden new row is left out, and when shown it comes first, as in the layout.
    if (!m_newRow->isHidden())
        shown.append(m_newRow);
    shown.append(m_list->rows());
    return shown;
}

QList<ListSection::Change> ConversationsSection::changes() const
{
    return { &NotebookSession::conversationsChanged, &NotebookSession::focusChanged,
        &NotebookSession::conversationQueryChanged };
}

void ConversationsSection::sync()
{
    const std::shared_ptr<NotebookSession> current = session();
    m_shown = current ? current->conversations() : QList<Conversation>();
    const QString query = current ? current->conversationQuery() : QString();
    m_focus = current ? current->focus() : NotebookFocus();

    // The text is set only when it differs, with signals blocked, so typing is not disturbed by a
    // write-back of the same text.
    if (m_search->field->text() != query) {
        const QSignalBlocker quiet(m_search->field);
        m_search->field->setText(query);
    }

    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // Resetting to the count makes the list refill its rows through the constructor's callback.
    m_list->reset(m_shown.size());
    m_list->setVisible(!m_shown.isEmpty());

    const bool newShown = current && m_focus.isNewConversation();
    m_newRow->setVisible(newShown);
    // "Nothing found" shows only for a non-empty query with no match; an empty notebook with no
    // query shows no line.
    const bool nothing = m_shown.isEmpty() && !query.isEmpty();
    m_nothing->setVisible(nothing);
    // The rows fill the width: a text under one of them stands centred.
    layout->setAlignment(m_nothing, newShown ? Qt::AlignHCenter : Qt::AlignLeft);
    // When the new row, the list and the line are all hidden, the whole box is hidden so its
    // spacing takes no room.
    m_rowsBox->setVisible(newShown || !m_shown.isEmpty() || nothing);
}

std::optional<NotebookFocus> ConversationsSection::focusOf(qsizetype index) const
{
    // An out-of-range index, such as one from rows gone since the last sync, gives no focus.
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    return NotebookFocus::conversation(m_shown.at(index).id);
}

std::optional<ListSection::RowAction> ConversationsSection::menuAction(qsizetype index) const
{
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    // The conversation is copied into the action, so the action still holds it if m_shown changes
    // before it runs.
    const Conversation conversation = m_shown.at(index);
    return [conversation](NotebookSession& owner) { owner.remove(conversation); };
}

void ConversationsSection::applyScale()
{
    const qreal s = scale();
    m_header->setScale(s);
    m_search->setScale(s);
    // Row spacing is set both on the box layout and inside the list, so gaps between the new row
    // and the list match gaps between list rows.
    m_rowsBox->layout()->setSpacing(pixels(rowSpacing));
    m_newRow->setScale(s);
    m_list->setScale(s);
    m_list->setSpacing(pixels(rowSpacing));
    m_nothing->setFont(Theme::text(nothingTextSize * s));
    m_nothing->setContentsMargins(0, pixels(nothingPaddingY), 0, pixels(nothingPaddingY));
}

} // namespace Zozodadi
