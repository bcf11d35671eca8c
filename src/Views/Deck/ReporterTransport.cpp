#include "Views/Deck/ReporterTransport.h"

#include "Look/Color.h"
#include "Look/MotionPreference.h"
#include "Look/ReporterAssets.h"
#include "Look/ReporterLayout.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/Audio/AudioPlayer.h"
#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckHitArea.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Deck/TapeMotion.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCapStyle.h"
#include "Views/Styles/ReporterKeyStyle.h"
#include "Views/Styles/ReporterKnobFace.h"

#include <QAbstractButton>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>

namespace Zozodadi {

namespace {

const QString stopLabel = QStringLiteral("Parar");
const QString backLabel = QStringLiteral("Voltar 15 segundos");
const QString forwardLabel = QStringLiteral("Avançar 15 segundos");
constexpr double skipSeconds = 15;

// The key symbols stand as tall as a 23-unit glyph.
constexpr qreal keySymbolSide = FormatSymbol::side(23);
// Room past a key for the shadow its cap casts, design units.
constexpr qreal keyShadowRoom = 8;

constexpr QColor legendColour = Color(0xB6B19F);

void drawSpacedText(QPainter& painter, const QRectF& box, const QString& text, QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    painter.setFont(font);
    // The spacing follows the last letter too: without it the word would
    // stand half a spacing left of the middle.
    painter.drawText(box.translated(spacing / 2, 0), Qt::AlignCenter, text);
}

} // namespace

ReporterTransport::ReporterTransport(
    AudioPlayer& player, MotionPreference& motion, ReporterAssets& assets, SymbolIcons& icons, QWidget* parent)
    : ReporterCanvas(parent)
    , m_player(player)
    , m_motion(motion)
    , m_assets(assets)
    , m_icons(icons)
    , m_needle(new ReporterNeedle(*player.meter(), this, &m_frames))
    , m_counter(new ReporterCounter(motion, this, &m_frames))
    , m_knobAngle(player.isPlaying() ? 0 : 180)
{
    resize(ReporterLayout::size.toSize());
    reporterFrame(m_needle, needleFrame.x(), needleFrame.y(), needleFrame.width(), needleFrame.height());
    reporterFrame(m_counter, counterFrame.x(), counterFrame.y(), counterFrame.width(), counterFrame.height());
    m_counter->setAccessibleName(QStringLiteral("Contador"));
    m_counter->setTime(player.time());
    // What the deck prints is there for a screen reader too.
    auto* legend = new PrintedText(this);
    legend->setText(QStringLiteral("MIN   SEG"));
    reporterFrame(legend, legendFrame.x(), legendFrame.y(), legendFrame.width(), legendFrame.height());
    m_statusText = new PrintedText(this);
    reporterFrame(m_statusText, plateFrame.x(), plateFrame.y(), plateFrame.width(), plateFrame.height());

    QAbstractButton* rewind = addHitArea(QStringLiteral("Voltar ao início"), rewindFrame, rewindEdgeFrame, false);
    QAbstractButton* stop = addHitArea(stopLabel, stopFrame, stopEdgeFrame, true);
    QAbstractButton* back = addHitArea(backLabel, backFrame, backEdgeFrame, true);
    QAbstractButton* forward = addHitArea(forwardLabel, forwardFrame, forwardEdgeFrame, true);
    // Last of the four, so the centre wins where it meets a position.
    m_centre = addHitArea({}, centreFrame, {}, true);
    m_backKey = addKey(backLabel, backKeyFrame);
    m_playKey = addKey({}, playKeyFrame);
    m_stopKey = addKey(stopLabel, stopKeyFrame);
    // The keyboard goes round the knob from the left, then along the keys.
    const QList<QWidget*> tabOrder { rewind, back, stop, m_centre, forward, m_backKey, m_playKey, m_stopKey };
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (QAbstractButton* button : { rewind, stop, static_cast<QAbstractButton*>(m_stopKey) })
        connect(button, &QAbstractButton::clicked, &m_player, &AudioPlayer::rewind);
    for (QAbstractButton* button : { back, static_cast<QAbstractButton*>(m_backKey) })
        connect(button, &QAbstractButton::clicked, &m_player, [this] { m_player.skip(-skipSeconds); });
    connect(forward, &QAbstractButton::clicked, &m_player, [this] { m_player.skip(skipSeconds); });
    for (QAbstractButton* button : { m_centre, static_cast<QAbstractButton*>(m_playKey) })
        connect(button, &QAbstractButton::clicked, &m_player, &AudioPlayer::toggle);

    // The audio's polls pace every part of the deck while it plays.
    connect(&m_player, &AudioPlayer::polled, &m_frames, &DeckFrameClock::beat);
    connect(&m_frames, &DeckFrameClock::tick, this, [this] {
        if (!m_turning)
            return;
        redrawReels();
        m_frames.request();
    });

    m_knobTurn.setDuration(knobTurnMs);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_knobTurn.setEasingCurve(easeInOut);
    connect(&m_knobTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        m_knobAngle = angle.toReal();
        update(area(knobFrame));
    });

    connect(&m_player, &AudioPlayer::isPlayingChanged, this, &ReporterTransport::followPlaying);
    connect(&m_player, &AudioPlayer::readyChanged, this, &ReporterTransport::followReady);
    connect(&m_player, &AudioPlayer::loadingChanged, this, &ReporterTransport::followStatus);
    connect(&m_player, &AudioPlayer::timeChanged, this, [this](double time) {
        m_counter->setTime(time);
        // While the clock runs it carries the reels; paused, a seek moves them.
        if (!m_turning)
            redrawReels();
    });
    connect(&m_player, &AudioPlayer::durationChanged, this, &ReporterTransport::redrawReels);
    connect(&m_motion, &MotionPreference::reduceMotionChanged, this, [this] {
        followMotion();
        turnKnob();
    });

    followReady();
    followPlaying();
}

QString ReporterTransport::status(bool loading, bool playing)
{
    if (loading)
        return QStringLiteral("CARREGANDO FITA");
    if (playing)
        return QStringLiteral("REPRODUZINDO");
    return QStringLiteral("ESTÚDIO PORTÁTIL");
}

QAbstractButton* ReporterTransport::addHitArea(
    const QString& label, const QRectF& frame, const QRectF& edgeFrame, bool toolTip)
{
    DeckHitArea* button = nullptr;
    if (frame == centreFrame) {
        QRectF circle(0, 0, centreDiameter, centreDiameter);
        circle.moveCenter(frame.center());
        button = new DeckHitArea(circle, circle, DeckHitArea::Shape::round, this);
    } else {
        button = new DeckHitArea(frame, edgeFrame, DeckHitArea::Shape::box, this);
    }
    button->setAccessibleName(label);
    if (toolTip)
        button->setToolTip(label);
    m_controls.append(button);
    return button;
}

QPushButton* ReporterTransport::addKey(const QString& label, const QRectF& frame)
{
    auto* key = new QPushButton(this);
    ReporterKeyStyle::apply(key);
    key->setFocusPolicy(Qt::TabFocus);
    key->setAccessibleName(label);
    key->setToolTip(label);
    QPalette colours = key->palette();
    colours.setColor(QPalette::ButtonText, Theme::ink);
    key->setPalette(colours);
    reporterFrame(key, frame.x(), frame.y(), frame.width(), frame.height());
    m_controls.append(key);
    return key;
}

std::pair<double, double> ReporterTransport::reelAngles() const
{
    const double elapsed = m_motion.reduceMotion() ? 0 : m_player.transportTime();
    const double duration = m_player.duration();
    return { TapeMotion::degrees(elapsed, duration, false),
        TapeMotion::takeUpRest + TapeMotion::degrees(elapsed, duration, true) };
}

double ReporterTransport::supplyReelDegrees() const
{
    return reelAngles().first;
}

double ReporterTransport::takeUpReelDegrees() const
{
    return reelAngles().second;
}

QRect ReporterTransport::area(const QRectF& frame) const
{
    const qreal s = scale();
    return QRectF(frame.topLeft() * s, frame.size() * s).toAlignedRect();
}

void ReporterTransport::followReady()
{
    const bool ready = m_player.ready();
    for (QAbstractButton* control : std::as_const(m_controls))
        control->setEnabled(ready);
}

void ReporterTransport::followPlaying()
{
    const bool playing = m_player.isPlaying();
    const QString label = playing ? QStringLiteral("Pausar") : QStringLiteral("Reproduzir");
    for (QAbstractButton* button : { m_centre, static_cast<QAbstractButton*>(m_playKey) }) {
        button->setAccessibleName(label);
        SpokenDescription::setToolTip(button, label);
    }
    ReporterCapStyle::setLit(m_playKey, playing);
    refreshKeyIcons();
    turnKnob();
    followMotion();
    followStatus();
}

void ReporterTransport::followStatus()
{
    m_statusText->setText(status(m_player.loading(), m_player.isPlaying()));
    update(area(plateFrame));
}

void ReporterTransport::followMotion()
{
    const bool turning = m_player.isPlaying() && !m_motion.reduceMotion();
    const bool starting = turning && !m_turning;
    m_turning = turning;
    if (starting)
        m_frames.request();
    // Standing, the reels are drawn at their exact angle; the turned
    // pictures wait for the next play.
    if (!turning)
        m_turned.clear();
    redrawReels();
}

void ReporterTransport::redrawReels()
{
    // Each reel only when it would be drawn otherwise than it stands: while
    // they turn, the slower reel keeps its picture for frames on end.
    const std::pair<double, double> angles = reelAngles();
    if (drawnDegrees(angles.first) != m_reelsShown.first)
        update(turningPart(supplyReelFrame));
    if (drawnDegrees(angles.second) != m_reelsShown.second)
        update(turningPart(takeUpReelFrame));
}

double ReporterTransport::drawnDegrees(double degrees) const
{
    const QSize device = (supplyReelFrame.size() * scale() * devicePixelRatioF()).toSize();
    if (!m_turning || !TurnedReels::fit(device))
        return degrees;
    return TurnedReels::degreesOf(TurnedReels::index(degrees));
}

QRegion ReporterTransport::turningPart(const QRectF& frame) const
{
    // Past its spokes' windows the reel is a ring of concentric grooves that
    // looks the same at any angle: only the disc inside it changes as the
    // reel turns. Taken in bands of whole rows that cover the disc, it
    // leaves the corners of the reel's square and most of the ring alone,
    // about a third of the pixels of a frame.
    const qreal radius = frame.width() / 2 * turningRadius * scale();
    const QPointF centre = frame.center() * scale();
    QRegion part;
    for (int band = 0; band < turningBands; ++band) {
        const qreal top = -radius + 2 * radius * band / turningBands;
        const qreal bottom = -radius + 2 * radius * (band + 1) / turningBands;
        // To cover the disc a band is as wide as its widest row, the one
        // nearest the middle.
        const qreal row = (top <= 0 && bottom >= 0) ? 0 : std::min(std::abs(top), std::abs(bottom));
        const qreal half = std::sqrt(std::max<qreal>(0, radius * radius - row * row));
        part += QRectF(centre.x() - half, centre.y() + top, 2 * half, bottom - top).toAlignedRect();
    }
    return part & area(frame);
}

std::optional<std::pair<QImage, QPoint>> ReporterTransport::pictureBeneath() const
{
    const auto* beneath = qobject_cast<const ReporterCanvas*>(parentWidget());
    if (!beneath)
        return std::nullopt;
    QImage picture = beneath->backdrop();
    const QPointF offset = QPointF(pos()) * devicePixelRatioF();
    if (picture.isNull() || offset != QPointF(offset.toPoint()))
        return std::nullopt;
    return std::pair { std::move(picture), offset.toPoint() };
}

QRegion ReporterTransport::paintedInFull() const
{
    const QSize device = (supplyReelFrame.size() * scale() * devicePixelRatioF()).toSize();
    if (!m_turning || device.isEmpty() || !TurnedReels::fit(device) || reelPicture(device).isNull() || !pictureBeneath())
        return {};
    // Each frame composes the turned picture and the backdrop beneath it on
    // every device pixel of the picture's square it repaints, and the
    // turning parts lie well inside the squares.
    return turningPart(supplyReelFrame) + turningPart(takeUpReelFrame);
}

void ReporterTransport::turnKnob()
{
    const qreal target = m_player.isPlaying() ? 0 : 180;
    if (m_motion.reduceMotion()) {
        m_knobTurn.stop();
    } else if (m_knobAngle != target) {
        if (m_knobTurn.state() == QAbstractAnimation::Running && m_knobTurn.endValue().toReal() == target)
            return;
        m_knobTurn.stop();
        m_knobTurn.setStartValue(m_knobAngle);
        m_knobTurn.setEndValue(target);
        m_knobTurn.start();
        return;
    }
    if (m_knobAngle != target) {
        m_knobAngle = target;
        update(area(knobFrame));
    }
}

void ReporterTransport::refreshKeyIcons()
{
    const qreal ratio = devicePixelRatioF();
    const qreal side = keySymbolSide * scale();
    const QSize pixels = (QSizeF(side, side) * ratio).toSize();
    const auto setSymbol = [&](QPushButton* key, const QString& symbol) {
        QPixmap picture = QPixmap::fromImage(m_icons.image(symbol, pixels, Theme::ink));
        picture.setDevicePixelRatio(ratio);
        key->setIcon(QIcon(picture));
        key->setIconSize(QSizeF(side, side).toSize());
    };
    setSymbol(m_backKey, QStringLiteral("backward.end.fill"));
    setSymbol(m_playKey, m_player.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    setSymbol(m_stopKey, QStringLiteral("stop.fill"));
}

void ReporterTransport::resizeEvent(QResizeEvent* event)
{
    ReporterCanvas::resizeEvent(event);
    refreshKeyIcons();
    // The deck takes presses (and paints) only where it has something: its
    // parts, and the focus edges round the marks of its positions.
    QRegion drawn;
    for (const QRectF& frame : { supplyReelFrame, takeUpReelFrame, needleFrame, counterFrame, legendFrame, rewindFrame,
             knobFrame, stopFrame, backFrame, forwardFrame, centreFrame, plateFrame, rewindEdgeFrame, stopEdgeFrame,
             backEdgeFrame, forwardEdgeFrame })
        drawn += area(frame);
    const QRectF keys
        = (backKeyFrame | stopKeyFrame).adjusted(-keyShadowRoom, -keyShadowRoom, keyShadowRoom, keyShadowRoom);
    drawn += area(keys);
    setMask(drawn);
}

QPixmap ReporterTransport::reelPicture(QSize device) const
{
    // None until the assets have it (a first start makes it in the
    // background): the reels are left out meanwhile.
    const QString key = QStringLiteral("zozodadi-reel:%1x%2").arg(device.width()).arg(device.height());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const std::optional<QImage> made = m_assets.ready(ReporterAssets::Art::reel, device);
    return made ? PaintEffects::cached(key, [&] { return *made; }) : QPixmap();
}

void ReporterTransport::paintReels(QPainter& painter, const QRegion& region)
{
    const std::pair<double, double> angles = reelAngles();
    const struct {
        QRectF frame;
        double degrees;
    } reels[] = { { supplyReelFrame, angles.first }, { takeUpReelFrame, angles.second } };
    const qreal s = scale();
    const qreal ratio = devicePixelRatioF();
    double* shownAs[] = { &m_reelsShown.first, &m_reelsShown.second };
    const std::optional<std::pair<QImage, QPoint>> beneath = m_turning ? pictureBeneath() : std::nullopt;
    for (int which = 0; which < 2; ++which) {
        const auto& reel = reels[which];
        const QRect shown = (region & area(reel.frame)).boundingRect();
        if (shown.isEmpty())
            continue;
        *shownAs[which] = drawnDegrees(reel.degrees);
        // Turned from a picture made at the device size: smoother than
        // turning the large bitmap down at once. Its edges are clear, so
        // the turned square needs no antialiasing of its own.
        const qreal perUnit = PaintEffects::deviceScale(painter).height() * s;
        const QSize device = (reel.frame.size() * perUnit).toSize();
        if (device.isEmpty())
            continue;
        // Turning the picture is most of the cost of a frame; while the
        // reels turn, a frame is one of the pictures turned ahead of time,
        // laid on whole device pixels.
        const TurnedReels::Picture turned
            = m_turning ? m_turned.picture(reelPicture(device), TurnedReels::index(reel.degrees)) : TurnedReels::Picture();
        if (!turned.image.isNull()) {
            const QRect at(
                QPoint(qRound(reel.frame.x() * perUnit), qRound(reel.frame.y() * perUnit)), turned.image.size());
            const QRect drawn = QRectF(QPointF(shown.topLeft()) * ratio, QSizeF(shown.size()) * ratio).toAlignedRect() & at;
            // The part of the picture, or of its mirror image, drawn there.
            QRect from = drawn.translated(-at.topLeft());
            if (turned.mirrored)
                from.moveLeft(at.width() - 1 - from.right());
            painter.save();
            painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
            // Over the canvas's picture, each pixel is written once: the
            // canvas left this to the deck (paintedInFull()).
            if (beneath)
                PaintEffects::composeOver(painter, drawn.topLeft(), turned.image, from, beneath->first,
                    drawn.topLeft() + beneath->second, turned.mirrored);
            else if (turned.mirrored)
                PaintEffects::copyInBands(painter, drawn.topLeft(), turned.image.copy(from).mirrored(true, false),
                    QRect(QPoint(0, 0), from.size()));
            else
                PaintEffects::copyInBands(painter, drawn.topLeft(), turned.image, from);
            painter.restore();
            continue;
        }
        const QPixmap picture = reelPicture(device);
        if (picture.isNull())
            continue;
        const QRectF centred(QPointF(-reel.frame.width() / 2, -reel.frame.height() / 2), reel.frame.size());
        PaintEffects::paintInBands(painter, shown, [&] {
            painter.scale(s, s);
            painter.translate(reel.frame.center());
            painter.rotate(std::fmod(reel.degrees, 360.0));
            PaintEffects::drawDevicePicture(painter, centred, picture);
        });
    }
}

void ReporterTransport::paintTexts(QPainter& painter, const QRegion& region) const
{
    const qreal s = scale();
    const auto box = [&](const QRectF& frame) { return QRectF(frame.topLeft() * s, frame.size() * s); };
    if (region.intersects(area(legendFrame))) {
        painter.setPen(legendColour);
        // Each word centred under its pair of wheels.
        for (const auto& [word, first] :
            { std::pair { QStringLiteral("MIN"), 0 }, std::pair { QStringLiteral("SEG"), 2 } }) {
            const qreal centre = counterFrame.x()
                + (ReporterCounter::wheelCentre(first) + ReporterCounter::wheelCentre(first + 1)) / 2;
            const QRectF under(
                centre - legendFrame.width() / 2, legendFrame.y(), legendFrame.width(), legendFrame.height());
            drawSpacedText(painter, box(under), word, Theme::text(9 * s), 1.4 * s);
        }
    }
    if (region.intersects(area(plateFrame))) {
        // Two lines centred as one block, 7 units apart.
        const QFont name = Theme::text(12 * s, QFont::Medium);
        const QFont line = Theme::text(9 * s);
        const qreal nameHeight = QFontMetricsF(name).height();
        const qreal lineHeight = QFontMetricsF(line).height();
        const QRectF plate = box(plateFrame);
        const qreal top = plate.center().y() - (nameHeight + 7 * s + lineHeight) / 2;
        painter.setPen(Theme::inkDim);
        drawSpacedText(
            painter, QRectF(plate.left(), top, plate.width(), nameHeight), QStringLiteral("ZOZODADI"), name, 3 * s);
        drawSpacedText(painter, QRectF(plate.left(), top + nameHeight + 7 * s, plate.width(), lineHeight),
            status(m_player.loading(), m_player.isPlaying()), line, 1.2 * s);
    }
}

void ReporterTransport::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintReels(painter, event->region());
    if (event->region().intersects(area(knobFrame))) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale(), scale());
        ReporterKnobFace::paint(painter, knobFrame, m_knobAngle, 1);
        painter.restore();
    }
    paintTexts(painter, event->region());
}

} // namespace Zozodadi
