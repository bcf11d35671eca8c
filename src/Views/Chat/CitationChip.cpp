#include "Views/Chat/CitationChip.h"

#include "Look/Theme.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Chat/VisibleAreaWatch.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/PassageLabel.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal badgeSide = 17;
// Room the number keeps to the capsule's round ends once it outgrows the
// smallest badge, as from three digits on.
constexpr qreal badgePadding = 3;
constexpr qreal labelLimit = 260;
constexpr qreal leadingInset = 3;
constexpr qreal trailingInset = 8;
constexpr qreal verticalInset = 3;
constexpr qreal gap = 5;

// The words of a chip whose passage has not arrived, and of one whose
// passage could not be had.
const QString unloadedLabel = QStringLiteral("trecho");
const QString failedLabel = QStringLiteral("trecho indisponível");

// The areas whose chips' asks are held; few at a time, and only on the GUI
// thread.
QList<QPointer<QWidget>>& heldAreas()
{
    static QList<QPointer<QWidget>> areas;
    return areas;
}

} // namespace

const QString CitationChip::failureText = QStringLiteral("Não foi possível carregar este trecho.");

struct CitationChip::Metrics {
    qreal scale;
    bool failed;
    QFont badgeFont;
    QFont labelFont;
    QString number;
    QString label; // elided to fit
    QRectF badge;
    QRectF labelArea;
    QSize size;
};

CitationChip::CitationChip(Citation citation, PassageLoader loader, QWidget* parent)
    : QAbstractButton(parent)
    , m_citation(std::move(citation))
    , m_loader(std::move(loader))
    , m_watch(new VisibleAreaWatch(this))
{
    setCursor(Qt::PointingHandCursor);
    // Its words are cut at their own limit, not by a layout that is short
    // of room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ReporterPressStyle::apply(this);
    static const bool followsTheFocus = [] {
        connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (now)
                askNextTo(now);
        });
        return true;
    }();
    Q_UNUSED(followsTheFocus);
    m_namedFocus = focusPolicy();
    setShown({});
    connect(m_watch, &VisibleAreaWatch::onScreenChanged, this, &CitationChip::onScreenChanged);
    connect(this, &QAbstractButton::clicked, this, &CitationChip::openPopover);
}

CitationChip::~CitationChip()
{
    // Nothing may call back into the chip while its base class tears down.
    delete m_watch;
    delete m_popover;
}

QString CitationChip::labelText(const Shown& shown)
{
    if (shown.passage)
        return OutsideText::oneLine(PassageLabel::chip(*shown.passage));
    return shown.failed ? failedLabel : unloadedLabel;
}

CitationChip::Metrics CitationChip::metrics() const
{
    return measure(m_citation.n, m_shown, designScale(this));
}

QSize CitationChip::unloadedSize(qint64 number, qreal scale)
{
    return measure(number, Shown {}, scale).size;
}

QSize CitationChip::sizeFor(qint64 number, const Shown& shown, qreal scale)
{
    return measure(number, shown, scale).size;
}

namespace {

// The faces and the cut words of a chip at a scale. An answer measures
// hundreds of chips at once, nearly all with the same words ("trecho"):
// shaping the words and finding the faces once for all of them matters.
struct Words {
    QFont badgeFont;
    QFont labelFont;
    qreal badgeHeight;
    QString label;
    QSizeF labelSize;
};

const Words& wordsAt(const QString& words, qreal scale)
{
    // Passages' words come from outside: the table is emptied once it
    // holds more than a long answer's worth.
    static QHash<std::pair<QString, qreal>, Words> known;
    const std::pair<QString, qreal> key { words, scale };
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= 1024)
        known.clear();
    // A new scale measures every chip's words again, in the turn that
    // rescales the window: words that fit are shaped once, not twice.
    Words w;
    w.badgeFont = Theme::text(10.5 * scale, QFont::DemiBold);
    w.labelFont = Theme::text(11.5 * scale);
    const QFontMetricsF badgeMetrics(w.badgeFont), labelMetrics(w.labelFont);
    w.badgeHeight = badgeMetrics.height();
    const qreal limit = labelLimit * scale;
    const qreal advance = labelMetrics.horizontalAdvance(words);
    w.label = advance <= limit ? words : labelMetrics.elidedText(words, Qt::ElideRight, limit);
    w.labelSize = QSizeF(
        advance <= limit ? advance : std::min(limit, labelMetrics.horizontalAdvance(w.label)), labelMetrics.height());
    return *known.insert(key, std::move(w));
}

// The width of a chip's number in the badge's face, asked for every chip of
// an answer at each new scale: shaping hundreds of numbers held the first
// frame at that scale back. The face kerns its digits in pairs and nothing
// more, so a number is as wide as its digits and the kerning of each two
// neighbours, which are shaped once per pixel size (ChipNumberTest holds the
// face to that).
qreal numberWidth(const QString& number, const QFont& badgeFont)
{
    struct Digits {
        std::array<qreal, 10> width {};
        // Between two digits, shaped when a number first has them side by
        // side; NaN until then.
        std::array<qreal, 100> kerning {};
    };
    // By the badge face's pixel size, its only property that varies; a few
    // in a session, and the table is emptied before it holds many.
    static QHash<int, Digits> bySize;
    const auto shaped = [&badgeFont](const QString& text) { return QFontMetricsF(badgeFont).horizontalAdvance(text); };
    const bool digitsOnly = std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number.isEmpty() || !digitsOnly)
        return shaped(number);
    const int pixels = badgeFont.pixelSize();
    auto found = bySize.find(pixels);
    if (found == bySize.end()) {
        if (bySize.size() >= 64)
            bySize.clear();
        Digits digits;
        for (int d = 0; d < 10; ++d)
            digits.width[d] = shaped(QString(QChar(u'0' + d)));
        digits.kerning.fill(std::numeric_limits<qreal>::quiet_NaN());
        found = bySize.insert(pixels, digits);
    }
    Digits& digits = *found;
    qreal width = 0;
    int previous = -1;
    for (const QChar c : number) {
        const int d = c.unicode() - u'0';
        width += digits.width[d];
        if (previous >= 0) {
            qreal& kerning = digits.kerning[previous * 10 + d];
            if (std::isnan(kerning)) {
                const QString pair = QString(QChar(u'0' + previous)) + QChar(u'0' + d);
                kerning = shaped(pair) - digits.width[previous] - digits.width[d];
            }
            width += kerning;
        }
        previous = d;
    }
    return width;
}

} // namespace

CitationChip::Metrics CitationChip::measure(qint64 number, const Shown& shown, qreal scale)
{
    Metrics m;
    m.scale = scale;
    m.failed = !shown.passage && shown.failed;
    const qreal s = m.scale;
    const Words& cut = wordsAt(labelText(shown), s);
    m.badgeFont = cut.badgeFont;
    m.labelFont = cut.labelFont;
    m.number = QString::number(number);
    m.label = cut.label;

    const QSizeF badge(std::max(badgeSide * s, numberWidth(m.number, m.badgeFont) + 2 * badgePadding * s),
        std::max(badgeSide * s, cut.badgeHeight));
    const QSizeF label = cut.labelSize;
    const qreal rowHeight = std::max(badge.height(), label.height());
    const qreal height = std::ceil(rowHeight + 2 * verticalInset * s);
    const qreal width = std::ceil((leadingInset + gap + trailingInset) * s + badge.width() + label.width());
    m.size = QSize(int(width), int(height));
    const qreal middle = height / 2;
    m.badge = QRectF(QPointF(leadingInset * s, middle - badge.height() / 2), badge);
    m.labelArea = QRectF(QPointF(m.badge.right() + gap * s, middle - label.height() / 2), label);
    return m;
}

QString CitationChip::label() const
{
    return metrics().label;
}

QSize CitationChip::sizeHint() const
{
    // Asked for each chip whenever an answer's chips are arranged: measured
    // again only when the words or the scale changed.
    const qreal scale = designScale(this);
    if (!m_sizeHint.isValid() || !qFuzzyCompare(scale, m_laidOutScale)) {
        m_sizeHint = measure(m_citation.n, m_shown, scale).size;
        m_laidOutScale = scale;
    }
    return m_sizeHint;
}

void CitationChip::paintEvent(QPaintEvent*)
{
    const Metrics m = metrics();
    // The design space was rescaled since the chip was last measured.
    if (!qFuzzyCompare(m.scale, m_laidOutScale))
        updateGeometry();
    QPainter painter(this);
    paint(painter, m, width());
}

void CitationChip::paint(QPainter& painter, const QRect& place, qint64 number, const Shown& shown, qreal scale)
{
    painter.save();
    painter.translate(place.topLeft());
    paint(painter, measure(number, shown, scale), place.width());
    painter.restore();
}

void CitationChip::paint(QPainter& painter, const Metrics& m, int width)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor wash = Theme::accent;
    wash.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    const qreal radius = m.badge.height() / 2;
    painter.drawRoundedRect(m.badge, radius, radius);

    painter.setFont(m.badgeFont);
    painter.setPen(Theme::accent);
    painter.drawText(m.badge, Qt::AlignCenter, m.number);

    // Given less room than it asked for, the label is cut at the edge it
    // has, still with an ellipsis.
    QRectF labelArea = m.labelArea;
    QString shown = m.label;
    if (width < m.size.width()) {
        labelArea.setRight(width - trailingInset * m.scale);
        shown = QFontMetricsF(m.labelFont).elidedText(m.label, Qt::ElideRight, labelArea.width());
    }
    painter.setFont(m.labelFont);
    painter.setPen(m.failed ? Theme::failure : Theme::inkDim);
    painter.drawText(labelArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

bool CitationChip::hitButton(const QPoint& position) const
{
    // The capsule around the badge and the label.
    QPainterPath capsule;
    const QRectF area(rect());
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    return capsule.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void CitationChip::setShown(Shown shown)
{
    // A passage that arrived is what the chip shows, whatever came before.
    if (shown.passage)
        shown.failed = false;
    const bool changed = shown != m_shown;
    m_shown = std::move(shown);
    const std::optional<PassageView>& passage = m_shown.passage;
    const QString brief = passage ? PassageLabel::shortLabel(*passage) : QString();
    const QString help = passage ? brief : m_shown.failed ? failureText : QString();
    SpokenDescription::setToolTip(this, OutsideText::toolTip(help));
    setAccessibleName(QStringLiteral("Citação ") + QString::number(m_citation.n) + QStringLiteral(": ")
        + (passage ? brief : labelText(m_shown)));
    // Until it is named the chip takes the focus from a click only: Tab and
    // Shift+Tab pass it by, and it keeps its place in the keyboard's order,
    // which Qt sets only for a widget that takes the focus some way.
    setFocusPolicy(isNamed() ? m_namedFocus : Qt::ClickFocus);
    if (!changed)
        return;
    m_sizeHint = QSize();
    updateGeometry();
    update();
    if (m_popover) {
        m_popover->setPassage(m_shown.passage);
        m_popover->setFailed(m_shown.failed);
    }
    Q_EMIT shownChanged();
}

void CitationChip::onScreenChanged(bool onScreen)
{
    if (onScreen && !asksHeld())
        ask();
}

bool CitationChip::asksHeld() const
{
    QList<QPointer<QWidget>>& areas = heldAreas();
    areas.removeAll(nullptr);
    if (areas.isEmpty())
        return false;
    for (const QWidget* at = parentWidget(); at; at = at->parentWidget()) {
        if (areas.contains(at))
            return true;
    }
    return false;
}

void CitationChip::holdAsks(QWidget* area, bool held)
{
    QList<QPointer<QWidget>>& areas = heldAreas();
    const bool was = areas.contains(area);
    if (held == was)
        return;
    if (held) {
        areas.append(area);
        return;
    }
    areas.removeAll(area);
    for (CitationChip* chip : area->findChildren<CitationChip*>()) {
        if (chip->m_watch->isOnScreen() && !chip->asksHeld())
            chip->ask();
    }
}

void CitationChip::setNamedFocusPolicy(Qt::FocusPolicy policy)
{
    m_namedFocus = policy;
    setFocusPolicy(isNamed() ? m_namedFocus : Qt::ClickFocus);
}

void CitationChip::askNextTo(QWidget* focus)
{
    // The chain of the focus holds every widget: the next stop either way is
    // the first one the keyboard could reach, or a chip that could be
    // reached once named. Few steps lie between two stops; the walk is
    // bounded all the same.
    constexpr int steps = 64;
    for (const bool forward : { true, false }) {
        QWidget* next = focus;
        for (int step = 0; step < steps; ++step) {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            if (!next || next == focus)
                break;
            if (!next->isVisible())
                continue;
            if (auto* chip = qobject_cast<CitationChip*>(next)) {
                chip->ask();
                break;
            }
            if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled())
                break;
        }
    }
}

void CitationChip::ask()
{
    // One ask at a time, and none once the passage is here: a chip that
    // moves in and out of sight while its answer is on its way keeps
    // waiting for that answer.
    if (m_asking || m_shown.passage)
        return;
    m_asking = true;
    load(this, m_loader, m_citation.passageId);
}

QCoro::Task<> CitationChip::load(QPointer<CitationChip> chip, PassageLoader loader, QString passageId)
{
    std::optional<PassageView> passage = co_await loader(passageId);
    CitationChip* self = chip.data();
    if (!self)
        co_return;
    self->m_asking = false;
    const bool failed = !passage;
    self->setShown({ std::move(passage), failed });
}

void CitationChip::openPopover()
{
    if (!m_popover) {
        m_popover = new PassagePopover(this);
        m_popover->setPassage(m_shown.passage);
        m_popover->setFailed(m_shown.failed);
    }
    m_popover->open();
}

} // namespace Zozodadi
