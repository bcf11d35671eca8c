/*
 * Takes the reporter review's snapshots. Each one shows a widget as a frameless window at a fixed
 * size, waits for it to settle, grabs it and writes it as a PNG into the folder, one coroutine
 * step after another. capture loads the review sample into the model's player and seeks to a fixed
 * position. It then shoots the main content on each page, once while playing muted, then the
 * production inspector and two drawn sheets of key and knob faces. Any failure (folder, player
 * error, wrong size, encoding, writing) throws SnapshotError and ends the run.
 */
#include "App/ReviewSnapshots.h"

#include "App/MainContent.h"
#include "Look/ReporterLayout.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/ReporterReview.h"
#include "Services/WholeFile.h"
#include "Text/SystemReason.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterControlFace.h"
#include "Views/Styles/ReporterKnobFace.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QBuffer>
#include <QWidget>
#include <array>
#include <memory>

namespace Zozodadi::ReviewSnapshots {

namespace {

using namespace std::chrono_literals;

constexpr QSize faceSize { 1296, 864 };
// The smallest face the layout allows, so that one script snapshot shows the layout at its
// minimum.
const QSize smallestFace = ReporterLayout::minimum.toSize();
constexpr QSize inspectorSize { 540, 750 };
constexpr QSize controlsSize { 640, 140 };
constexpr QSize knobsSize { 684, 189 };
// settle is how long a shown window gets to lay out and draw before it is grabbed; playing is how
// long the deck runs before the playing snapshot.
constexpr auto settle = 250ms;
constexpr auto playing = 400ms;
// The value handed to seek before the script snapshots.
constexpr double reviewPosition = 6;

// A sheet over the window background: its picture is painted by `draw`.
class Sheet : public QWidget {
public:
    using Drawing = void (*)(QPainter&, const QRect&);

    // The drawing is a plain function pointer called on every paint, so it carries no state and
    // must not be null.
    explicit Sheet(Drawing drawing)
        : m_drawing(drawing)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Theme::background);
        m_drawing(painter, rect());
    }

private:
    Drawing m_drawing;
};

QFont systemFont(int pixels)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

struct KeySample {
    const char* label;
    bool on;
    bool pressed;
};

// Each combination of on and pressed once, drawn left to right in this order.
constexpr std::array<KeySample, 4> keySamples { {
    { "Desligado", false, false },
    { "Ligado", true, false },
    { "Pressionado", false, true },
    { "Ligado + pressão", true, true },
} };

// The four key samples side by side, centred in `area`.
void drawControlStates(QPainter& painter, const QRect& area)
{
    constexpr int keyWidth = 95, keyHeight = 60, gap = 20, inset = 24, spacing = 6;
    const QFont symbol = systemFont(20), caption = systemFont(11);
    const int captionHeight = QFontMetrics(caption).height();
    // Four keys give 4 × 95 + 3 × 20 + 2 × 24 = 500 points wide; the height is 60 + 6 + caption
    // height + 48.
    const int width = int(keySamples.size()) * keyWidth + (int(keySamples.size()) - 1) * gap + 2 * inset;
    const int height = keyHeight + spacing + captionHeight + 2 * inset;
    // On the 640 × 140 sheet the block's left edge lands at (640 - 500) / 2 = 70.
    const QPoint origin(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
    int x = origin.x() + inset;
    for (const KeySample& sample : keySamples) {
        const QRectF key(x, origin.y() + inset, keyWidth, keyHeight);
        painter.save();
        // A pressed key's face and symbol sit 1.5 points lower; restore undoes this before the
        // caption is drawn.
        if (sample.pressed)
            painter.translate(0, 1.5);
        ReporterControlFace::paint(painter, key, sample.on, sample.pressed);
        painter.setFont(symbol);
        painter.setPen(Theme::ink);
        painter.drawText(ReporterControlFace::topFace(key), Qt::AlignCenter, QStringLiteral("▶"));
        painter.restore();
        painter.setFont(caption);
        painter.setPen(Theme::ink);
        // The caption box is one gap wider than the key, reaching half a gap into each neighbour's
        // spacing.
        const QRectF text(x - gap / 2, key.bottom() + spacing, keyWidth + gap, captionHeight);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(sample.label));
        x += keyWidth + gap;
    }
}

void drawKnobs(QPainter& painter, const QRect& area)
{
    constexpr int side = 141, gap = 24, inset = 24;
    // Four knobs take 24 + 4 × 141 + 3 × 24 = 660 of the sheet's 684 points, and 24 + 141 = 165 of
    // its 189 in height.
    constexpr std::array<qreal, 4> angles { -135, -45, 45, 135 };
    int x = area.left() + inset;
    for (const qreal angle : angles) {
        ReporterKnobFace::paint(painter, QRectF(x, area.top() + inset, side, side), angle);
        x += side + gap;
    }
}

QWidget* inspector(const ViewEnvironment& environment)
{
    auto* view = new InspectorView(environment);
    setPaperLook(view);
    ReporterButtonStyle::applyWhereUnstyled(view);
    return view;
}

QWidget* controlStateSheet()
{
    return new Sheet(drawControlStates);
}

QWidget* knobSheet()
{
    return new Sheet(drawKnobs);
}

} // namespace

QCoro::Task<void> captureView(QWidget* view, QSize size, QString path)
{
    // Owns `view` from the start: the unique_ptr deletes it when the task ends or throws, so each
    // snapshot's widget is gone before the next one.
    const std::unique_ptr<QWidget> window(view);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->resize(size);
    window->show();
    // Activating the layout now sizes the children before the wait begins.
    if (QLayout* layout = window->layout())
        layout->activate();
    co_await QCoro::sleepFor(settle);

    // Grabbed as the window draws itself: rendering into an image of our own
    // places children that paint through cached layers twice their offset.
    // A window that did not take the snapshot's size (a minimum size above
    // it, a screen too small) gives no snapshot: stretched, it would pass
    // for one. Written at one pixel per point, whatever the screen's density.
    QImage image = window->grab().toImage();
    const QSize drawn = image.deviceIndependentSize().toSize();
    if (window->size() != size || drawn != size)
        throw SnapshotError(QStringLiteral("A foto %1 saiu com %2 × %3 pontos em vez de %4 × %5.")
                                .arg(QFileInfo(path).fileName())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(size.width())
                                .arg(size.height()));
    // Only a screen density other than 1 gets here: at ratio 2 a 1296 × 864 window grabs 2592 ×
    // 1728 pixels, and scaling brings it back to 1296 × 864.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(1);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw SnapshotError(QStringLiteral("Não foi possível gravar %1: a imagem não pôde ser codificada").arg(path));
    // An empty optional means the file was written.
    if (const std::optional<WholeFile::Failure> failed = WholeFile::replace(path, png, WholeFile::Access::user))
        throw SnapshotError(
            QStringLiteral("Não foi possível gravar %1: %2").arg(path, SystemReason::ofWriting(failed->error)));
    window->close();
}

QCoro::Task<void> capture(AppModel& model, QString folder, ViewEnvironment environment)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw SnapshotError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    // Each snapshot gets a fresh content, which captureView deletes once it is shot.
    const auto face = [&](MainContent::Page page) { return MainContent::make(environment, page); };
    const auto shoot = [&](QWidget* view, QSize size, const QString& file) {
        return captureView(view, size, QDir(folder).filePath(file));
    };

    AudioPlayer* player = model.player();
    co_await player->load(ReporterReview::sample());
    // The main window's script page may have started loading the same
    // production first; load() then returns at once, and a seek before the
    // audio is open would be lost when it opens.
    while (player->loading())
        co_await qCoro(player, &AudioPlayer::loadingChanged);
    // Pictures of a deck that cannot play (no audio output) would pass for
    // a review: the run fails with the player's own reason instead.
    const auto playable = [player] {
        if (!player->error().isEmpty())
            throw SnapshotError(player->error());
    };
    // Checked after loading and again after playing, since either step can set the player's error.
    playable();
    player->seek(reviewPosition);
    co_await shoot(face(MainContent::Page::script), faceSize, QStringLiteral("roteiro-0.png"));
    co_await shoot(face(MainContent::Page::script), smallestFace, QStringLiteral("roteiro-1.png"));

    // Volume 0 keeps the review silent while the deck really plays.
    player->setVolume(0);
    player->play();
    co_await QCoro::sleepFor(playing);
    playable();
    co_await shoot(face(MainContent::Page::script), faceSize, QStringLiteral("tocando.png"));
    // Paused so that the remaining pages are shot with the deck stopped.
    player->pause();

    co_await shoot(face(MainContent::Page::sources), faceSize, QStringLiteral("sources.png"));
    co_await shoot(face(MainContent::Page::productions), faceSize, QStringLiteral("productions.png"));
    co_await shoot(inspector(environment), inspectorSize, QStringLiteral("nova-producao.png"));
    co_await shoot(controlStateSheet(), controlsSize, QStringLiteral("estados-controles.png"));
    co_await shoot(knobSheet(), knobsSize, QStringLiteral("knob-luz-fixa.png"));
}

} // namespace Zozodadi::ReviewSnapshots
