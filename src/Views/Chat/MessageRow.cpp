#include "Views/Chat/MessageRow.h"

#include "Look/Theme.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/MessageRowLayout.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/QuietButtonStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

using namespace MessageRowLook;

// Characters of the text a screen reader is given with the row's name.
constexpr qsizetype spokenLength = 280;

// Stands in for the chips not made: they are drawn where they stand, so a
// chip brought into sight faster than it could be made still shows.
class MessageRow::ChipArea : public QWidget {
public:
    explicit ChipArea(MessageRow* row)
        : QWidget(row)
        , m_row(row)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_row->paintUnmadeChips(painter, event->rect());
    }

private:
    MessageRow* m_row;
};

MessageRow::MessageRow(Message message, PassageLoader loader, QWidget* parent)
    : MessageRow(std::move(message), std::move(loader), nullptr, parent)
{
}

MessageRow::MessageRow(Message message, PassageLoader loader, std::shared_ptr<const Measure> measure, QWidget* parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_loader(std::move(loader))
    , m_text(new TextBlock(kindOf(m_message), this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text->setSelectable(true);
    // What a screen reader says of the row as the arrows reach it; its text
    // is read in full once Tab enters it.
    setAccessibleName(m_message.role == MessageRole::user ? QStringLiteral("Pergunta") : QStringLiteral("Resposta"));
    setAccessibleDescription(OutsideText::spokenLine(m_message.text, spokenLength));
    m_text->setAccessibleName(accessibleName());
    // Its focus makes the first chips, so the keyboard can go on to them.
    m_text->installEventFilter(this);
    // The chips' sizes left after a new scale are taken after its first
    // frame: a posted call would run in the same pass as that frame.
    m_dueSizes.setSingleShot(true);
    m_dueSizes.setInterval(1);
    connect(&m_dueSizes, &QTimer::timeout, this, [this] { sizeChipsNow(m_sizeDue.size() - 1); });
    m_letGo.setSingleShot(true);
    m_letGo.setInterval(1);
    connect(&m_letGo, &QTimer::timeout, this, [this] { makeChips(Reach::near); });
    if (measure)
        m_scale = measure->scale();

    if (ChatRules::failureLine(m_message)) {
        m_failure = new TextBlock(TextBlock::Kind::plain, this);
        m_failure->setSelectable(true);
        m_retry = new QPushButton(retryText, this);
        QuietButtonStyle::apply(m_retry);
        // Reached from its message's text, as the chips are.
        m_retry->setFocusPolicy(Qt::NoFocus);
        connect(m_retry, &QPushButton::clicked, this, [this] { Q_EMIT retryRequested(m_message); });
    }

    // The chips stand in the row itself: a chip whose size changes asks the
    // row, which moves the chips and leaves the text as it is.
    if (m_message.role == MessageRole::assistant) {
        m_citations = ChatRules::chipOrder(m_message.citations);
        if (!m_citations.isEmpty()) {
            m_chipArea = new ChipArea(this);
            // A chip's size change reaches the row through its area.
            m_chipArea->installEventFilter(this);
        }
        m_shown.resize(m_citations.size());
        m_chips.resize(m_citations.size());
    }
    applyLook(std::move(measure));
}

void MessageRow::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyLook();
}

void MessageRow::applyLook(std::shared_ptr<const Measure> measure)
{
    const qreal s = m_scale;
    const qreal before = m_measure ? m_measure->scale() : 0;
    // The texts of the old look are restyled where only this row and its
    // blocks hold them: a long answer written anew at every scale held the
    // first frame at the new one back by milliseconds, and its block had to
    // take up a new document.
    if (measure && qFuzzyCompare(measure->scale(), s))
        m_measure = std::move(measure);
    else if (m_measure && m_measure.use_count() == 1 && shownOnly(*m_measure))
        m_measure = std::make_shared<const Measure>(m_message, s, *m_measure);
    else
        m_measure = std::make_shared<const Measure>(m_message, s);
    m_measuredWidth = -1;
    // A row placed shows its new look where it is placed next, which its
    // list does at once when the scale changes with the window's size:
    // shown here, its texts would be laid out at the row's old width in
    // their new look, and again at the new one. A row not placed yet shows
    // it at once.
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    m_lookDue = placed;
    if (!placed)
        showLook(nullptr);
    if (m_retry)
        m_retry->updateGeometry();
    for (CitationChip* chip : std::as_const(m_madeChips))
        chip->updateGeometry();
    // The chips not made are sized as they would be: most still say
    // "trecho", as the measure has them. A chip whose passage came is sized
    // by its words, which must be shaped anew at each scale, a long while
    // for hundreds of chips: those far past what the list showed are only
    // estimated, from their size at the old scale, and sized on later turns
    // (placed after the chips in sight, they move none of those).
    const qsizetype exactUpTo = lastChipNearSight();
    const qreal ratio = before > 0 ? s / before : 0;
    const bool estimable = ratio > 0 && m_chipSizes.size() == m_citations.size();
    m_chipSizes.resize(m_citations.size());
    m_sizeDue.fill(false, m_citations.size());
    for (qsizetype i = 0; i < m_citations.size(); ++i) {
        if (m_chips.at(i)) {
            m_chipSizes[i] = QSizeF(m_chips.at(i)->sizeHint());
        } else if (m_shown.at(i) == CitationChip::Shown {}) {
            m_chipSizes[i] = m_measure->m_chips.value(i);
        } else if (i <= exactUpTo || !estimable) {
            m_chipSizes[i] = QSizeF(CitationChip::sizeFor(m_citations.at(i).n, m_shown.at(i), s));
        } else {
            // Every chip of a scale is as tall as the others.
            m_chipSizes[i]
                = QSizeF(std::round(m_chipSizes.at(i).width() * ratio), m_measure->m_chips.value(i).height());
            m_sizeDue[i] = true;
        }
    }
    if (m_sizeDue.contains(true))
        m_dueSizes.start();
    if (!m_madeChips.isEmpty())
        m_letGo.start();
    updateGeometry();
    // The part of the row its list shows was told at the old scale: the
    // list tells it anew as it places the row at the new one, and the chips
    // near it are made then. A row its list does not place again (its width
    // unchanged) takes its look on the next turn.
    if (m_lookDue)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    update();
}

void MessageRow::showLook(const Layout* layout)
{
    m_lookDue = false;
    const qreal s = m_scale;
    if (layout)
        m_text->setContent(m_message.text, textLook(m_message, s), m_measure->m_text, layout->text);
    else
        m_text->setContent(m_message.text, textLook(m_message, s), m_measure->m_text);
    if (!m_failure)
        return;
    const QString line = *ChatRules::failureLine(m_message);
    if (layout)
        m_failure->setContent(line, failureLook(s), m_measure->m_failure, layout->failure);
    else
        m_failure->setContent(line, failureLook(s), m_measure->m_failure);
}

bool MessageRow::readChipSizes()
{
    // Only a chip made can have changed its size.
    bool changed = false;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        if (const CitationChip* chip = m_chips.at(i)) {
            const QSizeF size(chip->sizeHint());
            changed = changed || size != m_chipSizes.at(i);
            m_chipSizes[i] = size;
            m_sizeDue[i] = false;
        }
    }
    return changed;
}

qsizetype MessageRow::lastChipNearSight() const
{
    // Where the chips stood at the old scale: a screen past what was shown
    // holds what will be near sight at the new one, as a rule. A chip that
    // comes near sight still estimated is sized before the chips in sight
    // are placed (makeChips()), so this only saves placing them twice.
    if (!m_chipArea || !m_shownArea || m_chipPlaces.size() != m_citations.size())
        return m_citations.size() - 1;
    const QRect shown = m_shownArea->translated(-m_chipArea->pos());
    return lastChipFrom(shown.bottom() + shown.height());
}

qsizetype MessageRow::lastChipFrom(int y) const
{
    qsizetype last = -1;
    while (last + 1 < m_chipPlaces.size() && m_chipPlaces.at(last + 1).top() <= y)
        ++last;
    return last;
}

bool MessageRow::sizeChipsNow(qsizetype upTo)
{
    const auto end = m_sizeDue.cbegin() + std::min(upTo + 1, m_sizeDue.size());
    if (std::find(m_sizeDue.cbegin(), end, true) == end)
        return false;
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    const int before = placed ? heightForWidth(width()) : 0;
    for (qsizetype i = 0; i <= upTo && i < m_sizeDue.size(); ++i) {
        if (m_sizeDue.at(i)) {
            m_sizeDue[i] = false;
            m_chipSizes[i] = QSizeF(CitationChip::sizeFor(m_citations.at(i).n, m_shown.at(i), m_scale));
        }
    }
    m_measuredWidth = -1;
    if (placed)
        place();
    if (!placed || heightForWidth(width()) != before)
        updateGeometry();
    return true;
}

MessageRow::Layout MessageRow::layout(int width) const
{
    return layoutOf(*m_measure, m_chipSizes, width);
}

int MessageRow::heightForWidth(int width) const
{
    // A list asks at every scroll step: measuring the chips anew each time
    // would make scrolling a long chat slow.
    if (width != m_measuredWidth) {
        m_measuredHeight = layout(width).height;
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize MessageRow::sizeHint() const
{
    const int width = qRound(answerWidth * m_scale);
    return QSize(width, heightForWidth(width));
}

QSize MessageRow::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool MessageRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chipArea && event->type() == QEvent::LayoutRequest) {
        MessageRow::event(event);
        return true;
    }
    if (event->type() == QEvent::FocusIn && watched != m_chipArea)
        makeNearChips();
    return QWidget::eventFilter(watched, event);
}

bool MessageRow::event(QEvent* event)
{
    // A part changed its size: a chip's words arrived, or more of a long
    // text was laid out and its height settled.
    if (event->type() == QEvent::LayoutRequest) {
        // The chips' new sizes move them, the text's new height moves the
        // chips under it; the text is not laid out again for either, and
        // the list hears of it only when the row's height changes.
        const int before = heightForWidth(width());
        const bool chips = readChipSizes();
        m_measuredWidth = -1;
        const int after = heightForWidth(width());
        if (chips || after != before || m_lookDue)
            place();
        if (after != before)
            updateGeometry();
        return true;
    }
    return QWidget::event(event);
}

void MessageRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MessageRow::place()
{
    if (arrange())
        makeNearChips();
}

bool MessageRow::arrange()
{
    // Not given its place yet: laying a long text out at a width it will
    // never have would take long for nothing.
    if (!testAttribute(Qt::WA_Resized) || width() <= 0)
        return false;
    const Layout l = layout(width());
    if (m_lookDue) {
        showLook(&l);
    } else {
        m_text->setGeometry(l.text);
        if (m_failure)
            m_failure->setGeometry(l.failure);
    }
    if (m_retry)
        m_retry->setGeometry(l.retry);
    if (!m_chipArea)
        return false;
    m_chipArea->setGeometry(l.chips);
    // Moving a chip costs a look at every other: the chips move only when
    // their arrangement changed, not when the text above them grew.
    QList<QRect> places;
    places.reserve(m_chipSizes.size());
    for (qsizetype i = 0; i < m_chipSizes.size() && i < l.chipOrigins.size(); ++i) {
        const QPointF origin = l.chipOrigins.at(i);
        places.append(QRect(QPoint(qRound(origin.x()), qRound(origin.y())), m_chipSizes.at(i).toSize()));
    }
    if (places != m_chipPlaces) {
        m_chipPlaces = places;
        for (CitationChip* chip : std::as_const(m_madeChips))
            chip->setGeometry(m_chipPlaces.value(m_chips.indexOf(chip)));
        m_chipArea->update();
    }
    return true;
}

QList<QWidget*> MessageRow::keyStops() const
{
    QList<QWidget*> stops { m_text };
    if (m_failure)
        stops << m_failure << m_retry;
    for (CitationChip* chip : m_madeChips) {
        if (chip->isNamed())
            stops.append(chip);
    }
    return stops;
}

QRect MessageRow::chipRect(qsizetype index) const
{
    if (!m_chipArea || index < 0 || index >= m_chipPlaces.size())
        return {};
    return m_chipPlaces.at(index).translated(m_chipArea->pos());
}

void MessageRow::setShownArea(const QRect& area)
{
    if (m_shownArea == area)
        return;
    m_shownArea = area;
    makeNearChips();
}

void MessageRow::makeNearChips()
{
    // The chips in sight are made at once, the others near it on the next
    // turn: a rescale or a long scroll makes its drawn chips first (those
    // near are drawn as they would look meanwhile).
    makeChips(Reach::sight);
    m_nearChips.request();
}

void MessageRow::makeChips(Reach reach)
{
    // Not placed yet: which chips are near is not known.
    if (!m_chipArea || m_chipPlaces.size() != m_chips.size())
        return;
    // Half a screen above and below what is shown is made; a chip is let
    // go of once a screen away, so a small scroll back and forth does not
    // make and unmake the same chips.
    const QPoint area = m_chipArea->pos();
    const auto around = [&](qreal screens) {
        if (!m_shownArea)
            return QRect(QPoint(0, 0), m_chipArea->size()).adjusted(0, -1, 0, 1);
        const QRect shown = m_shownArea->translated(-area);
        if (shown.isEmpty())
            return QRect();
        const int margin = qRound(screens * shown.height());
        return shown.adjusted(0, -margin, 0, margin);
    };
    const QRect near = around(reach == Reach::sight ? 0 : 0.5), kept = around(1);
    // The chips in sight stand where the chips before them leave room: any
    // of those still estimated is sized first, and the row placed again.
    if (sizeChipsNow(lastChipFrom(near.bottom())))
        return;
    qsizetype focused = -1;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        if (m_chips.at(i) && m_chips.at(i)->hasFocus())
            focused = i;
    }
    // A chip pressed or showing its passage is kept: let go of, it would
    // vanish under the user's hand.
    const auto inUse = [](const CitationChip& chip) {
        const PassagePopover* popover = chip.popover();
        return chip.isDown() || (popover && popover->isVisible());
    };
    const qsizetype last = m_chips.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QRect& place = m_chipPlaces.at(i);
        CitationChip* chip = m_chips.at(i);
        const bool held = i == 0 || i == last || (focused >= 0 && std::abs(i - focused) <= 1) || (chip && inUse(*chip));
        if (!chip && (held || place.intersects(near)))
            makeChip(i);
        else if (chip && !held && !place.intersects(kept) && !m_letGo.isActive())
            unmakeChip(i);
    }
}

void MessageRow::makeChip(qsizetype index)
{
    auto* chip = new CitationChip(m_citations.at(index), m_loader, m_chipArea);
    // Tab reaches it from its message's text (the list's ItemArea), never
    // through Qt's chain, where a chip made late stands past everything.
    chip->setNamedFocusPolicy(Qt::ClickFocus);
    chip->setShown(m_shown.at(index));
    connect(chip, &CitationChip::shownChanged, this, [this, chip] {
        if (const qsizetype i = m_chips.indexOf(chip); i >= 0)
            m_shown[i] = chip->shown();
    });
    // Its focus makes its neighbours, so the keyboard can go on to them.
    chip->installEventFilter(this);
    m_chips[index] = chip;
    // The keyboard walks the chips in the order shown, whatever the order
    // they were made in.
    qsizetype before = index - 1;
    while (before >= 0 && !m_chips.at(before))
        --before;
    if (before >= 0)
        setTabOrder(m_chips.at(before), chip);
    m_madeChips.clear();
    for (CitationChip* made : std::as_const(m_chips)) {
        if (made)
            m_madeChips.append(made);
    }
    chip->setGeometry(m_chipPlaces.value(index));
    chip->show();
}

void MessageRow::unmakeChip(qsizetype index)
{
    CitationChip* chip = m_chips.at(index);
    m_chips[index] = nullptr;
    m_madeChips.removeOne(chip);
    delete chip;
}

void MessageRow::paintUnmadeChips(QPainter& painter, const QRect& area) const
{
    for (qsizetype i = 0; i < m_chipPlaces.size() && i < m_chips.size(); ++i) {
        const QRect& place = m_chipPlaces.at(i);
        if (!m_chips.at(i) && place.intersects(area))
            CitationChip::paint(painter, place, m_citations.at(i).n, m_shown.at(i), m_scale);
    }
}

void MessageRow::paintEvent(QPaintEvent*)
{
    if (m_message.role == MessageRole::assistant)
        return;
    const Layout l = layout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card);
    painter.drawPath(bubblePath(QRectF(l.bubble), m_scale));
}

} // namespace Zozodadi