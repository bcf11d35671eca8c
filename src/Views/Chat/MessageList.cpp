#include "Views/Chat/MessageList.h"

#include "Look/Theme.h"
#include "Text/LayoutSafe.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Chat/Thinking.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Styles/PaneLook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMultiHash>
#include <algorithm>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal inset = 8;
constexpr qreal spacing = 18;
constexpr qreal introductionDrop = 60;
constexpr qreal answerWidth = 640;
// As wide as the introduction's message, whose place it takes.
constexpr qreal failureWidth = 420;

const QString introductionSymbol = QStringLiteral("bubble.left.and.text.bubble.right");

} // namespace

MessageList::MessageList(SymbolIcons& icons, QWidget* parent)
    : QWidget(parent)
    , m_icons(icons)
    , m_failure(new QLabel(this))
    , m_thinking(new Thinking(icons, this))
{
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette colours = m_failure->palette();
    colours.setColor(QPalette::WindowText, Theme::failure);
    m_failure->setPalette(colours);
    m_failure->setFont(Theme::text(bodyTextSize));
    m_failure->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_thinking->hide();
}

MessageList::~MessageList() = default;

void MessageList::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    if (m_introduction)
        m_introduction->setScale(scale);
    m_failure->setFont(Theme::text(bodyTextSize * scale));
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.row)
            entry.row->setScale(scale);
    }
    m_thinking->setScale(scale);
    // Placed again on a later turn, unless resized first, as the list is
    // when the scale changes with the window's size: placed here, at its old
    // width, its rows would lay their texts out there for nothing.
    updateGeometry();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

EmptyState* MessageList::introduction() const
{
    return m_introduction;
}

void MessageList::setIntroduction(const std::optional<ChatRules::Introduction>& introduction)
{
    if (introduction == m_introductionWords)
        return;
    delete m_introduction;
    m_introduction = nullptr;
    m_introductionWords = introduction;
    if (introduction) {
        m_introduction = new EmptyState(m_icons, introductionSymbol, introduction->title, introduction->message, this);
        m_introduction->setScale(m_scale);
        m_introduction->show();
    }
    relayout();
}

QLabel* MessageList::loadFailure() const
{
    return m_failure->isHidden() ? nullptr : m_failure;
}

void MessageList::setLoadFailure(const std::optional<QString>& failure)
{
    if (failure.has_value() == !m_failure->isHidden() && m_failure->text() == failure.value_or(QString()))
        return;
    m_failure->setText(failure.value_or(QString()));
    m_failure->setAccessibleName(failure.value_or(QString()));
    m_failure->setVisible(failure.has_value());
    relayout();
}

void MessageList::setMessages(const QList<Message>& messages, const PassageLoader& loader)
{
    m_loader = loader;
    QList<Entry> old = std::move(m_entries);
    m_entries.clear();
    QMultiHash<QString, qsizetype> byID;
    for (qsizetype i = 0; i < old.size(); ++i)
        byID.insert(old.at(i).message.id, i);
    QList<bool> kept(old.size(), false);
    for (const Message& message : messages) {
        const auto [first, last] = byID.equal_range(message.id);
        const auto same = std::find_if(first, last, [&](qsizetype i) { return old.at(i).message == message; });
        if (same == last) {
            Message shown = message;
            shown.text = LayoutSafe::text(message.text);
            m_entries.append(Entry { message, std::move(shown) });
            continue;
        }
        kept[*same] = true;
        m_entries.append(std::move(old[*same]));
        byID.erase(same);
    }
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (!kept.at(i))
            delete old.at(i).row;
    }
    relayout();
}

void MessageList::setThinking(bool thinking)
{
    if (thinking == !m_thinking->isHidden())
        return;
    m_thinking->setVisible(thinking);
    relayout();
}

qsizetype MessageList::madeCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) { return entry.row; });
}

int MessageList::heightOf(const Entry& entry, int width) const
{
    if (entry.row)
        return entry.row->heightForWidth(width);
    if (entry.measuredWidth != width || !qFuzzyCompare(entry.measuredScale, m_scale)) {
        if (!entry.measure || !qFuzzyCompare(entry.measure->scale(), m_scale))
            entry.measure = std::make_shared<const MessageRow::Measure>(entry.shown, m_scale);
        entry.measuredHeight = entry.measure->heightForWidth(width);
        entry.measuredWidth = width;
        entry.measuredScale = m_scale;
    }
    return entry.measuredHeight;
}

MessageList::Placement MessageList::placement(int width) const
{
    const qreal s = m_scale;
    const int margin = qRound(inset * s);
    const int gap = qRound(spacing * s);
    const int inner = std::max(1, width - 2 * margin);
    Placement p;
    int y = margin;
    bool first = true;
    const auto next = [&](int height) {
        if (!first)
            y += gap;
        first = false;
        const QRect area(margin, y, inner, height);
        y += height;
        return area;
    };
    if (m_introduction) {
        const int drop = qRound(introductionDrop * s);
        p.introduction = next(drop + m_introduction->heightForWidth(inner)).adjusted(0, drop, 0, 0);
    }
    if (!m_failure->isHidden()) {
        const int drop = qRound(introductionDrop * s);
        const int wide = std::min(inner, qRound(failureWidth * s));
        p.failure = next(drop + m_failure->heightForWidth(wide)).adjusted(0, drop, 0, 0);
        p.failure.setLeft(p.failure.left() + (inner - wide) / 2);
        p.failure.setWidth(wide);
    }
    for (const Entry& entry : m_entries)
        p.rows.append(next(heightOf(entry, inner)));
    if (!m_thinking->isHidden()) {
        const QSize hint = m_thinking->sizeHint();
        p.thinking = next(hint.height());
        p.thinking.setWidth(std::min(inner, hint.width()));
    }
    p.height = y + margin;
    return p;
}

int MessageList::heightForWidth(int width) const
{
    return placement(width).height;
}

QSize MessageList::sizeHint() const
{
    // As wide as an answer; once placed, as tall as it stands. Its scroll
    // area and the pane's layout ask at every change of size, also while the
    // list is still at its old width: measured there, or at a width it is
    // never shown at, an answer would be laid out for nothing. The scroll
    // area sizes the list by its height for the width, not by this.
    const int width = qRound((answerWidth + 2 * inset) * m_scale);
    return QSize(width, testAttribute(Qt::WA_Resized) ? height() : heightForWidth(width));
}

QRect MessageList::rowRect(qsizetype index) const
{
    return placement(width()).rows.value(index);
}

qsizetype MessageList::itemReaching(int y) const
{
    const QList<QRect> rows = placement(width()).rows;
    return std::partition_point(rows.cbegin(), rows.cend(), [y](const QRect& row) { return row.bottom() < y; })
        - rows.cbegin();
}

QList<QWidget*> MessageList::stopsOf(qsizetype index) const
{
    const MessageRow* made = row(index);
    return made ? made->keyStops() : QList<QWidget*> {};
}

void MessageList::makeItem(qsizetype index)
{
    if (index < 0 || index >= m_entries.size() || m_entries.at(index).row)
        return;
    make(m_entries[index]);
    place();
    m_entries.at(index).row->show();
}

QRect MessageList::thinkingRect() const
{
    return placement(width()).thinking;
}

QRect MessageList::shownArea() const
{
    const QWidget* viewport = parentWidget();
    if (!viewport || !isVisible())
        return {};
    return QRect(mapFromParent(QPoint(0, 0)), viewport->size()) & rect();
}

MessageRow* MessageList::make(Entry& entry)
{
    std::shared_ptr<const MessageRow::Measure> measure = std::move(entry.measure);
    if (measure && !qFuzzyCompare(measure->scale(), m_scale))
        measure.reset();
    if (!measure)
        measure = std::make_shared<const MessageRow::Measure>(entry.shown, m_scale);
    entry.row = new MessageRow(entry.shown, m_loader, std::move(measure), this);
    connect(entry.row, &MessageRow::retryRequested, this, &MessageList::retryRequested);
    return entry.row;
}

void MessageList::relayout()
{
    // The height the scroll area would give on its next turn, at once, so
    // the list can be scrolled to a row just added.
    if (const QWidget* viewport = parentWidget()) {
        const int height = std::max(viewport->height(), heightForWidth(width()));
        if (height != this->height())
            resize(width(), height);
    }
    updateGeometry();
    place();
}

void MessageList::place()
{
    if (m_placing)
        return;
    m_placing = true;
    const Placement p = placement(width());
    const QRect shown = shownArea();
    if (m_introduction)
        m_introduction->setGeometry(p.introduction);
    if (!m_failure->isHidden())
        m_failure->setGeometry(p.failure);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        const QRect area = p.rows.at(i);
        // A row is placed before it shows: shown without a size, it and
        // its texts would first take their natural sizes, a long answer
        // laid out for nothing.
        const bool made = !entry.row && area.intersects(shown);
        if (made)
            make(entry);
        if (entry.row) {
            // Its chips are made near what is shown, before it is placed:
            // placed first, it would make them all.
            entry.row->setShownArea(shown.translated(-area.topLeft()));
            entry.row->setGeometry(area);
        }
        if (made)
            entry.row->show();
    }
    if (!m_thinking->isHidden())
        m_thinking->setGeometry(p.thinking);
    m_placing = false;
}

bool MessageList::event(QEvent* event)
{
    // A row's height changed (its chips' words arrived, a row was made).
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        return true;
    }
    return QWidget::event(event);
}

void MessageList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Scrolled: rows may have come on screen.
    place();
}

void MessageList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MessageList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

} // namespace Zozodadi
