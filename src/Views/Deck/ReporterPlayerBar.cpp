/*
 * Lays out the position slider, the volume knob, the error line and the readable time text in one
 * row, and paints the time and the speaker glyph itself. Player signals flow into followTime() and
 * followError(). While playing with a frame clock, timeMoved() only marks the time as waiting and
 * asks for a frame, and the clock's tick draws it. layOut() runs on every resize and every error
 * change, since an error line makes the slider's column taller.
 */
#include "Views/Deck/ReporterPlayerBar.h"

#include "Look/Color.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/Audio/AudioPlayer.h"
#include "Text/Clock.h"
#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/DeckFrameClock.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Shared/EqualDigits.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace Zozodadi {

namespace {

constexpr qreal timeSize = 17;
constexpr QColor timeColour = Color(0xABD2EA);
// The speaker symbol stands as tall as a 13-unit glyph.
constexpr qreal glyphSide = FormatSymbol::side(13);
constexpr QColor glyphColour = Color(0xC5C1B7);
constexpr qreal errorSize = 12;
constexpr QColor errorColour = Color(0xF0B7A5);

// Shared by layOut() and ErrorLine::paintEvent(), so the height reserved for the error line
// matches the font it is drawn in.
QFont errorFont(qreal scale)
{
    return Theme::text(errorSize * scale);
}

// The player's error on one line, cut at the end when it is longer than
// the line, with the whole text as its tooltip.
class ErrorLine : public QWidget {
public:
    explicit ErrorLine(QWidget* parent)
        : QWidget(parent)
    {
    }

    void setText(const QString& text)
    {
        // An unchanged text skips the tooltip, the accessible name and the repaint.
        if (m_text == text)
            return;
        m_text = text;
        SpokenDescription::setToolTip(this, OutsideText::toolTip(text));
        setAccessibleName(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFont font = errorFont(designScale(this));
        painter.setFont(font);
        painter.setPen(errorColour);
        const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(QRectF(rect()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
};

} // namespace

ReporterPlayerBar::ReporterPlayerBar(
    AudioPlayer& player, ReporterAssets& assets, SymbolIcons& icons, QWidget* parent, DeckFrameClock* frames)
    : QWidget(parent)
    , m_player(player)
    , m_icons(icons)
    , m_slider(new ReporterSlider(assets, QStringLiteral("Posição da reprodução"), true, this))
    , m_knob(new ReporterVolumeKnob(this))
    , m_error(new ErrorLine(this))
    , m_timeText(new PrintedText(this))
    , m_frames(frames)
{
    // The knob starts at the player's volume; its edits go to the player, and the player's changes
    // come back to the knob.
    m_knob->setValue(player.volume());
    connect(m_knob, &ReporterVolumeKnob::edited, &m_player, &AudioPlayer::setVolume);
    connect(&m_player, &AudioPlayer::volumeChanged, m_knob, &ReporterVolumeKnob::setValue);

    // The duration is read at the moment of each write.
    connect(m_slider, &ReporterSlider::edited, &m_player,
        [this](double position) { m_player.seek(position * m_player.duration()); });
    connect(&m_player, &AudioPlayer::timeChanged, this, &ReporterPlayerBar::timeMoved);
    // Without a clock no tick is connected, and timeMoved() always draws at once because m_frames
    // is null.
    if (m_frames) {
        connect(m_frames, &DeckFrameClock::tick, this, [this] {
            // Clearing the flag as it is read means each waiting time is drawn on one tick only,
            // and a tick with nothing waiting does nothing.
            if (std::exchange(m_timeWaits, false))
                followTime();
        });
    }
    connect(&m_player, &AudioPlayer::durationChanged, this, &ReporterPlayerBar::followTime);
    connect(&m_player, &AudioPlayer::readyChanged, m_slider, &QWidget::setEnabled);
    connect(&m_player, &AudioPlayer::errorChanged, this, &ReporterPlayerBar::followError);

    // Shows the player's present state before any signal arrives.
    m_slider->setEnabled(player.ready());
    followTime();
    followError();
}

QString ReporterPlayerBar::timeText(double time, double duration)
{
    return Clock::format(time) + QStringLiteral(" / ") + Clock::format(duration);
}

double ReporterPlayerBar::position(double time, double duration)
{
    // A zero or negative duration gives 0 rather than dividing by it; 75 s of 600 s gives 0.125.
    return duration > 0 ? time / duration : 0;
}

qreal ReporterPlayerBar::scale() const
{
    return designScale(this);
}

QRectF ReporterPlayerBar::timeBox() const
{
    return QRectF(0, 0, timeWidth * scale(), height());
}

QRectF ReporterPlayerBar::glyphBox() const
{
    const qreal s = scale();
    // The glyph's right edge stands one spacing left of the knob's frame: at scale 1 on an
    // 800-pixel bar, 800 - (76 + 24) = 700.
    const qreal right = width() - (knobFrameWidth + spacing) * s;
    QRectF glyph(0, 0, glyphSide * s, glyphSide * s);
    glyph.moveCenter(QPointF(right - glyph.width() / 2, height() / 2.0));
    return glyph;
}

void ReporterPlayerBar::layOut()
{
    const qreal s = scale();
    const qreal h = height();
    // The knob is centred in its frame, which may stand out of a short bar;
    // its part inside the bar keeps the same centre.
    const QRectF knob(
        width() - knobFrameWidth * s, (h - knobFrameHeight * s) / 2, knobFrameWidth * s, knobFrameHeight * s);
    // Clipped to the bar, so a bar shorter than 56 units keeps only the knob's middle.
    m_knob->setGeometry(knob.toRect() & rect());
    m_timeText->setGeometry(timeBox().toRect());

    const qreal left = (timeWidth + spacing) * s;
    const qreal right = glyphBox().left() - spacing * s;
    const qreal sliderHeight = ReporterSlider::designHeight * s;
    const bool error = !m_player.error().isEmpty();
    const qreal errorHeight = error ? QFontMetricsF(errorFont(s)).height() : 0;
    // The slider, plus the gap and one error line when there is an error, is centred as one
    // column; with no error on a 56-pixel bar at scale 1, top = (56 - 36) / 2 = 10.
    const qreal column = sliderHeight + (error ? errorGap * s + errorHeight : 0);
    const qreal top = (h - column) / 2;
    // Widths are held at 0 when the glyph and the time leave no room between them.
    m_slider->setGeometry(QRectF(left, top, std::max<qreal>(0, right - left), sliderHeight).toRect());
    m_error->setGeometry(
        QRectF(left, top + sliderHeight + errorGap * s, std::max<qreal>(0, right - left), errorHeight).toRect());
}

void ReporterPlayerBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ReporterPlayerBar::timeMoved()
{
    // A time is deferred only while playing and not dragging; a seek or a drag is drawn at once,
    // and the flag is cleared so a later tick does not redraw it.
    if (m_frames && m_player.isPlaying() && !m_slider->isDragging()) {
        m_timeWaits = true;
        m_frames->request();
        return;
    }
    m_timeWaits = false;
    followTime();
}

void ReporterPlayerBar::followTime()
{
    m_slider->setValue(position(m_player.time(), m_player.duration()));
    const QString text = timeText(m_player.time(), m_player.duration());
    // The slider is always moved, but the text and its repaint are skipped while the shown text is
    // unchanged.
    if (text == m_timeShown)
        return;
    m_timeShown = text;
    m_timeText->setText(text);
    update(timeBox().toAlignedRect());
}

void ReporterPlayerBar::followError()
{
    const QString& error = m_player.error();
    // m_error is always the ErrorLine made in the constructor.
    static_cast<ErrorLine*>(m_error)->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Laid out again because the error's presence changes the column's height.
    layOut();
}

void ReporterPlayerBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal s = scale();
    if (event->region().intersects(timeBox().toAlignedRect())) {
        // Lining figures of equal width with a plain zero: the time does not
        // jitter as it runs, and reads as a readout rather than code.
        const QFont font = Theme::text(timeSize * s, QFont::Medium);
        const QFontMetricsF metrics(font);
        const QRectF box = timeBox();
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(timeColour);
        // The baseline sits half of ascent minus descent below the box's centre, which centres the
        // glyphs vertically.
        EqualDigits::draw(painter, font,
            QPointF(box.left(), box.center().y() + (metrics.ascent() - metrics.descent()) / 2), m_timeShown);
    }
    if (event->region().intersects(glyphBox().toAlignedRect()))
        m_icons.paint(painter, glyphBox(), QStringLiteral("speaker.wave.2.fill"), glyphColour);
}

} // namespace Zozodadi
