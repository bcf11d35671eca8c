#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterControlFace.h"
#include "Views/Styles/ReporterKeyStyle.h"
#include "Views/Styles/ReporterKnobFace.h"
#include "Views/Styles/ReporterPressStyle.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Styles/ReporterToggleStyle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <cmath>

using namespace Zozodadi;
using ReviewGrab::blend;
using ReviewGrab::describe;
using ReviewGrab::distance;
using ReviewGrab::isAmber;
using ReviewGrab::isIvory;
using ReviewGrab::mean;
using ReviewGrab::meanLuminance;
using ReviewGrab::Stage;

namespace {

// A button that draws its own look: a flat accent swatch.
class Swatch : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::accent); }
};

// A canvas that counts the times it is painted whole.
class CountingCanvas : public ReporterCanvas {
public:
    int wholePaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (event->region().contains(rect()))
            ++wholePaints;
        QPainter(this).fillRect(event->rect(), Theme::background);
    }
};

enum class KeyState { Unlit, Lit, Pressed, LitPressed, Disabled };
constexpr KeyState keyStates[]
    = { KeyState::Unlit, KeyState::Lit, KeyState::Pressed, KeyState::LitPressed, KeyState::Disabled };

void setState(QAbstractButton* button, KeyState state)
{
    ReporterCapStyle::setLit(button, state == KeyState::Lit || state == KeyState::LitPressed);
    button->setDown(state == KeyState::Pressed || state == KeyState::LitPressed);
    button->setEnabled(state != KeyState::Disabled);
}

// The mean colour of the cap's flat centre band in each cell, clear of the
// label, which stands in the middle.
QList<QColor> capProbes(const QImage& image, const Stage& stage, int count)
{
    QList<QColor> probes;
    for (int i = 0; i < count; ++i) {
        const QRect cell = stage.cell(i);
        const int inset = 14;
        probes.append(mean(image, QRect(cell.left() + inset, cell.top() + inset, 6, cell.height() - 2 * inset)));
    }
    return probes;
}

// Lit caps glow amber (held ones too), held caps are darker (lit ones too),
// disabled caps are dull: greyer and clearly darker than unlit ones, not
// faded into whatever lies beneath them.
void checkCapStates(const QList<QColor>& probe)
{
    const auto lum = [&](KeyState state) { return ReviewGrab::luminance(probe[int(state)].rgb()); };
    for (KeyState state : { KeyState::Lit, KeyState::LitPressed })
        QVERIFY2(isAmber(probe[int(state)]), qPrintable(describe(probe[int(state)])));
    for (KeyState state : { KeyState::Unlit, KeyState::Pressed })
        QVERIFY2(isIvory(probe[int(state)]), qPrintable(describe(probe[int(state)])));
    const double pressedDrop = lum(KeyState::Unlit) - lum(KeyState::Pressed);
    QVERIFY2(pressedDrop > 25 && pressedDrop < 45, qPrintable(QString::number(pressedDrop)));
    const double litPressedDrop = lum(KeyState::Lit) - lum(KeyState::LitPressed);
    QVERIFY2(litPressedDrop > 20 && litPressedDrop < 45, qPrintable(QString::number(litPressedDrop)));
    const QColor disabled = probe[int(KeyState::Disabled)];
    QVERIFY2(isIvory(disabled) && disabled.hsvSaturationF() <= probe[int(KeyState::Unlit)].hsvSaturationF() + 0.03f,
        qPrintable(describe(disabled)));
    const double dullDrop = lum(KeyState::Unlit) - lum(KeyState::Disabled);
    QVERIFY2(dullDrop > 35 && dullDrop < 90, qPrintable(QString::number(dullDrop)));
}

// A disabled key on three grounds (the window's, the chassis's own painted
// cap, a dark panel): its cap reads the same on each, unlike a faded cap,
// which takes on the ground beneath it.
void checkDisabledCapIgnoresTheGround(QPushButton* (*make)())
{
    QList<QColor> caps;
    for (const QColor ground : { Theme::background, QColor(0xF3EFE5), QColor(0x2A2723) }) {
        Stage stage(QSize(96, 64), 1);
        QPalette colours = stage.palette();
        colours.setColor(QPalette::Window, ground);
        stage.setPalette(colours);
        QPushButton* key = stage.add(0, make());
        key->setEnabled(false);
        caps.append(capProbes(ReviewGrab::grab(&stage, QStringLiteral("style-disabled-ground")), stage, 1).first());
    }
    for (const QColor& cap : caps)
        QVERIFY2(
            distance(cap, caps.first()) <= 3, qPrintable(cap.name() + QStringLiteral(" / ") + caps.first().name()));
}

// A cap casts its shadow below its button, past the widget's own edge; a
// held cap sits in the face and casts almost none.
void checkCapShadows(const QImage& image, const Stage& stage)
{
    const auto below = [&](KeyState state, int distance) {
        const QRect cell = stage.cell(int(state));
        return ReviewGrab::luminance(image.pixel(cell.center().x(), cell.bottom() + distance));
    };
    const double ground = ReviewGrab::luminance(Theme::background.rgb());
    QVERIFY2(ground - below(KeyState::Unlit, 2) > 12, qPrintable(QString::number(below(KeyState::Unlit, 2))));
    QVERIFY2(ground - below(KeyState::Pressed, 3) < 4, qPrintable(QString::number(below(KeyState::Pressed, 3))));
}

double darkest(const QImage& image, const QRect& area)
{
    double least = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            least = std::min(least, ReviewGrab::luminance(image.pixel(x, y)));
    return least;
}

bool hasInk(const QImage& image, const QRect& area, double below = 90)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ReviewGrab::luminance(image.pixel(x, y)) < below)
                return true;
    return false;
}

} // namespace

class ReporterStylesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(QStringLiteral("Reporter/chassis.png"))),
            "the build tree's bundle has no Reporter/chassis.png: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    void keyStyle()
    {
        Stage stage(QSize(76, 64), 5);
        for (KeyState state : keyStates) {
            auto* key = stage.add(int(state), new QPushButton(QStringLiteral("▶")));
            ReporterKeyStyle::apply(key);
            setState(key, state);
        }
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-key"));
        const QList<QColor> caps = capProbes(image, stage, 5);
        checkCapStates(caps);
        checkCapShadows(image, stage);
        checkDisabledCapIgnoresTheGround([] {
            auto* key = new QPushButton(QStringLiteral("▶"));
            ReporterKeyStyle::apply(key);
            return key;
        });
        // A disabled key's label fades once, over its dull cap: it keeps the
        // caller's colour under the key's opacity.
        const QRect label(QPoint(0, 0), QSize(28, 24));
        const auto darkestLabel = [&](KeyState state) {
            return darkest(image, label.translated(stage.cell(int(state)).center() - label.center()));
        };
        const double opacity = ReporterKeyStyle::disabledOpacity;
        const double faded = opacity * darkestLabel(KeyState::Unlit)
            + (1 - opacity) * ReviewGrab::luminance(caps[int(KeyState::Disabled)].rgb());
        QVERIFY2(std::abs(darkestLabel(KeyState::Disabled) - faded) < 10,
            qPrintable(
                QStringLiteral("disabled label %1, expected %2").arg(darkestLabel(KeyState::Disabled)).arg(faded)));

        // The label stands in the middle of the cap's top face, above the
        // front edge along the cap's bottom, not in the middle of the cap.
        const QRect cell = stage.cell(int(KeyState::Unlit));
        int top = cell.bottom(), bottom = cell.top();
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            if (hasInk(image, QRect(cell.left() + 20, y, cell.width() - 40, 1))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        const double inkMiddle = (top + bottom + 1) / 2.0 - cell.top();
        const double faceMiddle = ReporterControlFace::topFace(QRectF(QPointF(0, 0), QSizeF(cell.size()))).center().y();
        QVERIFY2(std::abs(inkMiddle - faceMiddle) <= 1.5 && faceMiddle < cell.height() / 2.0 - 4,
            qPrintable(QStringLiteral("ink middle %1, top face middle %2").arg(inkMiddle).arg(faceMiddle)));
    }

    // Being lit is the view's to say, from its model: a checkable key that
    // flips its own checked state on a click lights only when told to, and
    // stays lit (or dark) whatever the click did.
    void litIsTheStyleParameter_data()
    {
        QTest::addColumn<bool>("buttonStyle");
        QTest::newRow("key") << false;
        QTest::newRow("button") << true;
    }
    void litIsTheStyleParameter()
    {
        QFETCH(bool, buttonStyle);
        Stage stage(QSize(96, 64), 1);
        auto* key = stage.add(0, new QPushButton(QStringLiteral("Ligar")));
        if (buttonStyle)
            ReporterButtonStyle::apply(key);
        else
            ReporterKeyStyle::apply(key);
        key->setCheckable(true);
        const auto probe
            = [&](const QString& name) { return capProbes(ReviewGrab::grab(&stage, name), stage, 1).first(); };
        const QString grabName = QStringLiteral("style-lit-%1-").arg(QString::fromLatin1(QTest::currentDataTag()));

        QTest::mouseClick(key, Qt::LeftButton);
        QVERIFY(key->isChecked());
        QVERIFY2(isIvory(probe(grabName + QStringLiteral("checked"))), "a click lit the key");

        ReporterCapStyle::setLit(key, true);
        QVERIFY(ReporterCapStyle::isLit(key));
        QColor colour = probe(grabName + QStringLiteral("lit"));
        QVERIFY2(isAmber(colour), qPrintable(describe(colour)));

        QTest::mouseClick(key, Qt::LeftButton);
        QVERIFY(!key->isChecked());
        colour = probe(grabName + QStringLiteral("lit-unchecked"));
        QVERIFY2(isAmber(colour), qPrintable(describe(colour)));

        ReporterCapStyle::setLit(key, false);
        QVERIFY(isIvory(probe(grabName + QStringLiteral("unlit"))));
    }

    void buttonStyle()
    {
        const QString text = QStringLiteral("Exportar roteiro");
        QPushButton probe(text);
        ReporterButtonStyle::apply(&probe);
        const QFontMetricsF metrics(Theme::text(12, QFont::Medium));
        QCOMPARE(probe.sizeHint(),
            QSize(int(std::ceil(metrics.horizontalAdvance(text) + 28)), int(std::ceil(metrics.height() + 18))));

        // Wider than the button needs, so that the cap shows clear of the
        // label on its left, where the probes look.
        Stage stage(probe.sizeHint() + QSize(40, 0), 5);
        for (KeyState state : keyStates) {
            auto* button = stage.add(int(state), new QPushButton(text));
            ReporterButtonStyle::apply(button);
            setState(button, state);
        }
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-button"));
        checkCapStates(capProbes(image, stage, 5));
        checkCapShadows(image, stage);
        checkDisabledCapIgnoresTheGround([] {
            auto* button = new QPushButton(QStringLiteral("Permitir"));
            ReporterButtonStyle::apply(button);
            return button;
        });
        // The label is dark ink between the paddings.
        const QRect label = stage.cell(0).adjusted(34, 9, -34, -9);
        QVERIFY(hasInk(image, label));
        QVERIFY(!hasInk(image, QRect(stage.cell(0).left() + 2, label.top(), 10, label.height())));
    }

    // A key laid out without height for a frame (a row still settling)
    // draws nothing, its shadow neither, and says nothing on the way.
    void anEmptyCapDrawsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("no height") << QSize(500, 0);
        QTest::newRow("no width") << QSize(0, 40);
    }
    void anEmptyCapDrawsNothing()
    {
        QFETCH(QSize, size);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter|render")));
        QWidget ground;
        ground.resize(600, 120);
        ground.setAutoFillBackground(true);
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground));
        const QImage bare = ground.grab().toImage();
        auto* key = new QPushButton(QStringLiteral("Ana"), &ground);
        ReporterButtonStyle::apply(key);
        key->setGeometry(QRect(QPoint(40, 50), size));
        key->show();
        ground.repaint();
        QCOMPARE(ground.grab().toImage(), bare);
    }

    // Inside a canvas the style's metrics follow the design scale.
    void buttonStyleScales()
    {
        ReporterCanvas canvas;
        canvas.resize(768, 512);
        auto* button = new QPushButton(QStringLiteral("Exportar"), &canvas);
        ReporterButtonStyle::apply(button);
        QPushButton plain(QStringLiteral("Exportar"));
        ReporterButtonStyle::apply(&plain);
        QVERIFY(std::abs(button->sizeHint().height() - plain.sizeHint().height() / 2.0) <= 2);
        QVERIFY(std::abs(button->sizeHint().width() - plain.sizeHint().width() / 2.0) <= 3);
    }

    void pressStyle()
    {
        Stage stage(QSize(60, 40), 2);
        auto* released = stage.add(0, new Swatch);
        auto* pressed = stage.add(1, new Swatch);
        ReporterPressStyle::apply(released);
        ReporterPressStyle::apply(pressed);
        pressed->setDown(true);
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-press"));

        QCOMPARE(image.pixelColor(stage.cell(0).center()), Theme::accent);
        // Darkened by 0.15 of full scale in every channel.
        const QColor darker(Theme::accent.red() - 38, Theme::accent.green() - 38, Theme::accent.blue() - 38);
        QVERIFY(distance(image.pixelColor(stage.cell(1).center()), darker) <= 3);
        // Moved down: the background shows along the top edge.
        const QRect cell = stage.cell(1);
        QVERIFY(distance(image.pixelColor(cell.center().x(), cell.top()), Theme::background) <= 3);
        QVERIFY(distance(image.pixelColor(cell.center().x(), cell.bottom()), darker) <= 3);
        pressed->setDown(false);
        QCOMPARE(
            ReviewGrab::grab(&stage, QStringLiteral("style-press-released")).pixelColor(cell.center()), Theme::accent);
    }

    // The feedback's room below the button follows the canvas's scale as the
    // button is placed; were it taken while the button is drawn, the new
    // room would repaint the whole canvas a second time after its first
    // frame (the whole recorder face, at start-up).
    void pressStyleLeavesOneFrame()
    {
        CountingCanvas canvas;
        auto* button = new Swatch(&canvas);
        ReporterPressStyle::apply(button);
        reporterFrame(button, 200, 200, 300, 90);
        canvas.resize(768, 512);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_COMPARE(canvas.wholePaints, 1);
        QTest::qWait(300);
        QCOMPARE(canvas.wholePaints, 1);
        // A later change of scale is followed too, before anything is drawn:
        // two pixels of room at twice the design size.
        canvas.resize(3072, 2048);
        QCOMPARE(button->graphicsEffect()->boundingRect().height(), button->height() + 2);
    }

    // A scale that crosses a whole number while the button keeps its size
    // in pixels (100 x 50 just under and just over the design size, as a
    // window dragged through sizes has it) leaves the room below the button
    // as it was: taken while the button is drawn, a new room would mark the
    // whole canvas for a second frame, and that frame waits for the screen
    // to take the first.
    void pressStyleKeepsItsRoomWhileDrawn()
    {
        CountingCanvas canvas;
        auto* button = new Swatch(&canvas);
        ReporterPressStyle::apply(button);
        reporterFrame(button, 100, 100, 100, 50);
        canvas.resize(1535, 1023);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_COMPARE(canvas.wholePaints, 1);
        const QRect placed = button->geometry();
        const QRectF room = button->graphicsEffect()->boundingRect();
        QVERIFY(canvas.scale() < 1);

        canvas.resize(1538, 1026);
        QVERIFY(canvas.scale() > 1);
        QCOMPARE(button->geometry(), placed);
        QTRY_COMPARE(canvas.wholePaints, 2);
        // Whatever that frame marked for drawing is drawn now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(canvas.wholePaints, 2);
        QCOMPARE(button->graphicsEffect()->boundingRect(), room);
    }

    // A button with the press feedback shows no focus ring, whatever its
    // base style would draw for it: only the recorder's warm edge, so every
    // pixel focus changes turns warmer, none bluer or greyer as a ring would.
    void pressStyleHidesTheFocusRing_data()
    {
        QTest::addColumn<bool>("toolButton");
        QTest::newRow("tool-button") << true;
        QTest::newRow("push-button") << false;
    }
    void pressStyleHidesTheFocusRing()
    {
        QFETCH(bool, toolButton);
        Stage stage(QSize(80, 30), 2);
        QAbstractButton* buttons[2];
        for (int i = 0; i < 2; ++i) {
            buttons[i] = stage.add(i, toolButton ? static_cast<QAbstractButton*>(new QToolButton) : new QPushButton);
            buttons[i]->setText(QStringLiteral("Ajustes"));
            buttons[i]->setFocusPolicy(Qt::StrongFocus);
            ReporterPressStyle::apply(buttons[i]);
        }
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        stage.activateWindow();
        buttons[0]->setFocus();
        QTRY_VERIFY(buttons[0]->hasFocus());
        // Focus that moves by the keyboard is the kind a ring would show.
        QTest::keyClick(buttons[0], Qt::Key_Tab);
        QTRY_VERIFY(buttons[1]->hasFocus());
        const QImage image = ReviewGrab::grab(
            &stage, QStringLiteral("style-press-focus-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QImage focused = image.copy(stage.cell(1));
        const QImage plain = image.copy(stage.cell(0));
        QVERIFY(focused != plain);
        const auto warmth = [](QColor colour) { return colour.red() - colour.blue(); };
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QColor was = plain.pixelColor(x, y);
                const QColor is = focused.pixelColor(x, y);
                if (was != is)
                    QVERIFY2(warmth(is) > warmth(was),
                        qPrintable(QStringLiteral("(%1, %2): %3 became %4").arg(x).arg(y).arg(was.name(), is.name())));
            }
        }
    }

    void toggleStyle()
    {
        Stage stage(QSize(300, 40), 4);
        stage.resize(stage.width(), stage.height());
        for (int i = 0; i < 4; ++i) {
            auto* toggle = stage.add(i, new ReporterToggle(QStringLiteral("Processamento externo")));
            toggle->setChecked(i == 1 || i == 2);
            toggle->setDown(i == 2);
            toggle->setEnabled(i != 3);
        }
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-toggle"));
        QList<QColor> keys;
        for (int i = 0; i < 4; ++i) {
            const QRect key = ReporterToggleStyle::keyRect(QRectF(stage.cell(i)), 1).toRect();
            keys.append(mean(image, QRect(key.left() + 5, key.top() + 13, 4, 8)));
            const bool enabled = i != 3;
            // A disabled key's own label fades on its dull cap.
            const double labelInk = darkest(image, key.adjusted(12, 8, -12, -8));
            QVERIFY2(enabled ? labelInk < 80 : labelInk > 90, qPrintable(QString::number(labelInk)));
            // The toggle's label is the caller's and keeps its colour.
            QVERIFY(hasInk(image, QRect(stage.cell(i).left(), stage.cell(i).top(), 60, 40), 110));
        }
        const auto lum = [&](int i) { return ReviewGrab::luminance(keys[i].rgb()); };
        QVERIFY2(isIvory(keys[0]), qPrintable(describe(keys[0])));
        QVERIFY2(isAmber(keys[1]), qPrintable(describe(keys[1])));
        QVERIFY2(isAmber(keys[2]), qPrintable(describe(keys[2])));
        QVERIFY(lum(1) - lum(2) > 20);
        QVERIFY2(isIvory(keys[3]) && lum(0) - lum(3) > 35, qPrintable(describe(keys[3])));
    }

    // A long label is cut short of the key's room instead of crowding it.
    void toggleKeepsRoomForItsKey()
    {
        Stage stage(QSize(200, 40), 1);
        auto* toggle
            = stage.add(0, new ReporterToggle(QStringLiteral("Permitir o processamento externo de todas as fontes")));
        QVERIFY(toggle->sizeHint().width() > 200);
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-toggle-long"));
        const QRect key = ReporterToggleStyle::keyRect(QRectF(stage.cell(0)), 1).toRect();
        const int room = int(ReporterToggleStyle::minimumGap);
        QVERIFY(!hasInk(image, QRect(key.left() - room, key.top(), room - 1, key.height()), 150));
        QVERIFY(hasInk(image, QRect(stage.cell(0).left(), key.top(), 40, key.height()), 110));
    }

    void toggleClicksAndAccessibility()
    {
        Stage stage(QSize(300, 40), 1);
        auto* toggle = stage.add(0, new ReporterToggle(QStringLiteral("Processamento externo")));
        stage.show();
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::CheckBox);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Processamento externo"));
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("Desligado"));
        QAccessibleActionInterface* actions = row->actionInterface();
        QVERIFY(actions);
        const QString toggleAction = QAccessibleActionInterface::toggleAction();
        QCOMPARE(actions->localizedActionDescription(toggleAction), QStringLiteral("Ligar"));

        // The label takes no clicks; the key does.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!toggle->isChecked());
        const QPoint key = ReporterToggleStyle::keyRect(QRectF(toggle->rect()), 1).center().toPoint();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, key);
        QVERIFY(toggle->isChecked());
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("Ligado"));
        QCOMPARE(actions->localizedActionDescription(toggleAction), QStringLiteral("Desligar"));
        QVERIFY(row->state().checked);

        actions->doAction(toggleAction);
        QVERIFY(!toggle->isChecked());
    }

    void textFieldStyle()
    {
        Stage stage(QSize(240, 34), 3);
        QLineEdit* fields[3];
        for (int i = 0; i < 3; ++i) {
            fields[i] = stage.add(i, new QLineEdit);
            ReporterTextFieldStyle::apply(fields[i]);
        }
        fields[0]->setPlaceholderText(QStringLiteral("https://"));
        fields[1]->setText(QStringLiteral("https://api.daziziv.studio"));
        fields[2]->setText(QStringLiteral("https://api.daziziv.studio"));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        stage.activateWindow();
        fields[2]->setFocus();
        QTRY_VERIFY(fields[2]->hasFocus());
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("style-textfield"));

        const QColor recess = blend(Qt::black, Theme::background, 0.045);
        for (int i = 0; i < 3; ++i) {
            const QRect cell = stage.cell(i);
            QVERIFY(distance(image.pixelColor(cell.left() + 4, cell.center().y()), recess) <= 2);
            // Rounded corners: the corner pixel is nearer the background.
            QVERIFY(
                distance(image.pixelColor(cell.topLeft()), Theme::background) < distance(recess, Theme::background));
        }
        // The text starts after the padding.
        const QRect text = stage.cell(1);
        QVERIFY(!hasInk(image, QRect(text.left(), text.top(), 8, text.height()), 150));
        QVERIFY(hasInk(image, QRect(text.left() + 8, text.top(), 10, text.height()), 150));
        // Focus draws no ring: the edges of the focused field match the others.
        for (int x = 0; x < stage.cell(1).width(); ++x) {
            QCOMPARE(image.pixel(stage.cell(2).left() + x, stage.cell(2).top()),
                image.pixel(stage.cell(1).left() + x, stage.cell(1).top()));
            QCOMPARE(image.pixel(stage.cell(2).left() + x, stage.cell(2).bottom()),
                image.pixel(stage.cell(1).left() + x, stage.cell(1).bottom()));
        }
        QVERIFY(fields[0]->sizeHint().height() >= QFontMetrics(fields[0]->font()).height() + 16);
    }

    void knobFace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("angle");
        QTest::newRow("up") << QSize(141, 141) << 0.0;
        QTest::newRow("three-o-clock") << QSize(141, 141) << 90.0;
        QTest::newRow("half-past-seven") << QSize(141, 141) << -135.0;
        QTest::newRow("wide-frame") << QSize(100, 60) << 0.0;
    }
    void knobFace()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, angle);
        Stage stage(size, 1);
        auto* knob = stage.add(0, new ReporterKnobFace);
        knob->setAngle(angle);
        const QImage image = ReviewGrab::grab(
            &stage, QStringLiteral("face-knob-%1").arg(QString::fromLatin1(QTest::currentDataTag())));

        const QRect cell = stage.cell(0);
        const qreal side = std::min(size.width(), size.height());
        const qreal radians = qDegreesToRadians(angle);
        const QPointF direction(std::sin(radians), -std::cos(radians));
        const QPointF centre = QRectF(cell).center();
        const QColor pointer(0x26, 0x25, 0x1F);
        QVERIFY(distance(image.pixelColor((centre + direction * side * 0.385).toPoint()), pointer) <= 16);
        QVERIFY(distance(image.pixelColor((centre - direction * side * 0.385).toPoint()), pointer) > 16);
        // The bitmap is clipped to the inscribed circle.
        const QColor outside = image.pixelColor(cell.left() + 1, cell.top() + 1);
        QCOMPARE(outside, Theme::background);
        if (size.width() > size.height())
            QCOMPARE(image.pixelColor(cell.left() + 5, cell.center().y()), Theme::background);
        // The face between pivot and pointer is a smooth turned surface: its
        // fine rings blend, they do not break up into speckles. Across the
        // face its light changes gently (the conic highlight of turned metal
        // turns with the angle), so the samples keep close to the straight
        // line through them.
        const QPointF across(-direction.y(), direction.x());
        QList<double> values;
        for (int step = -6; step <= 6; ++step) {
            const QPointF at = centre + direction * side * 0.2 + across * step;
            values.append(ReviewGrab::luminance(image.pixel(at.toPoint())));
        }
        const double worst = ReviewGrab::departureFromLine(values);
        QVERIFY2(worst < 3, qPrintable(QString::number(worst)));
    }

    // A lit cap glows amber from its centre, a warm orange-yellow far more
    // colourful than the unlit ivory cap held the same way; nothing of it
    // clips to white, and held down it stays amber rather than turning grey.
    void controlFaceLitReadsAmber()
    {
        Stage stage(QSize(76, 64), 4);
        const bool lit[] = { false, true, false, true };
        const bool pressed[] = { false, false, true, true };
        for (int i = 0; i < 4; ++i) {
            auto* face = stage.add(i, new ReporterControlFace);
            face->setOn(lit[i]);
            face->setPressed(pressed[i]);
        }
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("face-key-states"));
        const auto centreOf
            = [&](int i) { return mean(image, QRect(stage.cell(i).center() - QPoint(3, 3), QSize(6, 6))); };
        for (int i = 0; i < 4; ++i) {
            const QRect cell = stage.cell(i);
            const QColor centre = centreOf(i);
            if (lit[i]) {
                const QColor unlit = centreOf(i - 1);
                QVERIFY2(ReviewGrab::isLitBeside(centre, unlit),
                    qPrintable(describe(centre) + QStringLiteral(" beside ") + describe(unlit)));
            }
            const QColor edge = mean(image, QRect(cell.left() + 14, cell.center().y() - 3, 4, 6));
            QVERIFY2(lit[i] ? isAmber(centre) && isAmber(edge) : isIvory(centre) && isIvory(edge),
                qPrintable(QStringLiteral("%1: %2, %3").arg(i).arg(describe(centre), describe(edge))));
            QVERIFY2(std::max({ centre.red(), centre.green(), centre.blue() }) < 255, qPrintable(describe(centre)));
            // The light rises in the middle of the cap.
            if (lit[i])
                QVERIFY2(centre.lightnessF() > edge.lightnessF(), qPrintable(describe(centre) + describe(edge)));
        }
    }

    // A face drawn in design units under the painter's scale (as the deck
    // draws) is as sharp as one drawn at 1 into an image of twice the pixel
    // ratio, and as one a widget draws at its design scale: its pictures are
    // made for the painter's whole transform, not stretched from one made at
    // design size.
    void facesAreSharpUnderScale_data()
    {
        QTest::addColumn<int>("face"); // 0 key cap, 1 lit held key cap, 2 knob
        QTest::newRow("key") << 0;
        QTest::newRow("lit-held-key") << 1;
        QTest::newRow("knob") << 2;
    }
    void facesAreSharpUnderScale()
    {
        QFETCH(int, face);
        const QSizeF size = face == 2 ? QSizeF(141, 141) : QSizeF(150, 40);
        const QRectF frame(QPointF(10, 10), size);
        const QSize logical = (size + QSizeF(20, 20)).toSize();
        const auto draw = [&](QPainter& painter, const QRectF& rect, qreal scale) {
            if (face == 2)
                ReporterKnobFace::paint(painter, rect, 30, scale);
            else
                ReporterControlFace::paint(painter, rect, face == 1, face == 1, scale);
        };
        const auto blank = [&](qreal ratio) {
            QImage image(logical * 2, QImage::Format_ARGB32_Premultiplied);
            image.fill(Theme::background);
            image.setDevicePixelRatio(ratio);
            return image;
        };

        QImage scaled = blank(1); // design units, painter scaled by 2
        {
            QPainter painter(&scaled);
            painter.scale(2, 2);
            draw(painter, frame, 1);
        }
        QImage doubled = blank(2); // design units, an image of ratio 2
        {
            QPainter painter(&doubled);
            draw(painter, frame, 1);
        }
        QImage widget = blank(1); // widget pixels at design scale 2
        {
            QPainter painter(&widget);
            draw(painter, QRectF(frame.topLeft() * 2, frame.size() * 2), 2);
        }
        doubled.setDevicePixelRatio(1);
        scaled.save(ReviewGrab::folder() + QStringLiteral("/face-scaled-%1.png").arg(face));
        int worst = 0;
        for (int y = 0; y < scaled.height(); ++y) {
            for (int x = 0; x < scaled.width(); ++x) {
                worst = std::max({ worst, distance(scaled.pixelColor(x, y), doubled.pixelColor(x, y)),
                    distance(scaled.pixelColor(x, y), widget.pixelColor(x, y)) });
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    }

    // A stretched cap keeps its fixed edges: its corners match a cap at the
    // bitmap's own size.
    void controlFaceKeepsItsEdges()
    {
        Stage stage(QSize(200, 40), 1);
        stage.add(0, new ReporterControlFace);
        Stage natural(QSize(76, 64), 1);
        natural.add(0, new ReporterControlFace);
        const QImage wide = ReviewGrab::grab(&stage, QStringLiteral("face-key-stretched"));
        const QImage plain = ReviewGrab::grab(&natural, QStringLiteral("face-key"));
        const QRect a = stage.cell(0), b = natural.cell(0);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                QCOMPARE(wide.pixel(a.left() + x, a.top() + y), plain.pixel(b.left() + x, b.top() + y));
                QCOMPARE(wide.pixel(a.right() - x, a.top() + y), plain.pixel(b.right() - x, b.top() + y));
            }
        }
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 12; ++x)
                QCOMPARE(wide.pixel(a.left() + x, a.bottom() - y), plain.pixel(b.left() + x, b.bottom() - y));
    }
};

QTEST_MAIN(ReporterStylesTest)
#include "ReporterStylesTest.moc"
