#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Testing/FakeSoundPlayer.h"
#include "Testing/TaskRunner.h"
#include "Views/Deck/CounterReading.h"
#include "Views/Deck/DeckTesting.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Deck/TapeMotion.h"
#include "Views/Deck/TurnedReels.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/ReporterCapStyle.h"
#include "Views/Styles/ReporterControlFace.h"
#include "Views/Styles/ReporterKnobFace.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>

using namespace Zozodadi;
using DeckTesting::Face;
using Status = SoundPlayer::Status;
using Zozodadi::Testing::runTask;
using T = ReporterTransport;

namespace {

// The two sizes every deck test runs at: the smallest window, and twice the
// design size.
const QSize minimumSize = ReporterLayout::minimum.toSize();
const QSize doubleSize = (ReporterLayout::size * 2).toSize();
// The size the face is reviewed at, also on a screen of twice the density.
const QSize reviewSize(1296, 864);

void addSizeColumn()
{
    QTest::addColumn<QSize>("size");
}

// A row at each size: "<name>@1120" and "<name>@3072".
template <typename... Values> void addRows(const char* name, const Values&... values)
{
    for (const QSize& size : { minimumSize, doubleSize })
        ((QTest::addRow("%s@%d", name, size.width()) << size) << ... << values);
}

struct Accessible {
    QString name;
    QString value;
    QAccessible::Role role;
};

// Every element under `widget`, depth first.
void collect(QAccessibleInterface* node, QList<Accessible>& into)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        into.append({ child->text(QAccessible::Name), child->text(QAccessible::Value), child->role() });
        collect(child, into);
    }
}

QList<Accessible> accessibleTree(QWidget* widget)
{
    QList<Accessible> tree;
    collect(QAccessible::queryAccessibleInterface(widget), tree);
    return tree;
}

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

class ReporterDeckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DeckTesting::Production> m_production;
    FakeSoundPlayer::Script m_script;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<PaneTesting::Motion> m_motion;
    std::unique_ptr<Face> m_face;

    Face& face(QSize size)
    {
        m_face = std::make_unique<Face>(*m_player, m_motion->preference(), size);
        m_face->chassis.show();
        m_face->chassis.activateWindow();
        // Activated, the window gives its first focusable widget the focus.
        m_active = holdsTheKeyboard(&m_face->chassis);
        return *m_face;
    }
    bool m_active = false;
    void loadReady()
    {
        runTask(m_player->load(m_production->detail));
        QVERIFY2(m_player->ready(), qPrintable(m_player->error()));
    }
    FakeSoundPlayer& platform() { return m_script.last(); }
    QWindow* window() const { return m_face->chassis.windowHandle(); }
    // A point of `widget` in the face's pixels.
    QPoint on(QWidget* widget, QPoint local) const { return widget->mapTo(&m_face->chassis, local); }
    // A click at a point of the face, delivered through its window, so that
    // the widget under the point takes it as it would from a hand.
    void click(const QPoint& point) { QTest::mouseClick(window(), Qt::LeftButton, {}, point); }
    // Presses at `from` (in `target`) and drags by `by` pixels, through the
    // window.
    void drag(QWidget* target, QPoint from, QPoint by)
    {
        const QPoint start = on(target, from);
        QTest::mousePress(window(), Qt::LeftButton, {}, start);
        QTest::mouseMove(window(), start + by / 2);
        QTest::mouseMove(window(), start + by);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, start + by);
    }
    // A drag lands on whole pixels: a value off by at most one pixel's
    // travel.
    double knobTolerance() const { return 1 / m_face->chassis.scale() / ReporterVolumeKnob::travel; }
    // The bar's knob turned by `by` design units from its centre.
    void turnKnob(QPointF by)
    {
        ReporterVolumeKnob* knob = m_face->bar->knob();
        drag(knob, knob->rect().center(), (by * m_face->chassis.scale()).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(QStringLiteral("Reporter/chassis.png"))),
            "the build tree's bundle has no Reporter/chassis.png: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    void init()
    {
        m_production = std::make_unique<DeckTesting::Production>(60);
        QVERIFY(m_production->written());
        m_script = {};
        m_script.duration = 60;
        m_player = std::make_unique<AudioPlayer>(m_production->directory(), FakeSoundPlayer::factory(m_script));
        m_player->setOpenTimeout(std::chrono::milliseconds(300));
        m_motion = std::make_unique<PaneTesting::Motion>();
    }

    void cleanup()
    {
        m_face.reset();
        m_player.reset();
        m_motion.reset();
        m_production.reset();
    }

    // Each control of the deck, pressed where it lies on the chassis, does
    // what it says; a press in the centre's frame but outside its circle
    // reaches the control beneath it, or nothing.
    void controlsReachTheirActions_data()
    {
        addSizeColumn();
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("playingAfter");
        const auto centre = [](const QRectF& frame) { return frame.center(); };
        addRows("return-to-start", centre(T::rewindFrame), 30.0, true, 0.0, false);
        addRows("stop-position", centre(T::stopFrame), 30.0, true, 0.0, false);
        addRows("stop-position-at-start", centre(T::stopFrame), 0.0, false, 0.0, false);
        addRows("back-position", centre(T::backFrame), 30.0, false, 15.0, false);
        addRows("back-position-near-start", centre(T::backFrame), 10.0, false, 0.0, false);
        addRows("forward-position", centre(T::forwardFrame), 30.0, false, 45.0, false);
        addRows("forward-position-near-end", centre(T::forwardFrame), 50.0, true, 60.0, false);
        addRows("centre-plays", centre(T::centreFrame), 30.0, false, 30.0, true);
        addRows("centre-pauses", centre(T::centreFrame), 30.0, true, 30.0, false);
        addRows("back-key", centre(T::backKeyFrame), 30.0, true, 15.0, true);
        addRows("play-key-plays", centre(T::playKeyFrame), 30.0, false, 30.0, true);
        addRows("play-key-pauses", centre(T::playKeyFrame), 30.0, true, 30.0, false);
        addRows("stop-key", centre(T::stopKeyFrame), 30.0, true, 0.0, false);
        addRows("centre-frame-outside-circle-reaches-stop", QPointF(700, 592), 30.0, true, 0.0, false);
        addRows("centre-frame-corner-does-nothing", QPointF(650, 720), 30.0, true, 30.0, true);
    }
    void controlsReachTheirActions()
    {
        QFETCH(QSize, size);
        QFETCH(QPointF, point);
        QFETCH(double, from);
        QFETCH(bool, playing);
        QFETCH(double, to);
        QFETCH(bool, playingAfter);
        Face& deck = face(size);
        loadReady();
        m_player->seek(from);
        if (playing)
            m_player->play();
        QCOMPARE(m_player->isPlaying(), playing);

        click(deck.at(point.x(), point.y()));
        QCOMPARE(m_player->time(), to);
        QCOMPARE(platform().position(), to);
        QCOMPARE(m_player->isPlaying(), playingAfter);
    }

    // While the player loads nothing on the deck or the slider acts; the
    // knob does, with nothing loaded.
    void nothingActsBeforeReady_data()
    {
        addSizeColumn();
        addRows("loading");
    }
    void nothingActsBeforeReady()
    {
        QFETCH(QSize, size);
        Face& deck = face(size);
        m_script.outcomes = { Status::Opening };
        QCoro::Task<void> loading = m_player->load(m_production->detail);
        QVERIFY(m_player->loading());
        // The production's declared 60 s would let a seek or a skip move.
        QCOMPARE(m_player->duration(), 60.0);
        QSignalSpy moved(m_player.get(), &AudioPlayer::timeChanged);
        QSignalSpy played(m_player.get(), &AudioPlayer::isPlayingChanged);

        for (const QRectF& frame : { T::rewindFrame, T::stopFrame, T::backFrame, T::forwardFrame, T::centreFrame,
                 T::backKeyFrame, T::playKeyFrame, T::stopKeyFrame })
            click(deck.centreOf(frame));
        ReporterSlider* slider = deck.bar->slider();
        QVERIFY(!slider->isEnabled());
        click(on(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2)));
        slider->setFocus();
        QVERIFY(!slider->hasFocus());
        QTest::keyClick(slider, Qt::Key_Right);
        accessibleOf(slider)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        accessibleOf(slider)->valueInterface()->setCurrentValue(50);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(played.count(), 0);

        turnKnob(QPointF(0, 36));
        QVERIFY(std::abs(m_player->volume() - 0.6) < knobTolerance());
        runTask(std::move(loading));
    }

    // Only the play key lights, and only while the player plays; it and the
    // centre say what they will do.
    void playKeyFollowsThePlayer()
    {
        Face& deck = face(minimumSize);
        loadReady();
        const auto keyAt = [&](const QRectF& frame) {
            return qobject_cast<QPushButton*>(deck.chassis.childAt(deck.centreOf(frame)));
        };
        QPushButton* play = keyAt(T::playKeyFrame);
        QWidget* centre = deck.chassis.childAt(deck.centreOf(T::centreFrame));
        QVERIFY(play && centre);
        QVERIFY(!ReporterCapStyle::isLit(play));
        QCOMPARE(play->toolTip(), QStringLiteral("Reproduzir"));
        QCOMPARE(centre->accessibleName(), QStringLiteral("Reproduzir"));

        m_player->play();
        QVERIFY(ReporterCapStyle::isLit(play));
        for (const QRectF& frame : { T::backKeyFrame, T::stopKeyFrame })
            QVERIFY(!ReporterCapStyle::isLit(keyAt(frame)));
        QCOMPARE(play->toolTip(), QStringLiteral("Pausar"));
        QCOMPARE(centre->toolTip(), QStringLiteral("Pausar"));
        QCOMPARE(centre->accessibleName(), QStringLiteral("Pausar"));

        // A refused start leaves the key dark.
        m_player->pause();
        m_script.refusesPlay = true;
        click(on(play, play->rect().center()));
        QVERIFY(!ReporterCapStyle::isLit(play));
    }

    // Presses outside the deck's elements are not the deck's: the paper
    // page and the bar beneath it get them.
    void deckTakesNoPressesBesideItsElements()
    {
        Face& deck = face(minimumSize);
        QCOMPARE(deck.chassis.childAt(deck.centreOf(ReporterLayout::paper)), nullptr);
        QCOMPARE(deck.transport->childAt(deck.centreOf(ReporterLayout::paper)), nullptr);
        QVERIFY(!deck.transport->mask().contains(deck.centreOf(ReporterLayout::paper)));
        QVERIFY(!deck.transport->mask().contains(deck.centreOf(Face::barFrame)));
    }

    // The knob's value follows the pointer's travel since the press, right
    // or up raising it, 180 units covering the whole range.
    void knobDrags_data()
    {
        addSizeColumn();
        QTest::addColumn<double>("from");
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<double>("to");
        addRows("right-90", 0.3, QPointF(90, 0), 0.8);
        addRows("up-90", 0.3, QPointF(0, -90), 0.8);
        addRows("right-and-down", 0.3, QPointF(90, 90), 0.3);
        addRows("right-400", 0.3, QPointF(400, 0), 1.0);
        addRows("left-400", 0.3, QPointF(-400, 0), 0.0);
        addRows("press-only", 0.3, QPointF(0, 0), 0.3);
    }
    void knobDrags()
    {
        QFETCH(QSize, size);
        QFETCH(double, from);
        QFETCH(QPointF, travel);
        QFETCH(double, to);
        Face& deck = face(size);
        m_player->setVolume(from);
        turnKnob(travel);
        QVERIFY2(std::abs(m_player->volume() - to) < knobTolerance(), qPrintable(QString::number(m_player->volume())));
        QCOMPARE(deck.bar->knob()->value(), m_player->volume());
        QVERIFY(deck.bar->knob()->hasFocus());
    }

    // A change of the volume from elsewhere during a drag leaves the drag's
    // origin where it was.
    void knobDragKeepsItsOrigin()
    {
        Face& deck = face(minimumSize);
        ReporterVolumeKnob* knob = deck.bar->knob();
        const qreal s = deck.chassis.scale();
        const QPoint centre = knob->rect().center();
        m_player->setVolume(0.3);
        QTest::mousePress(window(), Qt::LeftButton, {}, on(knob, centre));
        QTest::mouseMove(window(), on(knob, centre + QPoint(qRound(45 * s), 0)));
        QVERIFY(std::abs(m_player->volume() - 0.55) < knobTolerance());
        m_player->setVolume(0.1);
        QCOMPARE(knob->value(), 0.1);
        QTest::mouseMove(window(), on(knob, centre + QPoint(qRound(90 * s), 0)));
        QVERIFY(std::abs(m_player->volume() - 0.8) < knobTolerance());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, on(knob, centre + QPoint(qRound(90 * s), 0)));
        QVERIFY(!knob->isDragging());
    }

    // Outside its circle the knob takes no press.
    void knobAnswersInsideItsCircle()
    {
        Face& deck = face(doubleSize);
        ReporterVolumeKnob* knob = deck.bar->knob();
        QVERIFY(m_active);
        knob->clearFocus();
        m_player->setVolume(0.3);
        const QPoint corner = knob->rect().center() + (QPointF(23, -23) * deck.chassis.scale()).toPoint();
        drag(knob, corner, QPoint(200, 0));
        QCOMPARE(m_player->volume(), 0.3);
        QVERIFY(!knob->hasFocus());
    }

    // Arrow keys step the focused knob by 0.02, within 0...1; the tooltip
    // and the spoken value follow.
    void knobKeys_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("shown");
        QTest::newRow("down-at-bottom") << 0.01 << int(Qt::Key_Down) << 1 << 0.0 << QStringLiteral("0");
        QTest::newRow("up-at-top") << 0.99 << int(Qt::Key_Up) << 1 << 1.0 << QStringLiteral("100");
        QTest::newRow("left") << 0.5 << int(Qt::Key_Left) << 2 << 0.46 << QStringLiteral("46");
        QTest::newRow("right") << 0.5 << int(Qt::Key_Right) << 1 << 0.52 << QStringLiteral("52");
        QTest::newRow("twelve-down-from-80") << 0.8 << int(Qt::Key_Down) << 12 << 0.56 << QStringLiteral("55");
    }
    void knobKeys()
    {
        QFETCH(double, from);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(double, to);
        QFETCH(QString, shown);
        Face& deck = face(minimumSize);
        ReporterVolumeKnob* knob = deck.bar->knob();
        m_player->setVolume(from);
        QVERIFY(m_active);
        knob->setFocus(Qt::TabFocusReason);
        QVERIFY(knob->hasFocus());
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(knob, Qt::Key(key));
        QVERIFY2(std::abs(m_player->volume() - to) < 1e-9, qPrintable(QString::number(m_player->volume(), 'g', 17)));
        QCOMPARE(knob->toolTip(), QStringLiteral("Volume: %1% · arraste para ajustar").arg(shown));
        QCOMPARE(accessibleOf(knob)->text(QAccessible::Value), shown + QStringLiteral(" por cento"));
    }

    // A press on the slider seeks to the point under it; Left and Right
    // step 2 % of the duration while it holds the focus.
    void sliderPresses_data()
    {
        addSizeColumn();
        QTest::addColumn<double>("at"); // of the slider's width
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("playingAfter");
        addRows("far-left", 0.0, 0.0, true);
        addRows("middle", 0.5, 30.0, true);
        addRows("right-end", 1.0, 60.0, false);
    }
    void sliderPresses()
    {
        QFETCH(QSize, size);
        QFETCH(double, at);
        QFETCH(double, time);
        QFETCH(bool, playingAfter);
        Face& deck = face(size);
        loadReady();
        m_player->seek(20);
        m_player->play();
        ReporterSlider* slider = deck.bar->slider();
        const int x = std::min(qRound(slider->width() * at), slider->width() - 1);
        click(on(slider, QPoint(x, slider->height() / 2)));
        QVERIFY2(
            std::abs(m_player->time() - time) < 60.0 / slider->width(), qPrintable(QString::number(m_player->time())));
        QCOMPARE(m_player->isPlaying(), playingAfter);
        QVERIFY(slider->hasFocus());
    }

    void sliderKeys()
    {
        Face& deck = face(minimumSize);
        loadReady();
        m_player->seek(30);
        ReporterSlider* slider = deck.bar->slider();
        QVERIFY(m_active);
        slider->setFocus(Qt::TabFocusReason);
        QVERIFY(slider->hasFocus());
        QTest::keyClick(slider, Qt::Key_Right);
        QVERIFY(std::abs(m_player->time() - 31.2) < 1e-9);
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_Left);
        QVERIFY(std::abs(m_player->time() - 28.8) < 1e-9);
        // Up and Down are not the slider's.
        QTest::keyClick(slider, Qt::Key_Up);
        QVERIFY(std::abs(m_player->time() - 28.8) < 1e-9);
    }

    // A duration of ten minutes: the thumb stays under the pointer and the
    // time follows the drag.
    void sliderDragShowsTheTime()
    {
        m_script.duration = 600;
        Face& deck = face(doubleSize);
        loadReady();
        ReporterSlider* slider = deck.bar->slider();
        const int y = slider->height() / 2;
        const qreal s = deck.chassis.scale();
        QTest::mousePress(window(), Qt::LeftButton, {}, on(slider, QPoint(10, y)));
        // The middle pixel, rounded up.
        const int middle = (slider->width() + 1) / 2;
        QTest::mouseMove(window(), on(slider, QPoint(middle, y)));
        QVERIFY(slider->isDragging());
        QVERIFY2(std::abs(m_player->time() - 300) < 1, qPrintable(QString::number(m_player->time())));
        QCOMPARE(ReporterPlayerBar::timeText(m_player->time(), m_player->duration()), QStringLiteral("5:00 / 10:00"));
        QCOMPARE(slider->value(), m_player->time() / 600);
        const auto thumbCentre = [&] { return (slider->value() * (slider->width() / s - 25) + 12.5) * s; };
        QVERIFY(std::abs(thumbCentre() - middle) <= 1);

        // Past the right end: the end, where the player pauses.
        m_player->play();
        QTest::mouseMove(window(), on(slider, QPoint(slider->width() + 40, y)));
        QCOMPARE(m_player->time(), 600.0);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(slider->value(), 1.0);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, on(slider, QPoint(slider->width() + 40, y)));
        QVERIFY(!slider->isDragging());
    }

    // The deck's accessibility: each control named as it reads, the counter
    // and the needle with their values, the printed texts as texts, the
    // adjustable controls with Qt's value interface in per cent and the
    // increase and decrease actions; nothing for the reels or the knob face.
    void accessibilityTree()
    {
        m_script.duration = 900;
        Face& deck = face(minimumSize);
        loadReady();
        m_player->seek(75.4);

        QList<Accessible> tree = accessibleTree(deck.transport);
        QStringList names;
        for (const Accessible& element : tree) {
            names.append(element.name);
            QVERIFY2(!element.name.isEmpty(), "an element without a name (a reel or the knob face?)");
        }
        QCOMPARE(names,
            QStringList({ QStringLiteral("Nível do áudio"), QStringLiteral("Contador"), QStringLiteral("MIN   SEG"),
                QStringLiteral("ESTÚDIO PORTÁTIL"), QStringLiteral("Voltar ao início"), QStringLiteral("Parar"),
                QStringLiteral("Voltar 15 segundos"), QStringLiteral("Avançar 15 segundos"),
                QStringLiteral("Reproduzir"), QStringLiteral("Voltar 15 segundos"), QStringLiteral("Reproduzir"),
                QStringLiteral("Parar") }));
        QCOMPARE(tree[0].value, QStringLiteral("Silêncio"));
        QCOMPARE(tree[1].value, QStringLiteral("1:15"));
        m_player->meter()->update(-12.7, 1);
        QCOMPARE(accessibleTree(deck.transport)[0].value, QStringLiteral("-12 decibéis"));

        QList<Accessible> bar = accessibleTree(deck.bar);
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0].name, QStringLiteral("Posição da reprodução"));
        QCOMPARE(bar[0].value, QStringLiteral("8 por cento"));
        QCOMPARE(bar[0].role, QAccessible::Slider);
        QCOMPARE(bar[1].name, QStringLiteral("Volume"));
        QCOMPARE(bar[1].value, QStringLiteral("80 por cento"));
        QCOMPARE(bar[2].name, QStringLiteral("1:15 / 15:00"));
        QCOMPARE(bar[2].role, QAccessible::StaticText);

        QAccessibleInterface* knob = accessibleOf(deck.bar->knob());
        QCOMPARE(knob->valueInterface()->currentValue().toInt(), 80);
        QCOMPARE(knob->valueInterface()->minimumStepSize().toDouble(), 2.0);
        knob->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QVERIFY(std::abs(m_player->volume() - 0.78) < 1e-9);
        QCOMPARE(knob->valueInterface()->currentValue().toInt(), 78);
        knob->valueInterface()->setCurrentValue(140);
        QCOMPARE(m_player->volume(), 1.0);

        QAccessibleInterface* slider = accessibleOf(deck.bar->slider());
        slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QVERIFY(std::abs(m_player->time() - (75.4 + 18)) < 1e-9);
        slider->valueInterface()->setCurrentValue(50);
        QCOMPARE(m_player->time(), 450.0);
    }

    // A long error stays on one line, whole in its tooltip; without one the
    // line goes.
    void errorLine()
    {
        // On the dark glass of the bar's strip, as on the face.
        QWidget strip;
        strip.setAutoFillBackground(true);
        QPalette glass = strip.palette();
        glass.setColor(QPalette::Window, QColor(0x23, 0x27, 0x2b));
        strip.setPalette(glass);
        strip.resize(636, 68);
        auto* bar = new ReporterPlayerBar(*m_player, ReporterAssets::shared(), SymbolIcons::shared(), &strip);
        bar->setGeometry(8, 8, 620, 52);
        strip.show();
        QVERIFY(bar->errorLine()->isHidden());
        m_script.outcomes = { Status::Failed };
        runTask(m_player->load(m_production->detail));
        const QString error = m_player->error();
        QCOMPARE(
            error, QStringLiteral("O áudio desta produção não está disponível. Conecte-se ao serviço para baixá-lo."));
        QWidget* line = bar->errorLine();
        QVERIFY(line->isVisible());
        QCOMPARE(line->toolTip(), error);
        QVERIFY(QFontMetricsF(Theme::text(12)).horizontalAdvance(error) > line->width());
        QVERIFY(line->height() < 2 * QFontMetricsF(Theme::text(12)).height());
        QVERIFY(line->geometry().top() >= bar->slider()->geometry().bottom());

        // The line is cut inside its own width: its text, warm on the cool
        // glass, ends before the speaker.
        const QImage image = ReviewGrab::grab(&strip, QStringLiteral("deck-bar-long-error"));
        const QRect shown = line->geometry().translated(bar->pos());
        const auto warm = [&](int x) {
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > pixel.blue() + 40)
                    return true;
            }
            return false;
        };
        QVERIFY(warm(shown.left() + shown.width() / 2));
        for (int x = shown.right() + 1; x < shown.right() + 24; ++x)
            QVERIFY2(!warm(x), qPrintable(QString::number(x)));

        m_player->stop();
        QVERIFY(m_player->error().isEmpty());
        QVERIFY(line->isHidden());
    }

    // The reels turn on a clock only while the audio plays and motion is
    // allowed; paused, they follow a seek; under reduced motion they stand
    // at rest and the knob turns at once.
    void reelsAndKnobFollowMotion()
    {
        Face& deck = face(minimumSize);
        loadReady();
        ReporterTransport* transport = deck.transport;
        QVERIFY(!transport->reelsTurning());
        QCOMPARE(transport->knobAngle(), 180.0);

        m_player->seek(30);
        QVERIFY(std::abs(transport->supplyReelDegrees() - 1853.94) < 0.01);
        QVERIFY(std::abs(transport->takeUpReelDegrees() - (2811.57 + 135)) < 0.01);
        const QRect reels = deck.area(T::supplyReelFrame | T::takeUpReelFrame);
        const QImage at30 = deck.chassis.grab(reels).toImage();
        m_player->seek(31);
        QVERIFY(deck.chassis.grab(reels).toImage() != at30);

        m_player->play();
        QVERIFY(transport->reelsTurning());
        QVERIFY(transport->knobAngle() > 0);
        QTRY_COMPARE(transport->knobAngle(), 0.0);
        platform().advance(2);
        QTRY_VERIFY(transport->supplyReelDegrees() > TapeMotion::degrees(32.5, 60, false));

        m_motion->preference().setReduceMotion(true);
        QVERIFY(!transport->reelsTurning());
        QCOMPARE(transport->supplyReelDegrees(), 0.0);
        QCOMPARE(transport->takeUpReelDegrees(), 135.0);
        const QImage resting = deck.chassis.grab(reels).toImage();
        m_player->seek(45);
        QCOMPARE(deck.chassis.grab(reels).toImage(), resting);
        m_player->pause();
        QCOMPARE(transport->knobAngle(), 180.0);
        m_player->play();
        QCOMPARE(transport->knobAngle(), 0.0);
        QVERIFY(!transport->reelsTurning());

        m_motion->preference().setReduceMotion(false);
        QVERIFY(transport->reelsTurning());
        m_player->pause();
        QVERIFY(!transport->reelsTurning());
    }

    // Turning, the reels are drawn from pictures turned ahead of time, at
    // most a degree and a half from their angle; standing, at their angle.
    // Both show the same reels in the same place: the difference between
    // them is far smaller than a few degrees more of turn make.
    void turningReelsLookAsStanding_data()
    {
        addSizeColumn();
        const bool dense = ReviewGrab::screenRatio() > 1;
        if (!dense)
            addRows("reels");
        QTest::addRow("reels@%d", reviewSize.width()) << reviewSize;
    }
    void turningReelsLookAsStanding()
    {
        QFETCH(QSize, size);
        m_script.duration = 900;
        Face& deck = face(size);
        loadReady();
        const QRect reels = deck.area(T::supplyReelFrame | T::takeUpReelFrame);
        const auto meanDifference = [](const QImage& a, const QImage& b) {
            double sum = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                        + std::abs(qBlue(p) - qBlue(q));
                }
            }
            return sum / (3.0 * a.width() * a.height());
        };
        const auto grabReels = [&] { return deck.chassis.grab(reels).toImage().convertToFormat(QImage::Format_RGB32); };

        m_player->seek(300);
        m_player->play();
        QVERIFY(deck.transport->reelsTurning());
        QTRY_COMPARE(deck.transport->knobAngle(), 0.0);
        const double supply = deck.transport->supplyReelDegrees();
        const QImage turning = grabReels();
        m_player->pause();
        QVERIFY(!deck.transport->reelsTurning());
        QCOMPARE(deck.transport->supplyReelDegrees(), supply);
        const QImage standing = grabReels();
        // A tenth of a second later the reels stand some 6 and 8 degrees on.
        m_player->seek(300.1);
        const QImage further = grabReels();
        const double nearest = meanDifference(turning, standing);
        const double turned = meanDifference(further, standing);
        QVERIFY2(nearest < turned / 2, qPrintable(QStringLiteral("%1 against %2").arg(nearest).arg(turned)));
    }

    // Every turned picture, the mirrored ones too, shows the reel at its
    // angle: against the reel turned there at once it differs far less than
    // a picture one step on does.
    void turnedPicturesShowTheirAngles()
    {
        const QPixmap reel = QPixmap::fromImage(ReporterAssets::shared().sized(ReporterAssets::Art::reel, QSize(301, 301)));
        const auto turnedAt = [&](double degrees) {
            QImage image(reel.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPointF centre(image.width() / 2.0, image.height() / 2.0);
            painter.translate(centre);
            painter.rotate(degrees);
            painter.drawPixmap(-centre, reel);
            return image;
        };
        const auto meanDifference = [](const QImage& a, const QImage& b) {
            double sum = 0;
            for (int y = 0; y < a.height(); ++y) {
                const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                        + std::abs(qBlue(p[x]) - qBlue(q[x])) + std::abs(qAlpha(p[x]) - qAlpha(q[x]));
                }
            }
            return sum / (4.0 * a.width() * a.height());
        };
        TurnedReels turned;
        int mirrored = 0;
        for (int index = 0; index < TurnedReels::angles; ++index) {
            const TurnedReels::Picture picture = turned.picture(reel, index);
            QVERIFY(!picture.image.isNull());
            mirrored += picture.mirrored;
            const QImage shown = picture.mirrored ? picture.image.mirrored(true, false) : picture.image;
            const QImage exact = turnedAt(TurnedReels::degreesOf(index));
            const double off = meanDifference(shown, exact);
            const double step = meanDifference(turnedAt(TurnedReels::degreesOf(index) + 3), exact);
            QVERIFY2(off < step / 4, qPrintable(QStringLiteral("picture %1: %2 against %3").arg(index).arg(off).arg(step)));
        }
        QCOMPARE(mirrored, TurnedReels::angles - TurnedReels::made);
    }

    // While the reels turn the face leaves their turning discs to the deck,
    // which draws its turned pictures straight over the chassis there: the
    // whole face drawn over two different colours comes out the same, with
    // no pixel of either showing through. Standing, the reels leave nothing
    // to the deck.
    void turningReelsCoverWhatTheFaceLeaves_data()
    {
        turningReelsLookAsStanding_data();
    }
    void turningReelsCoverWhatTheFaceLeaves()
    {
        QFETCH(QSize, size);
        m_script.duration = 900;
        Face& deck = face(size);
        loadReady();
        const auto drawnOver = [&](const QColor& under) {
            const qreal ratio = deck.chassis.devicePixelRatioF();
            QImage frame((QSizeF(deck.chassis.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(under);
            deck.chassis.render(&frame, {}, {}, QWidget::DrawChildren);
            return frame;
        };

        m_player->seek(300);
        m_player->play();
        QVERIFY(deck.transport->reelsTurning());
        QTRY_COMPARE(deck.transport->knobAngle(), 0.0);
        const QRegion left = deck.transport->paintedInFull();
        // The disc of each reel inside its grooved ring: more than half of
        // its square.
        for (const QRectF& frame : { T::supplyReelFrame, T::takeUpReelFrame }) {
            const QRect reel = deck.area(frame);
            qint64 leftPixels = 0;
            for (const QRect& rect : left & reel)
                leftPixels += qint64(rect.width()) * rect.height();
            QVERIFY2(leftPixels > qint64(reel.width()) * reel.height() / 2, qPrintable(QString::number(leftPixels)));
        }
        QCOMPARE(drawnOver(Qt::magenta), drawnOver(Qt::green));

        m_player->pause();
        QVERIFY(deck.transport->paintedInFull().isEmpty());
    }

    // The counter's wheels roll to the new counts, only the ones that
    // change; under reduced motion they stand there at once.
    void counterRolls()
    {
        Face& deck = face(minimumSize);
        m_script.duration = 900;
        loadReady();
        auto* counter = deck.transport->findChild<ReporterCounter*>();
        QVERIFY(counter);
        m_player->seek(1);
        QVERIFY(counter->isRolling());
        QCOMPARE(counter->wheelPosition(2), 0.0);
        QTRY_VERIFY(counter->wheelPosition(3) > 0.1 && counter->wheelPosition(3) < 0.9);
        QTRY_VERIFY(!counter->isRolling());
        QCOMPARE(counter->wheelPosition(3), 1.0);

        m_player->seek(754.3);
        QTRY_VERIFY(!counter->isRolling());
        for (int place = 0; place < 4; ++place)
            QCOMPARE(counter->wheelPosition(place), CounterReading::position(754.3, place));

        m_motion->preference().setReduceMotion(true);
        m_player->seek(0);
        QVERIFY(!counter->isRolling());
        QCOMPARE(counter->wheelPosition(3), 0.0);
        QCOMPARE(accessibleOf(counter)->text(QAccessible::Value), QStringLiteral("0:00"));

        // A deck made while the player stands elsewhere shows that count at
        // once: nothing changed, so nothing rolls up from zero.
        m_motion->preference().setReduceMotion(false);
        m_player->seek(754.3);
        auto* fresh = face(minimumSize).transport->findChild<ReporterCounter*>();
        QVERIFY(!fresh->isRolling());
        for (int place = 0; place < 4; ++place)
            QCOMPARE(fresh->wheelPosition(place), CounterReading::position(754.3, place));
    }

    // "MIN" and "SEG" stand each centred under its pair of wheels: the
    // minutes' two and the seconds' two.
    void counterLegendCentredUnderItsWheels_data()
    {
        addSizeColumn();
        addRows("legend");
        QTest::addRow("legend@%d", reviewSize.width()) << reviewSize;
    }
    void counterLegendCentredUnderItsWheels()
    {
        QFETCH(QSize, size);
        Face& deck = face(size);
        const QImage image = ReviewGrab::inUnits(
            ReviewGrab::grabOnScreen(&deck.chassis, QStringLiteral("deck-counter-legend-%1").arg(size.width())), size);
        const QRect legend = deck.area(T::legendFrame);
        const double ground = ReviewGrab::luminance(image.pixel(legend.left(), legend.top()));
        const qreal s = deck.chassis.scale();
        const qreal split
            = T::counterFrame.x() + ReporterCounter::wheelCentre(1) / 2 + ReporterCounter::wheelCentre(2) / 2;
        for (int first : { 0, 2 }) {
            // The light letters' columns on the dark panel, on this word's
            // side of the middle.
            const int from = first == 0 ? legend.left() : qRound(split * s);
            const int to = first == 0 ? qRound(split * s) : legend.right();
            int left = -1, right = -1;
            for (int x = from; x <= to; ++x) {
                for (int y = legend.top(); y <= legend.bottom(); ++y) {
                    if (ReviewGrab::luminance(image.pixel(x, y)) > ground + 60) {
                        if (left < 0)
                            left = x;
                        right = x;
                        break;
                    }
                }
            }
            QVERIFY2(left >= 0, "no legend word found");
            const qreal inked = (left + right + 1) / 2.0;
            const qreal wanted
                = (T::counterFrame.x()
                      + (ReporterCounter::wheelCentre(first) + ReporterCounter::wheelCentre(first + 1)) / 2)
                * s;
            QVERIFY2(std::abs(inked - wanted) <= 1.0,
                qPrintable(QStringLiteral("word under wheels %1-%2 centred at %3 px, wanted %4")
                               .arg(first + 1)
                               .arg(first + 2)
                               .arg(inked)
                               .arg(wanted)));
        }
    }

    // The artwork alone, for review at the screen's density: the chassis at
    // the review size, the reel bitmap at its design size on the dark of its
    // well, the knob face, and the key cap unlit, lit, held, and lit and held.
    void artworkAlone()
    {
        DeckTesting::Chassis chassis(reviewSize);
        chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chassis));
        ReviewGrab::grabOnScreen(&chassis, QStringLiteral("look-chassis-%1").arg(reviewSize.width()));

        ReviewGrab::Stage reel(T::supplyReelFrame.size().toSize(), 1);
        QPalette well = reel.palette();
        well.setColor(QPalette::Window, QColor(0x1e, 0x1c, 0x1a));
        reel.setPalette(well);
        reel.add(0, new DeckTesting::Picture(ReporterAssets::shared().whole(ReporterAssets::Art::reel)));
        reel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reel));
        ReviewGrab::grabOnScreen(&reel, QStringLiteral("look-reel"));

        ReviewGrab::Stage knob(T::knobFrame.size().toSize(), 2);
        knob.add(0, new ReporterKnobFace)->setAngle(0);
        knob.add(1, new ReporterKnobFace)->setAngle(-135);
        knob.show();
        QVERIFY(QTest::qWaitForWindowExposed(&knob));
        ReviewGrab::grabOnScreen(&knob, QStringLiteral("look-knob"));

        ReviewGrab::Stage keys(T::playKeyFrame.size().toSize(), 4);
        for (int i = 0; i < 4; ++i) {
            auto* face = keys.add(i, new ReporterControlFace);
            face->setOn(i % 2 == 1);
            face->setPressed(i >= 2);
        }
        keys.show();
        QVERIFY(QTest::qWaitForWindowExposed(&keys));
        const QImage lit
            = ReviewGrab::inUnits(ReviewGrab::grabOnScreen(&keys, QStringLiteral("look-keys")), keys.size());
        // A lit cap glows from its middle: the centre of its top face is
        // brighter than its corners, and still amber, not clipped to white.
        for (const int i : { 1, 3 }) {
            const QRect cell = keys.cell(i);
            const QPointF middle
                = ReporterControlFace::topFace(QRectF(cell)).center() + (i >= 2 ? QPointF(0, 1.5) : QPointF());
            const QColor centre = ReviewGrab::mean(lit, QRect((middle - QPointF(3, 3)).toPoint(), QSize(6, 6)));
            const QColor corner = ReviewGrab::mean(lit, QRect(cell.topLeft() + QPoint(13, 13), QSize(5, 5)));
            QVERIFY2(ReviewGrab::luminance(centre.rgb()) > ReviewGrab::luminance(corner.rgb()) + 15
                    && ReviewGrab::isAmber(centre) && ReviewGrab::isAmber(corner),
                qPrintable(ReviewGrab::describe(centre) + QStringLiteral(" beside ") + ReviewGrab::describe(corner)));
        }
    }

    // Until the player is ready the keys are out of use and read so: their
    // caps dull, not the ivory of the chassis's own painted caps beneath
    // them, which a faded cap would show.
    void keysReadDisabledUntilReady()
    {
        Face& deck = face(minimumSize);
        const qreal s = deck.chassis.scale();
        const auto capColour = [&] {
            const QRect key = deck.area(T::backKeyFrame);
            const QImage image = ReviewGrab::inUnits(deck.chassis.grab().toImage(), deck.chassis.size());
            return ReviewGrab::mean(image,
                QRect(key.left() + qRound(14 * s), key.top() + qRound(14 * s), qRound(6 * s),
                    key.height() - qRound(28 * s)));
        };
        const QColor idle = capColour();
        loadReady();
        const QColor ready = capColour();
        QVERIFY2(ReviewGrab::luminance(ready.rgb()) - ReviewGrab::luminance(idle.rgb()) > 30,
            qPrintable(ReviewGrab::describe(idle) + QStringLiteral(" then ") + ReviewGrab::describe(ready)));
    }

    // The scale's ticks fall on whole device pixels, one pixel wide each and
    // all alike: no pair of columns half lit, no beat along the row.
    void sliderTicksAreCrisp()
    {
        Face& deck = face(reviewSize);
        loadReady();
        ReporterSlider* slider = deck.bar->slider();
        const qreal ratio = ReviewGrab::screenRatio();
        const QImage image
            = deck.chassis.grab(QRect(slider->mapTo(&deck.chassis, QPoint(0, 0)), slider->size())).toImage();
        // A row through the short ticks, above the slider's groove; the
        // thumb at the start covers the first few.
        const int row = int(11.5 * deck.chassis.scale() * ratio);
        const int from = int(40 * deck.chassis.scale() * ratio);
        const double ground = ReviewGrab::luminance(image.pixel(from - 2, row));
        QList<double> peaks;
        for (int x = from; x < image.width(); ++x) {
            const double here = ReviewGrab::luminance(image.pixel(x, row));
            if (here < ground + 12)
                continue;
            int width = 1;
            while (x + width < image.width() && ReviewGrab::luminance(image.pixel(x + width, row)) >= ground + 12)
                ++width;
            QVERIFY2(width == 1, qPrintable(QStringLiteral("a tick %1 pixels wide at %2").arg(width).arg(x)));
            peaks.append(here);
            x += width;
        }
        QVERIFY2(peaks.size() >= 90, qPrintable(QString::number(peaks.size())));
        const auto [least, most] = std::minmax_element(peaks.begin(), peaks.end());
        QVERIFY2(*most - *least < 6, qPrintable(QStringLiteral("ticks from %1 to %2").arg(*least).arg(*most)));
    }

    // The face over the chassis, idle, loading, playing and failed, at both
    // sizes and at the review size, for review; the play key's light and the needle's side are
    // checked in the pixels.
    void grabs_data()
    {
        addSizeColumn();
        QTest::addColumn<QString>("state");
        // On a screen of twice the density, the review size alone.
        const bool dense = ReviewGrab::screenRatio() > 1;
        for (const char* state : { "idle", "loading", "playing", "error" }) {
            if (!dense)
                addRows(state, QString::fromLatin1(state));
            QTest::addRow("%s@%d", state, reviewSize.width()) << reviewSize << QString::fromLatin1(state);
        }
    }
    void grabs()
    {
        QFETCH(QSize, size);
        QFETCH(QString, state);
        m_script.duration = 900;
        Face& deck = face(size);
        std::optional<QCoro::Task<void>> loading;
        if (state == u"loading") {
            m_script.outcomes = { Status::Opening };
            loading = m_player->load(m_production->detail);
        } else if (state == u"error") {
            m_script.outcomes = { Status::Failed };
            runTask(m_player->load(m_production->detail));
        } else if (state == u"playing") {
            loadReady();
            m_player->seek(754.3);
            m_player->play();
            platform().advance(0.4);
            QTRY_VERIFY(
                deck.transport->knobAngle() == 0 && !deck.transport->findChild<ReporterCounter*>()->isRolling());
        }
        // The meter as the player left it, or lively while playing: the
        // level held up against the silent audio after every poll (the deck
        // draws on the polls) until the needle shows it on one of the deck's
        // frames.
        auto* drawnNeedle = deck.transport->findChild<ReporterNeedle*>();
        QObject holding;
        if (state == u"playing") {
            connect(m_player.get(), &AudioPlayer::polled, &holding, [&] { m_player->meter()->update(-12, 1); });
            QVERIFY(QTest::qWaitFor([&] { return drawnNeedle->shownNeedle() > 0.5; }, 5000));
        }
        const double needle = drawnNeedle->shownNeedle();
        const QImage image = ReviewGrab::inUnits(
            ReviewGrab::grabOnScreen(&deck.chassis, QStringLiteral("deck-%1-%2").arg(state).arg(size.width())), size);

        // Beside its symbol the play key glows amber while playing, its
        // colour far stronger than the unlit ivory of the key beside it.
        const qreal s = deck.chassis.scale();
        const auto capColour = [&](const QRectF& frame) {
            const QRect key = deck.area(frame);
            return ReviewGrab::mean(image,
                QRect(key.left() + qRound(14 * s), key.top() + qRound(14 * s), qRound(6 * s),
                    key.height() - qRound(28 * s)));
        };
        const QColor cap = capColour(T::playKeyFrame);
        const QColor unlit = capColour(T::backKeyFrame);
        QVERIFY2(ReviewGrab::isIvory(unlit), qPrintable(ReviewGrab::describe(unlit)));
        if (state == u"playing") {
            QVERIFY2(ReviewGrab::isLitBeside(cap, unlit),
                qPrintable(ReviewGrab::describe(cap) + QStringLiteral(" beside ") + ReviewGrab::describe(unlit)));
        } else {
            QVERIFY2(ReviewGrab::isIvory(cap), qPrintable(ReviewGrab::describe(cap)));
        }

        // The needle lies dark on the meter's face where its value puts it,
        // left of the pivot at rest and right of it while the level is up;
        // beside it, on its unshaded side, the face is light.
        const QLineF drawn = ReporterNeedle::line(needle).translated(T::needleFrame.topLeft());
        const QPointF middle = drawn.pointAt(0.6);
        const QPointF across = QPointF(-drawn.unitVector().dy(), drawn.unitVector().dx()) * 8;
        const QPointF beside = middle + (across.x() < 0 ? across : -across);
        // A line 1.5 pixels wide at the smallest size: its darkest pixel.
        const QRect near(deck.at(middle.x(), middle.y()) - QPoint(1, 1), QSize(3, 3));
        const double on = ReviewGrab::luminance(PaneTesting::strongest(image, near).rgb());
        // Beside it, the lightest of a few pixels: at some levels the point
        // falls on the edge of the meter's lettering.
        const QRect aside(deck.at(beside.x(), beside.y()) - QPoint(1, 1), QSize(3, 3));
        double off = 0;
        for (int y = aside.top(); y <= aside.bottom(); ++y)
            for (int x = aside.left(); x <= aside.right(); ++x)
                off = std::max(off, ReviewGrab::luminance(image.pixel(x, y)));
        QVERIFY2(on < 90 && off > 150, qPrintable(QStringLiteral("needle %1, beside %2").arg(on).arg(off)));
        QCOMPARE(middle.x() > T::needleFrame.left() + 151, state == u"playing");

        if (loading)
            runTask(std::move(*loading));
    }
};

QTEST_MAIN(ReporterDeckTest)
#include "ReporterDeckTest.moc"
