#include "Views/Missions/TimelineRow.h"

#include "Look/MotionPreference.h"
#include "Look/Theme.h"
#include "Text/TimeOfDay.h"
#include "Views/Shared/EqualDigits.h"
#include "Views/Shared/WrappedText.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units of the row.
constexpr qreal dotColumn = 18;
constexpr qreal dotSize = 9;
constexpr qreal dotTop = 5;
constexpr qreal spacing = 10;
constexpr qreal lineSpacing = 2;
constexpr qreal haloRest = 15;
constexpr qreal haloSwell = 20;
constexpr int haloPhaseMs = 800;

qreal paddingOf(bool compact)
{
    return compact ? 3 : 5;
}

// The row's own face, which the title takes.
QFont titleFontOf(bool compact, qreal scale)
{
    return Theme::text((compact ? 12 : 13) * scale);
}

QFont timeFontOf(qreal scale)
{
    return Theme::text(11 * scale);
}

QColor colourOf(Step::State state)
{
    switch (state) {
    case Step::State::running:
        return Theme::accent;
    case Step::State::returned:
        return Theme::returned;
    case Step::State::failed:
        return Theme::failure;
    case Step::State::done:
    case Step::State::finished:
    case Step::State::interrupted:
    case Step::State::omitted:
        break;
    }
    return Theme::inkDim;
}

} // namespace

// The state dot with, while its step runs, the pulse behind it: a disc in
// the accent at 0.18 that swells from 15 to 20 units and back, easing in and
// out over 0.8 s each way, and stands still at 15 under reduced motion. The
// pulse runs only while the dot is shown.
class TimelineRow::Dot : public QWidget {
public:
    Dot(Step::State state, MotionPreference& motion, QWidget* parent)
        : QWidget(parent)
        , m_motion(motion)
        , m_state(state)
    {
        m_pulse.setStartValue(0.0);
        m_pulse.setEndValue(1.0);
        m_pulse.setDuration(2 * haloPhaseMs);
        m_pulse.setLoopCount(-1);
        QObject::connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
        QObject::connect(&m_motion, &MotionPreference::reduceMotionChanged, this, [this] { follow(); });
        m_swell.setType(QEasingCurve::BezierSpline);
        m_swell.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(stateLabel(state));
    }

    void setState(Step::State state)
    {
        if (m_state == state)
            return;
        m_state = state;
        setAccessibleName(stateLabel(state));
        follow();
        update();
    }

    // Places the dot in its column for the row's scale and top padding.
    void place(qreal scale, qreal padding)
    {
        m_scale = scale;
        m_padding = padding;
        const qreal bottom = padding + (dotTop + dotSize / 2 + haloSwell / 2 + 1) * scale;
        setGeometry(0, 0, int(std::ceil((2 * haloOverhang + dotColumn) * scale)), int(std::ceil(bottom)));
        update();
    }

    // The pulse's diameter now, in design units; none when it is not shown.
    qreal haloDiameter() const
    {
        if (m_state != Step::State::running)
            return 0;
        if (m_pulse.state() == QAbstractAnimation::Stopped)
            return haloRest;
        // Out and back: the first half of the cycle swells, the second
        // shrinks, each with the same easing.
        const qreal t = m_pulse.currentValue().toReal();
        const qreal phase = t < 0.5 ? 2 * t : 2 - 2 * t;
        return haloRest + (haloSwell - haloRest) * m_swell.valueForProgress(phase);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(static_cast<const TimelineRow*>(parentWidget())->opacity());
        painter.setPen(Qt::NoPen);
        const QPointF centre((haloOverhang + dotColumn / 2) * m_scale, m_padding + (dotTop + dotSize / 2) * m_scale);
        if (const qreal halo = haloDiameter(); halo > 0) {
            QColor glow = Theme::accent;
            glow.setAlphaF(0.18f);
            painter.setBrush(glow);
            painter.drawEllipse(centre, halo / 2 * m_scale, halo / 2 * m_scale);
        }
        painter.setBrush(colourOf(m_state));
        painter.drawEllipse(centre, dotSize / 2 * m_scale, dotSize / 2 * m_scale);
    }

    void showEvent(QShowEvent*) override { follow(); }
    void hideEvent(QHideEvent*) override { follow(); }

private:
    void follow()
    {
        const bool pulse = m_state == Step::State::running && !m_motion.reduceMotion() && isVisible();
        if (pulse && m_pulse.state() != QAbstractAnimation::Running) {
            m_pulse.start();
        } else if (!pulse && m_pulse.state() != QAbstractAnimation::Stopped) {
            m_pulse.stop();
            update();
        }
    }

    MotionPreference& m_motion;
    Step::State m_state;
    QVariantAnimation m_pulse;
    QEasingCurve m_swell;
    qreal m_scale = 1;
    qreal m_padding = 0;
};

struct TimelineRow::Layout {
    QFont titleFont, decidedFont, timeFont;
    QString time;
    qreal left = 0; // of the text column
    qreal padding = 0;
    QStringList title;
    qreal titleLine = 0;
    QStringList decided;
    qreal decidedTop = 0, decidedLine = 0;
    qreal timeLeft = 0;
    qreal height = 0;
    qreal width = 0; // the row's, laid out at

    // The texts shaped once for painting, made at the first paint; drawn
    // with their top left corner where the line's baseline less its
    // font's ascent lies.
    struct Shaped {
        QList<QStaticText> title, decided;
        QList<std::pair<qreal, QStaticText>> time; // each piece after timeLeft
    };
    std::optional<Shaped> shaped;
};

namespace {

QStaticText shapedText(const QString& text)
{
    QStaticText shaped(text);
    // Titles come from outside: never read as markup.
    shaped.setTextFormat(Qt::PlainText);
    return shaped;
}

} // namespace

TimelineRow::TimelineRow(const Step& step, bool compact, MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_compact(compact)
    , m_dot(new Dot(step.state, motion, this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_dot->place(m_scale, paddingOf(m_compact) * m_scale);
    stepChanged();
}

TimelineRow::~TimelineRow() = default;

QString TimelineRow::stateLabel(Step::State state)
{
    switch (state) {
    case Step::State::running:
        return QStringLiteral("em andamento");
    case Step::State::done:
        return QStringLiteral("concluída");
    case Step::State::returned:
        return QStringLiteral("devolvida para revisão");
    case Step::State::failed:
        return QStringLiteral("falhou");
    case Step::State::interrupted:
        return QStringLiteral("interrompida");
    case Step::State::omitted:
        return QStringLiteral("omitidos");
    case Step::State::finished:
        break;
    }
    return QStringLiteral("fim");
}

void TimelineRow::setStep(const Step& step)
{
    if (step == m_step)
        return;
    const bool reflows = step.title != m_step.title || step.decidedBy != m_step.decidedBy || step.at != m_step.at;
    m_step = step;
    m_dot->setState(step.state);
    if (reflows) {
        forgetSizes();
        updateGeometry();
    }
    stepChanged();
}

void TimelineRow::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    m_dot->place(m_scale, paddingOf(m_compact) * m_scale);
    forgetSizes();
    updateGeometry();
    update();
}

void TimelineRow::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(opacity + 1, m_opacity + 1))
        return;
    m_opacity = opacity;
    update();
    m_dot->update();
}

QString TimelineRow::timeText(const Step& step, bool compact)
{
    return TimeOfDay::format(step.at, compact ? TimeOfDay::Style::short_ : TimeOfDay::Style::standard);
}

int TimelineRow::heightFor(const Step& step, bool compact, int width, qreal scale)
{
    return int(std::ceil(layoutOf(step, timeText(step, compact), compact, scale, width).height));
}

void TimelineRow::stepChanged()
{
    // Read in the local time zone, which costs more than the rest of the
    // text: once for the description, the measuring and the paint.
    m_time = timeText(m_step, m_compact);
    setAccessibleName(m_step.title);
    QStringList details;
    if (!m_compact && m_step.decidedBy)
        details.append(QStringLiteral("decidido por ") + *m_step.decidedBy);
    details.append(m_time);
    setAccessibleDescription(details.join(QStringLiteral(", ")));
    update();
}

TimelineRow::Layout TimelineRow::layout(qreal width) const
{
    return layoutOf(m_step, m_time, m_compact, m_scale, width);
}

TimelineRow::Layout TimelineRow::layoutOf(const Step& step, const QString& time, bool compact, qreal scale, qreal width)
{
    const qreal s = scale;
    Layout l;
    l.width = width;
    l.titleFont = titleFontOf(compact, s);
    l.decidedFont = Theme::text(11.5 * s);
    l.timeFont = timeFontOf(s);
    l.time = time;
    l.padding = paddingOf(compact) * s;
    l.left = (haloOverhang + dotColumn + spacing) * s;
    l.timeLeft = width - EqualDigits::width(l.timeFont, l.time);
    // Between title and time: a spacing, the flexible space (at least
    // nothing) and another spacing.
    const qreal textWidth = std::max<qreal>(l.timeLeft - 2 * spacing * s - l.left, 1);

    const QFontMetricsF titleMetrics(l.titleFont);
    l.title = WrappedText::lines(step.title, l.titleFont, textWidth, compact ? 2 : 0);
    l.titleLine = titleMetrics.height();
    qreal textHeight = l.title.size() * l.titleLine;
    if (!compact && step.decidedBy) {
        l.decided = WrappedText::lines(QStringLiteral("decidido por ") + *step.decidedBy, l.decidedFont, textWidth);
        l.decidedLine = QFontMetricsF(l.decidedFont).height();
        l.decidedTop = l.padding + textHeight + lineSpacing * s;
        textHeight += lineSpacing * s + l.decided.size() * l.decidedLine;
    }
    const qreal content = std::max({ textHeight, (dotTop + dotSize) * s, QFontMetricsF(l.timeFont).height() });
    l.height = content + 2 * l.padding;
    return l;
}

int TimelineRow::heightForWidth(int width) const
{
    // Two widths are kept: a scroll area asks with and without its bar.
    for (const auto& [cachedWidth, height] : m_heights)
        if (cachedWidth == width)
            return height;
    Layout measured = layout(width);
    m_heights[1] = m_heights[0];
    m_heights[0] = { width, int(std::ceil(measured.height)) };
    // A list measures a row at the width it is about to give it: the paint
    // then draws the lines laid out here instead of wrapping the texts
    // again.
    if (!m_painted || m_painted->width != this->width())
        m_painted = std::make_unique<Layout>(std::move(measured));
    return m_heights[0].second;
}

void TimelineRow::forgetSizes()
{
    m_heights = { { { -1, 0 }, { -1, 0 } } };
    m_sizeHint = QSize();
    m_painted.reset();
}

QSize TimelineRow::sizeHint() const
{
    if (!m_sizeHint.isValid()) {
        // Wide enough for the title on one line.
        const qreal titleWidth = QFontMetricsF(titleFontOf(m_compact, m_scale)).horizontalAdvance(m_step.title);
        m_fixedWidth = fixedPartsWidth();
        const int width = int(std::ceil(m_fixedWidth + titleWidth));
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return m_sizeHint;
}

QSize TimelineRow::minimumSizeHint() const
{
    // Layouts ask the height for the width they give; this height, the
    // row's at its natural width, only keeps a window from shrinking it.
    const QSize natural = sizeHint();
    return QSize(int(std::ceil(m_fixedWidth)), natural.height());
}

qreal TimelineRow::fixedPartsWidth() const
{
    // Dot column, the spacings around the flexible space, and the time.
    const qreal time = EqualDigits::width(timeFontOf(m_scale), m_time);
    return (haloOverhang + dotColumn + 3 * spacing) * m_scale + time;
}

void TimelineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void TimelineRow::paintEvent(QPaintEvent* event)
{
    // The pulse repaints the dot's corner many times a second; the row has
    // nothing of its own to draw there.
    if (event->rect().right() <= m_dot->geometry().right())
        return;
    if (m_opacity <= 0)
        return;
    if (!m_painted || m_painted->width != width())
        m_painted = std::make_unique<Layout>(layout(width()));
    Layout& l = *m_painted;
    if (!l.shaped) {
        Layout::Shaped& shaped = l.shaped.emplace();
        for (const QString& line : std::as_const(l.title))
            shaped.title.append(shapedText(line));
        for (const QString& line : std::as_const(l.decided))
            shaped.decided.append(shapedText(line));
        for (const EqualDigits::Piece& piece : EqualDigits::pieces(l.timeFont, l.time))
            shaped.time.append({ piece.x, shapedText(piece.text) });
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);

    painter.setFont(l.titleFont);
    // The row standing for steps left out is a note, not a step.
    painter.setPen(m_step.state == Step::State::returned ? Theme::returned
            : m_step.state == Step::State::omitted       ? Theme::inkDim
                                                         : Theme::ink);
    qreal y = l.padding;
    for (const QStaticText& line : std::as_const(l.shaped->title)) {
        painter.drawStaticText(QPointF(l.left, y), line);
        y += l.titleLine;
    }

    painter.setPen(Theme::inkDim);
    if (!l.shaped->decided.isEmpty()) {
        painter.setFont(l.decidedFont);
        qreal decidedY = l.decidedTop;
        for (const QStaticText& line : std::as_const(l.shaped->decided)) {
            painter.drawStaticText(QPointF(l.left, decidedY), line);
            decidedY += l.decidedLine;
        }
    }
    painter.setFont(l.timeFont);
    for (const auto& [x, piece] : std::as_const(l.shaped->time))
        painter.drawStaticText(QPointF(l.timeLeft + x, l.padding), piece);
}

} // namespace Zozodadi
