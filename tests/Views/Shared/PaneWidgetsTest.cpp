/*
 * Qt Test cases for the shared pane widgets: how EmptyState stacks, centres and measures its
 * symbol and texts, how the three button styles draw and take clicks, how Spinner sizes, turns and
 * stays sharp, and how AppWindows makes, reopens and deletes windows and when a freshly shown
 * widget gets painted. Most cases put widgets on a Paper, show it, wait until it is exposed, and
 * then check grabbed pixels or widget state. The review-grab cases check nothing beyond exposure
 * and only save pictures through ReviewGrab::grab. initTestCase must run first, because the icon
 * lookups and every font-metric comparison depend on the bundle and the registered fonts.
 * PaintWatch is the event filter that the spinner and paint-count cases use to see each paint.
 */
#include "Look/BundledFonts.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/AccentButtonStyle.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace Zozodadi;
using namespace PaneTesting;
using ReviewGrab::distance;

namespace {

const QString iconFolder = ReviewGrab::bundleFile(QStringLiteral("Icons"));

const QString missionSymbol = QStringLiteral("list.bullet.rectangle");
const QString missionTitle = QStringLiteral("Nenhuma missão");
const QString missionMessage = QStringLiteral("Quando você produzir algo neste caderno, cada passo aparece aqui.");

QImage grabbed(QWidget* widget)
{
    // Converting to RGB32 gives every grab the same format, so QCOMPARE of two images and pixel
    // reads compare like with like.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The enumerators also index images[] in actionStylesAreTheUnlitCap, so reporter, accent and quiet
// must stay 0, 1 and 2.
enum class Look { reporter, accent, quiet };

void applyLook(QPushButton* button, Look look)
{
    switch (look) {
    case Look::reporter:
        ReporterButtonStyle::apply(button);
        break;
    case Look::accent:
        AccentButtonStyle::apply(button);
        break;
    case Look::quiet:
        QuietButtonStyle::apply(button);
        break;
    }
}

// The data column stores a Press as an int, and the test compares it back through int(Press::...).
enum class Press { unlit, pressed, disabled };

} // namespace

// This lets Spinner::Size be a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(Spinner::Size)

// Calls `seen` at every paint of a widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> seen)
        : m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen();
        // Returning false lets the paint go on to the widget, so watching changes nothing that is
        // drawn.
        return false;
    }

private:
    std::function<void()> m_seen;
};

class PaneWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // This check runs first so that a missing icon bundle fails once with a clear message
        // instead of in every case; the fonts are registered before any metric is taken.
        QVERIFY2(QFile::exists(iconFolder + QStringLiteral("/spinner.svg")),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // Symbol, title and message centred one under the other 12 units apart;
    // a long message wraps into centred lines no wider than 420.
    void emptyStateCentresItsStack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        // lines is the number of message lines expected; together with the symbol band and the
        // title band, the grab should show 2 + lines bands.
        QTest::newRow("window") << 720 << missionMessage << 2;
        QTest::newRow("long-message")
            << 720
            << QStringLiteral("O arquivo desta fonte não pôde ser lido pelo serviço. Envie uma cópia em PDF, texto ou "
                              "Markdown, ou tente um endereço diferente para a página que você quer usar no caderno.")
            << 3;
        QTest::newRow("narrow") << 300 << missionMessage << 2;
    }
    void emptyStateCentresItsStack()
    {
        QFETCH(int, width);
        QFETCH(QString, message);
        QFETCH(int, lines);
        SymbolIcons icons(iconFolder);
        Paper paper(QSize(width, 400));
        auto* layout = new QVBoxLayout(&paper);
        // Zero margins make the EmptyState exactly as wide as the paper, which the next check
        // after showing relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* empty = new EmptyState(icons, missionSymbol, missionTitle, message);
        layout->addWidget(empty);
        // The stretch takes the spare height, so EmptyState keeps its own height and the height
        // check below can hold.
        layout->addStretch();
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QCOMPARE(empty->width(), width);
        const QImage image = grabbed(empty);

        // markedBands returns row ranges as (top, bottom) pairs, and the check expects one range
        // for the symbol, one for the title and one per message line.
        const QList<QPair<int, int>> bands = markedBands(image, image.rect(), 40);
        QVERIFY2(bands.size() == 2 + lines, qPrintable(QString::number(bands.size())));
        const qreal titleHeight = QFontMetricsF(Theme::title(28)).height();
        const qreal messageLine = QFontMetricsF(Theme::text(13)).height();
        // Worked example: with a title height of 33.5, a line height of 16.2 and 2 lines, 30 + 12
        // + 33.5 + 12 + 32.4 = 119.9, and qCeil gives 120.
        QCOMPARE(empty->height(), qCeil(30 + 12 + titleHeight + 12 + lines * messageLine));

        // Every band is centred: the symbol, the title and each message line.
        const int centre = width / 2;
        for (const auto& [top, bottom] : bands) {
            const QRect shown = markedBounds(image, QRect(0, top, width, bottom - top + 1), 40);
            // A band's marked bounds may sit at most 2 pixels off the widget's centre.
            QVERIFY2(std::abs(shown.center().x() - centre) <= 2,
                qPrintable(QStringLiteral("band %1: %2 ... %3").arg(top).arg(shown.left()).arg(shown.right())));
            // Bands that start below the title's bottom (30 + 12 + titleHeight) are message lines,
            // and only these must wrap within 420.
            if (top > 30 + 12 + titleHeight)
                QVERIFY2(shown.width() <= 420, qPrintable(QString::number(shown.width())));
        }
        // The symbol is drawn in the accent, at 30 units.
        const QRect symbol = markedBounds(image, QRect(0, 0, width, 30), 40);
        // The symbol's ink must fill more than 16 of its 30-unit slot without spilling past it.
        QVERIFY(symbol.height() > 16 && symbol.height() <= 30);
        const QColor drawn = strongest(image, symbol);
        QVERIFY2(distance(drawn, Theme::accent) <= 12, qPrintable(drawn.name()));
    }

    // Without a message the symbol and title stay, the spacing after the
    // title too.
    void emptyStateWithoutMessage()
    {
        SymbolIcons icons(iconFolder);
        EmptyState empty(icons, missionSymbol, missionTitle, QString());
        const qreal titleHeight = QFontMetricsF(Theme::title(28)).height();
        // Even with an empty message the height keeps the 12-unit gap after the title.
        QCOMPARE(empty.heightForWidth(500), qCeil(30 + 12 + titleHeight + 12));
        // Texts are shown as written.
        EmptyState markup(icons, missionSymbol, QStringLiteral("<b>x</b>"), QString());
        // The widget font is set to the small text font, yet the hint must still cover the title
        // font's advance of all eight literal characters, which shows that the title keeps its own
        // font and that the tags are not parsed as markup.
        markup.setFont(Theme::text(13));
        QVERIFY(
            markup.sizeHint().width() >= QFontMetricsF(Theme::title(28)).horizontalAdvance(QStringLiteral("<b>x</b>")));
    }

    void emptyStateReviewGrab()
    {
        SymbolIcons icons(iconFolder);
        Paper paper(QSize(720, 300));
        auto* layout = new QVBoxLayout(&paper);
        layout->addStretch();
        layout->addWidget(new EmptyState(icons, missionSymbol, missionTitle, missionMessage));
        layout->addStretch();
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        // The grab is saved under this name for people to look at; no pixels are asserted here.
        ReviewGrab::grab(&paper, QStringLiteral("empty-state"));

        Paper narrow(QSize(360, 300));
        auto* narrowLayout = new QVBoxLayout(&narrow);
        narrowLayout->addStretch();
        narrowLayout->addWidget(new EmptyState(icons, QStringLiteral("exclamationmark.triangle"),
            QStringLiteral("Fonte ilegível"),
            QStringLiteral("O serviço não conseguiu ler esta fonte. Remova a fonte e envie uma cópia em PDF, texto ou "
                           "Markdown.")));
        narrowLayout->addStretch();
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        ReviewGrab::grab(&narrow, QStringLiteral("empty-state-narrow"));
    }

    // Both action styles draw exactly the unlit key cap of the button style,
    // in every state, and never light.
    void actionStylesAreTheUnlitCap_data()
    {
        QTest::addColumn<int>("press");
        QTest::newRow("unlit") << int(Press::unlit);
        QTest::newRow("pressed") << int(Press::pressed);
        QTest::newRow("disabled") << int(Press::disabled);
    }
    void actionStylesAreTheUnlitCap()
    {
        QFETCH(int, press);
        const QString text = QStringLiteral("Testar serviço");
        // Holds one grab per style, indexed by int(look).
        QImage images[3];
        for (Look look : { Look::reporter, Look::accent, Look::quiet }) {
            Paper paper(QSize(200, 70));
            auto* button = new QPushButton(text, &paper);
            // Asked to light, before and after, an action's cap stays unlit;
            // the button style's own unlit cap is the reference.
            const bool action = look != Look::reporter;
            button->setCheckable(action);
            // Only the action styles are checkable; on the non-checkable reporter button the later
            // setChecked(true) does nothing, so its cap is the unlit reference.
            button->setChecked(action);
            applyLook(button, look);
            button->setChecked(true);
            button->setDown(press == int(Press::pressed));
            button->setEnabled(press != int(Press::disabled));
            // All three buttons get the same place and size hint, so the grabs can match pixel for
            // pixel.
            button->setGeometry(QRect(QPoint(20, 16), button->sizeHint()));
            // grab() renders the paper even though it is never shown.
            images[int(look)] = grabbed(&paper);
        }
        QCOMPARE(images[int(Look::accent)], images[int(Look::reporter)]);
        QCOMPARE(images[int(Look::quiet)], images[int(Look::reporter)]);
    }

    // Disabled: the cap dull, not faded into the paper (where it would look
    // like an enabled one), and deaf to clicks.
    void disabledActionIsDullAndDeaf()
    {
        Paper paper(QSize(360, 70));
        auto* enabled = new QPushButton(QStringLiteral("Novo caderno"), &paper);
        auto* disabled = new QPushButton(QStringLiteral("Novo caderno"), &paper);
        AccentButtonStyle::apply(enabled);
        // The disabled button uses the quiet style and the enabled one the accent style; the test
        // before this one shows that both draw the same cap.
        QuietButtonStyle::apply(disabled);
        enabled->setGeometry(QRect(QPoint(20, 16), enabled->sizeHint()));
        disabled->setGeometry(QRect(QPoint(200, 16), disabled->sizeHint()));
        disabled->setEnabled(false);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const QImage image = grabbed(&paper);
        // The same 6×10 patch is sampled at the same offset inside each button.
        const QRect probe(8, 8, 6, 10);
        const QColor lit = ReviewGrab::mean(image, probe.translated(enabled->pos()));
        const QColor faded = ReviewGrab::mean(image, probe.translated(disabled->pos()));
        // Two conditions must hold: the disabled cap is more than 35 darker in luminance than the
        // lit one, and it stays more than 20 away from a half-and-half blend of the lit cap with
        // the background.
        QVERIFY2(ReviewGrab::luminance(lit.rgb()) - ReviewGrab::luminance(faded.rgb()) > 35
                && distance(faded, ReviewGrab::blend(lit, Theme::background, 0.5)) > 20,
            qPrintable(faded.name() + QStringLiteral(" beside ") + lit.name()));

        QSignalSpy clicks(disabled, &QPushButton::clicked);
        QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
        // A click at the centre of the disabled button emits no clicked(), while the same click on
        // the enabled button emits exactly one as the control.
        QCOMPARE(clicks.count(), 0);
        QSignalSpy enabledClicks(enabled, &QPushButton::clicked);
        QTest::mouseClick(enabled, Qt::LeftButton, {}, enabled->rect().center());
        QCOMPARE(enabledClicks.count(), 1);
    }

    void actionStylesReviewGrab()
    {
        Paper paper(QSize(540, 150));
        const QString labels[] = { QStringLiteral("Novo caderno"), QStringLiteral("Testar serviço") };
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                auto* button = new QPushButton(labels[row], &paper);
                (row == 0 ? AccentButtonStyle::apply : QuietButtonStyle::apply)(button);
                button->setDown(column == 1);
                button->setEnabled(column != 2);
                button->setGeometry(QRect(QPoint(24 + column * 170, 24 + row * 60), button->sizeHint()));
            }
        }
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        ReviewGrab::grab(&paper, QStringLiteral("action-styles"));
    }

    void spinnerSizes_data()
    {
        QTest::addColumn<Spinner::Size>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("mini") << Spinner::Size::mini << 12;
        QTest::newRow("small") << Spinner::Size::small << 16;
        QTest::newRow("regular") << Spinner::Size::regular << 32;
    }
    void spinnerSizes()
    {
        QFETCH(Spinner::Size, size);
        QFETCH(int, side);
        SymbolIcons icons(iconFolder);
        Spinner spinner(icons, size);
        QCOMPARE(spinner.sizeHint(), QSize(side, side));
        spinner.setScale(1.5);
        // At scale 1.5 the hint becomes 18 for mini, 24 for small and 48 for regular; qCeil rounds
        // up any fractional side.
        QCOMPARE(spinner.sizeHint(), QSize(qCeil(side * 1.5), qCeil(side * 1.5)));
    }

    // Shown, the symbol turns a spoke at a time; hidden, it stands still.
    void spinnerTurnsWhileShown()
    {
        SymbolIcons icons(iconFolder);
        Paper paper(QSize(64, 64));
        auto* spinner = new Spinner(icons, Spinner::Size::regular, &paper);
        spinner->move(16, 16);
        spinner->resize(spinner->sizeHint());
        // A spinner that has not been shown must not be turning yet.
        QVERIFY(!spinner->isTurning());
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const QImage first = grabbed(spinner);
        // At regular size (32) the drawn spokes should span more than 20 pixels.
        QVERIFY(markedBounds(first, first.rect()).width() > 20);
        QTRY_VERIFY(spinner->angle() != 0);
        QTRY_VERIFY(grabbed(spinner) != first);
        // It keeps going past a full turn: the angles it is painted at come
        // back round and go on. (Watching the paints sees every step a
        // busy machine draws; looking now and then may miss the one at 0.)
        QList<qreal> painted;
        // Each paint records the angle the spinner was painted at.
        PaintWatch watch(spinner, [&] { painted.append(spinner->angle()); });
        // The lambda finds the first drop, where the angle wrapped, and then needs some later
        // angle above the one after that drop. For example, 300, 330, 0, 30 wraps at 0 and goes on
        // to 30, so it returns true. Only the first drop is examined.
        const auto cameRoundAndWentOn = [&] {
            for (qsizetype i = 1; i < painted.size(); ++i) {
                if (painted.at(i) < painted.at(i - 1))
                    return std::any_of(
                        painted.cbegin() + i + 1, painted.cend(), [&](qreal a) { return a > painted.at(i); });
            }
            return false;
        };
        // The limit is ten seconds, and on failure the angles seen are printed.
        QTRY_VERIFY2_WITH_TIMEOUT(cameRoundAndWentOn(), qPrintable(QDebug::toString(painted)), 10000);

        paper.hide();
        // Hiding the paper must stop the turning at once.
        QVERIFY(!spinner->isTurning());
        const qreal stopped = spinner->angle();
        // This waits 3 × turnMs / spokes milliseconds, and the angle must not move during that
        // time.
        QTest::qWait(3 * Spinner::turnMs / Spinner::spokes);
        QCOMPARE(spinner->angle(), stopped);
        paper.show();
        // Showing the paper again restarts the turning at once, with no wait.
        QVERIFY(spinner->isTurning());
    }

    // Every step of the turn is drawn as sharp as the resting one: a
    // picture turned after drawing would blur the spokes every other step.
    // Sharpness is the contrast energy, which a blur lowers and a move keeps.
    void spinnerStaysSharpWhileTurning_data()
    {
        QTest::addColumn<Spinner::Size>("size");
        QTest::newRow("mini") << Spinner::Size::mini;
        QTest::newRow("small") << Spinner::Size::small;
        QTest::newRow("regular") << Spinner::Size::regular;
    }
    void spinnerStaysSharpWhileTurning()
    {
        QFETCH(Spinner::Size, size);
        SymbolIcons icons(iconFolder);
        Paper paper(QSize(48, 48));
        auto* spinner = new Spinner(icons, size, &paper);
        spinner->move(8, 8);
        spinner->resize(spinner->sizeHint());
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const auto energy = [&] {
            const QImage image = grabbed(spinner);
            // Energy is the sum over every pixel of the squared luminance difference from the
            // background.
            const double ground = ReviewGrab::luminance(Theme::background.rgb());
            double sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += std::pow(ground - ReviewGrab::luminance(image.pixel(x, y)), 2);
            return sum;
        };
        QMap<qreal, double> steps;
        // The map is keyed by angle, so repeated angles collapse, and the loop runs until spokes
        // distinct angles have been sampled; each pass waits for the angle to change.
        while (steps.size() < Spinner::spokes) {
            const qreal angle = spinner->angle();
            steps.insert(angle, energy());
            QTRY_VERIFY(spinner->angle() != angle);
        }
        const double resting = steps.value(0);
        for (auto step = steps.cbegin(); step != steps.cend(); ++step)
            QVERIFY2(std::abs(step.value() - resting) <= 0.08 * resting,
                qPrintable(QStringLiteral("%1 degrees: %2, resting %3").arg(step.key()).arg(step.value()).arg(resting)));
    }

    // For review: the three sizes, as drawn and four times larger.
    void spinnerReviewGrab()
    {
        SymbolIcons icons(iconFolder);
        for (qreal scale : { 1.0, 4.0 }) {
            // The paper is 120×56 scaled up; the spinners start at 12 × scale, are spaced 16 ×
            // scale apart and are centred vertically.
            Paper paper((QSizeF(120, 56) * scale).toSize());
            qreal x = 12 * scale;
            for (Spinner::Size size : { Spinner::Size::mini, Spinner::Size::small, Spinner::Size::regular }) {
                auto* spinner = new Spinner(icons, size, &paper);
                spinner->setScale(scale);
                spinner->resize(spinner->sizeHint());
                spinner->move(int(x), (paper.height() - spinner->height()) / 2);
                x += spinner->width() + 16 * scale;
            }
            ReviewGrab::grab(&paper, scale == 1 ? QStringLiteral("spinner") : QStringLiteral("spinner-4x"));
        }
    }

    // A window is made once by its factory; opening it again brings the same
    // window forward.
    void windowsAreMadeOnce()
    {
        AppWindows windows;
        int made = 0;
        // made counts how many times the factory is called.
        windows.registerWindow(QStringLiteral("missao"), [&] {
            ++made;
            auto* window = new QWidget;
            window->setWindowTitle(QStringLiteral("Missão"));
            return window;
        });
        // Registering a window only stores the factory; no window exists until open is called.
        QVERIFY(!windows.window(QStringLiteral("missao")));

        QWidget* first = windows.open(QStringLiteral("missao"));
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(made, 1);
        QCOMPARE(windows.window(QStringLiteral("missao")), first);

        QWidget other;
        // A second visible window lets the test see open() bring the first window back to the
        // front and make it active.
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        first->close();
        QVERIFY(!first->isVisible());
        // Opening a closed window returns the same object and does not call the factory.
        QCOMPARE(windows.open(QStringLiteral("missao")), first);
        QCOMPARE(made, 1);
        QVERIFY(first->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), first);

        // A window that was deleted is made again.
        QSignalSpy gone(first, &QObject::destroyed);
        delete first;
        // After the window is deleted, open calls the factory again, so made becomes 2, and
        // destroyed fired exactly once.
        QWidget* second = windows.open(QStringLiteral("missao"));
        QVERIFY(second);
        QCOMPARE(made, 2);
        QCOMPARE(gone.count(), 1);
    }

    // A widget shown after its window's frame was asked for and before that
    // frame is painted (a page built as the window first shows) is painted
    // by that frame alone, not again by the next: its own ask for a paint
    // comes a turn later.
    void aWidgetShownBeforeItsFrameIsPaintedOnce()
    {
        AppWindows windows;
        windows.registerWindow(QStringLiteral("main"), [] {
            auto* window = new QWidget;
            window->resize(320, 200);
            return window;
        });
        QWidget* window = windows.open(QStringLiteral("main"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* page = new QWidget(window);
        page->setGeometry(10, 10, 200, 120);
        page->show();
        auto* late = new QWidget(page);
        late->setGeometry(20, 20, 120, 60);
        late->hide();
        int paints = 0;
        PaintWatch watch(late, [&] { ++paints; });
        // Each turn delivers the posted events, such as update requests, without processing
        // platform events; eight turns give a queued show and the paint it leads to time to run.
        const auto settle = [] {
            for (int turn = 0; turn < 8; ++turn)
                QCoreApplication::sendPostedEvents();
        };
        // Work still pending from showing is flushed first; late is hidden, so it has not been
        // painted yet.
        QCoreApplication::processEvents();
        settle();

        // The frame is asked for; the widget shows on the turn that paints it.
        page->update();
        // The show is queued after the update request, so it runs before the requested frame is
        // painted, and exactly one paint should follow.
        QMetaObject::invokeMethod(window, [late] { late->show(); }, Qt::QueuedConnection);
        settle();
        QCOMPARE(paints, 1);

        // A widget that asks again after its frame is painted again.
        late->update();
        settle();
        QCOMPARE(paints, 2);
    }

    void unknownWindowOpensNothing()
    {
        AppWindows windows;
        // The warning must be emitted with exactly this text, or the case fails.
        QTest::ignoreMessage(QtWarningMsg, "Zozodadi: nenhuma janela com o id \"ajustes\"");
        QVERIFY(!windows.open(QStringLiteral("ajustes")));
        QVERIFY(!windows.window(QStringLiteral("ajustes")));
    }

    // The windows go with the registry that made them.
    void windowsGoWithTheirRegistry()
    {
        // QPointer clears itself when the widget is destroyed, which shows that leaving the scope
        // of the registry deleted the window.
        QPointer<QWidget> made;
        {
            AppWindows windows;
            windows.registerWindow(QStringLiteral("main"), [] { return new QWidget; });
            made = windows.open(QStringLiteral("main"));
            QVERIFY(made);
        }
        QVERIFY(!made);
    }
};

QTEST_MAIN(PaneWidgetsTest)
#include "PaneWidgetsTest.moc"
