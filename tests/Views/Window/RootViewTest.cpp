#include "Desktop/AppResources.h"
#include "Testing/AccessibilityEvents.h"
#include "Look/ReporterLayout.h"
#include "Models/NotebookFiles.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/ProductionTesting.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Styles/PopupCorners.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/ReporterWindowGeometry.h"
#include "Views/Window/Row.h"
#include "Views/Window/SourcesSection.h"

#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace MainWindowFixture;
using Shown = PaperPages::Shown;
using Leading = PaperStatus::Leading;

Q_DECLARE_METATYPE(std::optional<QSize>)
Q_DECLARE_METATYPE(std::optional<MissionRun>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Zozodadi::ReporterTab)
Q_DECLARE_METATYPE(Zozodadi::PaperPages::Shown)
Q_DECLARE_METATYPE(Zozodadi::PaperStatus::Leading)

namespace {

// The keys' frames as the face lays them out, by page.
QRectF keyFrame(ReporterTab tab)
{
    return QRectF(960 + 183 * int(tab), 80, 179, 47);
}

MissionRun runWith(QList<JobEventType> types, std::optional<QString> error = std::nullopt)
{
    MissionRun run { job(u"job-1"_s) };
    qint64 seq = 1;
    for (JobEventType type : types) {
        JobEvent event = jobEvent(seq++, type);
        event.summary = u"Passo "_s + QString::number(event.seq);
        run.events.append(event);
    }
    run.error = std::move(error);
    return run;
}

// Every pixel of `area` in `image` has `colour`.
bool uniform(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

// What `window`'s painting left to be sent to the screen, in device
// pixels; null when the platform's backing store is no image. (The
// offscreen screen's own grab of a window at twice the density is the
// quarter of it its size in units covers.)
QImage sentToScreen(QWidget& window)
{
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return store ? store->copy() : QImage();
}

// The pixel of `image`, which `root` drew, at a point of the face in design
// units.
QColor facePixel(const QImage& image, const RootView& root, QPointF design)
{
    const qreal ratio = qreal(image.width()) / root.width();
    return image.pixelColor((design * root.scale() * ratio).toPoint());
}

// The makings of pictures `assets` asks for, held in `makings` until the
// test runs them.
void holdMakings(ReporterAssets& assets, QList<std::function<void()>>& makings)
{
    assets.setMakesInBackground(true, [&makings](std::function<void()> making) {
        makings.append(std::move(making));
        QPromise<void> done;
        done.finish();
        return done.future();
    });
}

double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

// The main window's content: the face scaled into the window, the elements
// at their places, the pages as the keys, the focus and the notebook choose
// them, the tool row and its export menu, the status line, the notebook
// picker, and the window's fit to 3:2.
class RootViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // A Brazilian user's desktop: dates in the lists are told in its words.
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // ---- the face in the window ---------------------------------------------

    // The face scales by the smaller ratio and stands in the middle of the
    // window: what the window has beyond 3:2 (maximised on a wide screen,
    // or while the user resizes) is a band in the face's surround colour,
    // as wide on one side as on the other.
    void faceCentredInItsBand_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRect>("face");
        QTest::newRow("design") << QSize(1536, 1024) << 1.0 << QRect(0, 0, 1536, 1024);
        QTest::newRow("review") << QSize(1296, 864) << 0.84375 << QRect(0, 0, 1296, 864);
        // A third of a pixel under the face: no whole row of band.
        QTest::newRow("smallest") << QSize(1120, 747) << 1120.0 / 1536 << QRect(0, 0, 1120, 747);
        QTest::newRow("resizing") << QSize(1200, 1000) << 0.78125 << QRect(0, 100, 1200, 800);
        QTest::newRow("too-wide") << QSize(1600, 1000) << 1000.0 / 1024 << QRect(50, 0, 1500, 1000);
        // Maximised on a wide screen: the band split to the pixel.
        QTest::newRow("maximised-1920") << QSize(1920, 1001) << 1001.0 / 1024 << QRect(209, 0, 1502, 1001);
    }
    void faceCentredInItsBand()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, scale);
        QFETCH(QRect, face);
        Window w;
        w.open();
        RootView& root = w.show(size);
        QCOMPARE(root.face()->geometry(), face);
        QVERIFY2(std::abs(root.scale() - scale) <= 0.5 / 1536, qPrintable(QString::number(root.scale())));
        const QColor band(0x27, 0x28, 0x26);
        const QImage image = ReviewGrab::inUnits(root.grab().toImage(), size);
        // Each band, then the line just inside the face, which is the chassis.
        QList<std::pair<QRect, QRect>> bands;
        if (face.left() > 0)
            bands = { { QRect(0, 0, face.left(), size.height()), QRect(face.left() + 1, 0, 1, size.height()) },
                { QRect(face.right() + 1, 0, size.width() - face.right() - 1, size.height()),
                    QRect(face.right() - 1, 0, 1, size.height()) } };
        if (face.top() > 0)
            bands = { { QRect(0, 0, size.width(), face.top()), QRect(0, face.top() + 1, size.width(), 1) },
                { QRect(0, face.bottom() + 1, size.width(), size.height() - face.bottom() - 1),
                    QRect(0, face.bottom() - 1, size.width(), 1) } };
        if (!bands.isEmpty()) {
            const int first = bands[0].first.width() * bands[0].first.height();
            const int second = bands[1].first.width() * bands[1].first.height();
            QVERIFY2(std::abs(first - second) <= std::max(size.width(), size.height()),
                qPrintable(QStringLiteral("bands of %1 and %2 pixels").arg(first).arg(second)));
        }
        for (const auto& [strip, inside] : std::as_const(bands)) {
            QVERIFY2(uniform(image, strip, band), qPrintable(QStringLiteral("band at %1,%2 %3x%4")
                                                       .arg(strip.x()).arg(strip.y()).arg(strip.width()).arg(strip.height())));
            QVERIFY(!uniform(image, inside, band));
        }
        if (!bands.isEmpty())
            ReviewGrab::grab(&root, u"main-window-band-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // Its elements go with it: the gear at its place on the face.
        const QRect gear(root.face()->mapTo(&root, root.gear()->pos()), root.gear()->size());
        QCOMPARE(gear.topLeft(), face.topLeft() + (RootView::gearFrame.topLeft() * root.scale()).toPoint());
        QCOMPARE(root.minimumSize(), QSize(1120, 747));
    }

    // A first start finds no picture of the face in the cache: the window
    // is drawn at once on the plain body of the chassis, never black, and
    // without making a picture of the face itself. The chassis, the meter
    // and the reels come in as they are made in the background, on the
    // screen: the face paints itself opaque, so the windows' own update
    // left it, and all that stands on it, as it was. Read from what the
    // window sent to the screen, not drawn again for the test. Before any
    // connection, as a new user first sees it, and with a notebook open.
    void aFirstStartDrawsAPlainFaceThenTheArt_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("not connected") << false;
        QTest::newRow("a notebook open") << true;
    }
    void aFirstStartDrawsAPlainFaceThenTheArt()
    {
        QFETCH(bool, connected);
        Window w;
        if (connected)
            w.open();
        else
            w.make();
        QTemporaryDir cache;
        ReporterAssets assets(AppResources::resource(u"Reporter"_s), cache.path());
        // The makings wait until the first picture is taken.
        QList<std::function<void()>> makings;
        holdMakings(assets, makings);
        QSignalSpy arrived(assets.arrival(), &ArtArrival::made);
        // Nothing of the pictures drawn by the tests before.
        QPixmapCache::clear();
        RootView root(w.environment(), assets);
        root.resize(reviewSize);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const auto onScreen = [&] { return sentToScreen(root); };
        QVERIFY2(!onScreen().isNull(), "the platform's backing store is no image to read the window from");
        // A point of the chassis with nothing over it, one of the meter's
        // red band clear of the needle, and one of a reel.
        const auto at = [&](const QImage& image, QPointF design) { return facePixel(image, root, design); };
        const QPointF body(40, 500), meter(322, 670),
            reel(ReporterTransport::supplyReelFrame.center() + QPointF(60, 0));
        QTRY_VERIFY2(!onScreen().isNull() && at(onScreen(), body) == QColor(RecorderFace::plainBody),
            "the window never showed the plain face");
        const QImage first = onScreen();
        QCOMPARE(at(first, meter), QColor(0xF8, 0xF1, 0xDA));
        QCOMPARE(at(first, reel), QColor(0x2D, 0x2A, 0x26));
        QVERIFY2(QDir(cache.path()).isEmpty(),
            qPrintable(u"made before the first frame: "_s + QDir(cache.path()).entryList(QDir::Files).join(u", "_s)));
        // The chassis and the reel (both reels are one picture), each at
        // the sizes the face has had.
        QVERIFY(makings.size() >= 2);
        for (const std::function<void()>& making : std::as_const(makings))
            making();
        QTRY_COMPARE(arrived.size(), makings.size());
        const QSize device = (QSizeF(ReporterLayout::size) * root.scale() * root.devicePixelRatioF()).toSize();
        const QImage chassis = assets.sized(ReporterAssets::Art::chassis, device);
        const auto ofChassis = [&](QPointF design) {
            return chassis.pixelColor((design * root.scale() * root.devicePixelRatioF()).toPoint());
        };
        QVERIFY(ofChassis(meter) != at(first, meter));
        const auto artShown = [&] {
            const QImage shown = onScreen();
            return at(shown, body) == ofChassis(body) && at(shown, meter) == ofChassis(meter)
                && at(shown, reel) != at(first, reel) && at(shown, reel) != ofChassis(reel);
        };
        QTRY_VERIFY2(artShown(), "the art made is not on the screen");
        const QString name = connected ? u"first-start-face-notebook"_s : u"first-start-face"_s;
        onScreen().save(ReviewGrab::folder() + u'/' + ReviewGrab::atScreenRatio(name) + u".png"_s);
    }

    // A window that takes a size it has not had shows the face it showed
    // before, stretched, while the face of the new size is made in the
    // background: never the plain face of a first start, which would flash
    // at every new size of a window being dragged.
    void aResizeStretchesTheFaceShownBefore()
    {
        Window w;
        w.make();
        QTemporaryDir cache;
        ReporterAssets assets(AppResources::resource(u"Reporter"_s), cache.path());
        QList<std::function<void()>> makings;
        holdMakings(assets, makings);
        QPixmapCache::clear();
        RootView root(w.environment(), assets);
        root.resize(smallestSize);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const auto runMakings = [&] {
            while (!makings.isEmpty())
                makings.takeFirst()();
        };
        // The meter's red band, clear of the needle: one colour over a few
        // units, whatever the scale.
        const QPointF meter(322, 670);
        const auto chassisAt = [&](QPointF design) {
            const qreal perUnit = root.scale() * root.devicePixelRatioF();
            const QSize device = (QSizeF(ReporterLayout::size) * perUnit).toSize();
            return assets.sized(ReporterAssets::Art::chassis, device).pixelColor((design * perUnit).toPoint());
        };
        QTRY_VERIFY(!makings.isEmpty());
        runMakings();
        QTRY_COMPARE(facePixel(sentToScreen(root), root, meter), chassisAt(meter));

        root.resize(reviewSize);
        QTRY_VERIFY2(!makings.isEmpty(), "the face at the new size was never asked for");
        const QColor during = facePixel(sentToScreen(root), root, meter);
        QVERIFY2(during != QColor(0xF8, 0xF1, 0xDA), "the window showed the plain face while its new one was made");
        const QColor made = chassisAt(meter);
        const int apart = std::max({ std::abs(during.red() - made.red()), std::abs(during.green() - made.green()),
            std::abs(during.blue() - made.blue()) });
        QVERIFY2(apart <= 12, qPrintable(u"%1 shown, %2 made"_s.arg(during.name(), made.name())));
        runMakings();
        QTRY_COMPARE(facePixel(sentToScreen(root), root, meter), made);
    }

    // At two window sizes every element of the face lies at its design
    // rectangle times the scale, within a pixel; and the smaller window
    // shows the larger one's picture, smaller.
    void elementsAtTheirPlaces()
    {
        const QList<QPair<const char*, QRectF>> frames {
            { "wordmark", { 650, 8, 236, 30 } },
            { "gear", { 1467, 8, 36, 30 } },
            { "picker", { 107, 49, 652, 49 } },
            { "transport", { 0, 0, 1536, 1024 } },
            { "FONTES", keyFrame(ReporterTab::sources) },
            { "ROTEIRO", keyFrame(ReporterTab::script) },
            { "PRODUÇÕES", keyFrame(ReporterTab::productions) },
            { "tools", { 981, 135, 485, 36 } },
            { "paper", { 978, 178, 490, 662 } },
            { "status", { 991, 846, 480, 30 } },
            { "playerBar", { 55, 924, 1428, 52 } },
        };
        QList<QImage> grabs;
        for (const QSize& size : { reviewSize, smallestSize }) {
            Window w;
            w.sources = { source(u"s-1"_s, SourceStatus::ready) };
            w.open();
            RootView& root = w.show(size, ReporterTab::sources);
            const QList<QWidget*> elements { root.wordmark(), root.gear(), root.picker(), root.transport(),
                root.pageKeys()[0], root.pageKeys()[1], root.pageKeys()[2], root.tools(), root.paper(), root.status(),
                root.playerBar() };
            for (qsizetype i = 0; i < frames.size(); ++i) {
                const QRectF expected(
                    frames[i].second.topLeft() * root.scale(), frames[i].second.size() * root.scale());
                const QRect placed(elements[i]->mapTo(&root, QPoint(0, 0)), elements[i]->size());
                const auto near = [](qreal a, int b) { return std::abs(a - b) <= 1; };
                QVERIFY2(near(expected.left(), placed.left()) && near(expected.top(), placed.top())
                        && near(expected.right(), placed.left() + placed.width())
                        && near(expected.bottom(), placed.top() + placed.height()),
                    qPrintable(u"%1 at %2: %3,%4 %5x%6"_s.arg(QString::fromUtf8(frames[i].first))
                                   .arg(size.width())
                                   .arg(placed.x())
                                   .arg(placed.y())
                                   .arg(placed.width())
                                   .arg(placed.height())));
            }
            grabs << ReviewGrab::inUnits(root.grab().toImage(), size);
        }
        const QImage larger = grabs[0].scaled(smallestSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = meanDifference(larger, grabs[1]);
        QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
    }

    // The face draws its own wordmark and keys: the shown page's key reads
    // warm and latched; the gear says "Ajustes" and opens the settings window.
    void wordmarkGearAndKeys()
    {
        Window w;
        w.open();
        int settingsOpened = 0;
        w.windows.registerWindow(u"ajustes"_s, [&] {
            ++settingsOpened;
            return new QWidget;
        });
        RootView& root = w.show(reviewSize, ReporterTab::productions);
        QCOMPARE(FaceWordmark::leadingText() + u"|"_s + FaceWordmark::trailingText(), u"Zozoda|di"_s);
        QCOMPARE(root.gear()->toolTip(), u"Ajustes"_s);
        QCOMPARE(root.gear()->accessibleName(), u"Ajustes"_s);
        w.click(w.centreOf(QRectF(1467, 8, 36, 30)));
        QCOMPARE(settingsOpened, 1);
        delete w.windows.window(u"ajustes"_s);

        const QImage image = ReviewGrab::inUnits(root.grab().toImage(), reviewSize);
        for (ReporterTab tab : ReporterTabs::all) {
            QVERIFY(root.pageKeys()[int(tab)]->isShown() == (tab == ReporterTab::productions));
            const QColor letters = PaneTesting::strongest(image,
                w.at(keyFrame(tab).center()).isNull()
                    ? QRect()
                    : QRectF(keyFrame(tab).topLeft() * root.scale(), keyFrame(tab).size() * root.scale())
                          .toAlignedRect()
                          .adjusted(20, 10, -20, -10));
            if (tab == ReporterTab::productions)
                QVERIFY2(letters.hsvHue() >= 20 && letters.hsvHue() <= 45 && letters.hsvSaturationF() > 0.5f,
                    qPrintable(ReviewGrab::describe(letters)));
            else
                QVERIFY2(letters.hsvSaturationF() < 0.25f, qPrintable(ReviewGrab::describe(letters)));
        }
        // The shown page's key is latched, its cap warmer than the others'
        // beside the letters, where a glow would only blur them.
        const auto capBesideLetters = [&](ReporterTab tab) {
            const QRectF key = keyFrame(tab);
            return ReviewGrab::mean(image,
                QRectF(QPointF(key.left() + 8, key.top() + 12) * root.scale(), QSizeF(10, 18) * root.scale())
                    .toAlignedRect());
        };
        const QColor latched = capBesideLetters(ReporterTab::productions);
        for (ReporterTab tab : { ReporterTab::sources, ReporterTab::script }) {
            const QColor released = capBesideLetters(tab);
            QVERIFY2(latched.hsvSaturationF() > released.hsvSaturationF() + 0.12f && latched.hsvHue() >= 25
                    && latched.hsvHue() <= 50,
                qPrintable(
                    ReviewGrab::describe(latched) + QStringLiteral(" beside ") + ReviewGrab::describe(released)));
        }
        // Between the letters and at the box's corner the key still takes
        // the press.
        const QRectF sources = keyFrame(ReporterTab::sources);
        w.click(w.at(sources.topLeft() + QPointF(4, 4)));
        QCOMPARE(root.tab(), ReporterTab::sources);
        w.click(w.at(sources.bottomRight() - QPointF(4, 4)));
        QCOMPARE(root.tab(), ReporterTab::sources);
        QVERIFY(root.pageKeys()[0]->isShown());
    }

    // ---- pages ------------------------------------------------------------------

    // Each page as the window shows it, at the review size and the smallest,
    // written for review; with the picker's new-notebook sheet.
    void pagesForReview_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1296") << reviewSize;
        QTest::newRow("1120") << smallestSize;
    }
    void pagesForReview()
    {
        QFETCH(QSize, size);
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::processing) };
        w.sources[0].passageCount = 12;
        w.conversations = { conversation(u"c-1"_s) };
        w.addProduction(titled(u"p-1"_s, u"Mesa redonda sobre o rio"_s));
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::stall());
        w.open();
        RootView& root = w.show(size, ReporterTab::sources);
        const QString suffix = QString::number(size.width());
        const auto grab = [&](const QString& page) {
            settle(300);
            ReviewGrab::grabOnScreen(&root, u"main-window-"_s + page + u"-"_s + suffix);
        };
        grab(u"fontes"_s);
        w.click(w.centreOf(keyFrame(ReporterTab::productions)));
        grab(u"producoes"_s);
        w.click(w.centreOf(keyFrame(ReporterTab::script)));
        grab(u"roteiro"_s);
        w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        settle();
        w.click(w.centreOf(keyFrame(ReporterTab::sources)));
        w.session().setFocus(NotebookFocus::newConversation());
        QTRY_COMPARE(root.paper()->shown(), Shown::notebook);
        grab(u"fontes-chat"_s);
        w.model->setSelectedNotebookID(std::nullopt);
        grab(u"sem-caderno"_s);
        w.click(root.picker());
        QVERIFY(choose(openMenu(), u"Novo caderno…"_s));
        QTRY_VERIFY(madeAndShown(root.picker()->sheet()));
        settle(200);
        ReviewGrab::grab(root.picker()->sheet(), u"main-window-new-notebook-"_s + suffix);
        root.picker()->sheet()->reject();
    }

    // The welcome of ROTEIRO: the notebook's title over the invitation.
    void welcomeHeadedByTheNotebook()
    {
        Window w;
        w.conversations = { conversation(u"c-1"_s) };
        w.open();
        RootView& root = w.show();
        QCOMPARE(root.paper()->shown(), Shown::welcome);
        QCOMPARE(root.paper()->welcomeHeading()->text(), u"Caderno de campo"_s);
        w.click(w.centreOf(keyFrame(ReporterTab::productions)));
        QVERIFY(root.paper()->productionsEmptyLabel()->isVisible());
        QCOMPARE(root.paper()->productionsEmptyLabel()->text(),
            u"Suas produções ficam reunidas aqui. Use o ícone de nova produção no alto do caderno."_s);
        QVERIFY(!root.paper()->missionPanel()->isVisible());
        ReviewGrab::grabOnScreen(&root, u"main-window-producoes-vazia"_s);
    }

    void paperChoice_data()
    {
        QTest::addColumn<ReporterTab>("tab");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("productionFocus");
        QTest::addColumn<Shown>("shown");
        for (ReporterTab tab : ReporterTabs::all)
            QTest::addRow("no-session-%d", int(tab)) << tab << false << false << false << Shown::notebook;
        QTest::newRow("fontes-lists") << ReporterTab::sources << false << true << false << Shown::lists;
        QTest::newRow("fontes-detail") << ReporterTab::sources << true << true << false << Shown::notebook;
        QTest::newRow("roteiro-production") << ReporterTab::script << false << true << true << Shown::production;
        QTest::newRow("roteiro-welcome") << ReporterTab::script << false << true << false << Shown::welcome;
        QTest::newRow("producoes") << ReporterTab::productions << true << true << true << Shown::productions;
    }
    void paperChoice()
    {
        QFETCH(ReporterTab, tab);
        QFETCH(bool, detail);
        QFETCH(bool, session);
        QFETCH(bool, productionFocus);
        QFETCH(Shown, shown);
        QCOMPARE(PaperPages::choose(tab, detail, session, productionFocus), shown);
    }

    // Each event brings the page the table says, driven as a user or the
    // session would.
    void pageSwitching_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<ReporterTab>("tab");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<NotebookFocus>("focus");
        QTest::addColumn<Shown>("shown");
        const NotebookFocus p1 = NotebookFocus::production(u"p-1"_s);
        const NotebookFocus p2 = NotebookFocus::production(u"p-2"_s);
        const NotebookFocus c1 = NotebookFocus::conversation(u"c-1"_s);
        QTest::newRow("key-fontes-over-source")
            << u"key FONTES"_s << ReporterTab::sources << false << NotebookFocus::source(u"s-1"_s) << Shown::lists;
        QTest::newRow("key-producoes") << u"key PRODUÇÕES"_s << ReporterTab::productions << false << c1
                                       << Shown::productions;
        QTest::newRow("key-roteiro-brings-back-shown")
            << u"key ROTEIRO"_s << ReporterTab::script << false << p2 << Shown::production;
        QTest::newRow("key-roteiro-first-listed")
            << u"key ROTEIRO fresh"_s << ReporterTab::script << false << p1 << Shown::production;
        QTest::newRow("key-roteiro-deleted-shown")
            << u"key ROTEIRO deleted"_s << ReporterTab::script << false << p1 << Shown::production;
        QTest::newRow("focus-production")
            << u"focus production"_s << ReporterTab::script << false << p2 << Shown::production;
        QTest::newRow("focus-conversation")
            << u"focus conversation"_s << ReporterTab::sources << true << c1 << Shown::notebook;
        QTest::newRow("focus-new-conversation")
            << u"focus new"_s << ReporterTab::sources << true << NotebookFocus::newConversation() << Shown::notebook;
        QTest::newRow("open-source-from-list")
            << u"open source"_s << ReporterTab::sources << true << NotebookFocus::source(u"s-1"_s) << Shown::notebook;
        QTest::newRow("reopen-focused-source")
            << u"reopen source"_s << ReporterTab::sources << true << NotebookFocus::source(u"s-1"_s) << Shown::notebook;
        QTest::newRow("back-key") << u"back"_s << ReporterTab::sources << false << c1 << Shown::lists;
        QTest::newRow("open-production-from-list")
            << u"open production"_s << ReporterTab::script << false << p2 << Shown::production;
    }
    void pageSwitching()
    {
        QFETCH(QString, event);
        QFETCH(ReporterTab, tab);
        QFETCH(bool, detail);
        QFETCH(NotebookFocus, focus);
        QFETCH(Shown, shown);
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.sources[0].passageCount = 3;
        w.conversations = { conversation(u"c-1"_s) };
        w.addProduction(titled(u"p-1"_s, u"Primeira"_s));
        w.addProduction(titled(u"p-2"_s, u"Segunda"_s));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        NotebookSession& session = w.session();
        const auto key = [&](ReporterTab page) {
            w.click(w.centreOf(keyFrame(page)));
            settle();
        };

        if (event == u"key FONTES") {
            session.setFocus(NotebookFocus::source(u"s-1"_s));
            settle();
            QVERIFY(root.sourceDetail());
            key(ReporterTab::sources);
        } else if (event == u"key PRODUÇÕES") {
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
            key(ReporterTab::productions);
        } else if (event == u"key ROTEIRO") {
            session.setFocus(NotebookFocus::production(u"p-2"_s));
            QTRY_VERIFY(session.productionDetail() && session.productionDetail()->id == u"p-2"_s);
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
            key(ReporterTab::script);
        } else if (event == u"key ROTEIRO fresh") {
            // A notebook just opened, nothing shown yet: the first listed.
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
            settle();
            QVERIFY(!session.productionDetail() || session.productionDetail()->id == u"p-1"_s);
            key(ReporterTab::script);
        } else if (event == u"key ROTEIRO deleted") {
            session.setFocus(NotebookFocus::production(u"p-2"_s));
            QTRY_VERIFY(session.productionDetail() && session.productionDetail()->id == u"p-2"_s);
            w.service.route("DELETE", "/v1/productions/p-2", FakeResponse::empty(204));
            Zozodadi::Testing::runTask(session.remove(w.productions[1]));
            QCOMPARE(session.productionDetail()->id, u"p-2"_s);
            key(ReporterTab::script);
        } else if (event == u"focus production") {
            session.setFocus(NotebookFocus::production(u"p-2"_s));
        } else if (event == u"focus conversation") {
            key(ReporterTab::script);
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
        } else if (event == u"focus new") {
            key(ReporterTab::productions);
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
            session.setFocus(NotebookFocus::newConversation());
        } else if (event == u"open source") {
            SourcesSection* list = root.paper()->sourcesSection();
            QTRY_COMPARE(list->rows().size(), 1);
            w.click(list->rows()[0]);
        } else if (event == u"reopen source") {
            // The focus stays the same: the list's open action alone shows it.
            session.setFocus(NotebookFocus::source(u"s-1"_s));
            settle();
            key(ReporterTab::sources);
            QCOMPARE(root.paper()->shown(), Shown::lists);
            SourcesSection* list = root.paper()->sourcesSection();
            QTRY_COMPARE(list->rows().size(), 1);
            w.click(list->rows()[0]);
        } else if (event == u"back") {
            session.setFocus(NotebookFocus::conversation(u"c-1"_s));
            settle();
            QVERIFY(root.tools()->backButton()->isVisible());
            w.click(root.tools()->backButton());
            QVERIFY(!root.tools()->backButton()->isVisible());
        } else if (event == u"open production") {
            key(ReporterTab::productions);
            ProductionsSection* list = root.paper()->productionsSection();
            QTRY_COMPARE(list->rows().size(), 2);
            w.click(list->rows()[1]);
        }
        settle();
        QCOMPARE(root.tab(), tab);
        QCOMPARE(root.sourceDetail(), detail);
        QCOMPARE(session.focus(), focus);
        QCOMPARE(root.paper()->shown(), shown);
        QCOMPARE(root.tools()->backButton()->isVisible(), tab == ReporterTab::sources && detail);
    }

    // Pressing ROTEIRO on the production already shown loads nothing again.
    void roteiroOnTheShownProductionReloadsNothing()
    {
        Window w;
        w.addProduction(titled(u"p-1"_s, u"Primeira"_s));
        w.open();
        RootView& root = w.show();
        QTRY_VERIFY(w.session().productionDetail());
        QCOMPARE(root.paper()->shown(), Shown::production);
        w.service.clearRequests();
        w.click(w.centreOf(keyFrame(ReporterTab::script)));
        settle();
        QCOMPARE(w.count(u"GET /v1/productions/p-1"_s), 0);
        QCOMPARE(w.session().focus(), NotebookFocus::production(u"p-1"_s));
    }

    // Choosing another notebook returns to ROTEIRO and empties the player,
    // also when a focus change comes with it; starting the view shows the
    // page asked for.
    void anotherNotebook()
    {
        Window w;
        w.others = { notebook(u"nb-2"_s, u"Outro caderno"_s) };
        w.addProduction(titled(u"p-1"_s, u"Primeira"_s));
        w.service.route("GET", "/v1/notebooks/nb-2/sources", answer(QList<Source>()));
        w.service.route("GET", "/v1/notebooks/nb-2/conversations", answer(QList { conversation(u"c-9"_s) }));
        w.service.route("GET", "/v1/notebooks/nb-2/productions", answer(QList<Production>()));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::productions);
        QCOMPARE(root.tab(), ReporterTab::productions);
        AudioPlayer* player = w.model->player();
        w.click(w.centreOf(keyFrame(ReporterTab::sources)));
        QCOMPARE(root.tab(), ReporterTab::sources);

        // The new notebook's session focuses a conversation in the same turn:
        // the notebook's change wins.
        connect(w.model.get(), &AppModel::sessionChanged, this, [&] {
            if (w.model->session())
                w.model->session()->setFocus(NotebookFocus::conversation(u"c-9"_s));
        });
        w.model->setSelectedNotebookID(u"nb-2"_s);
        QCOMPARE(root.tab(), ReporterTab::script);
        QVERIFY(!root.sourceDetail());
        QVERIFY(!player->production());
        QCOMPARE(player->time(), 0.0);
        settle();
        QCOMPARE(root.tab(), ReporterTab::script);
        QCOMPARE(root.paper()->shown(), Shown::welcome);
        QCOMPARE(root.paper()->welcomeHeading()->text(), u"Outro caderno"_s);

        // Cleared: still ROTEIRO, the first-run view.
        disconnect(w.model.get(), &AppModel::sessionChanged, this, nullptr);
        w.click(w.centreOf(keyFrame(ReporterTab::productions)));
        w.model->setSelectedNotebookID(std::nullopt);
        QCOMPARE(root.tab(), ReporterTab::script);
        QCOMPARE(root.paper()->shown(), Shown::notebook);
        for (ReporterTab tab : ReporterTabs::all) {
            w.click(w.centreOf(keyFrame(tab)));
            QCOMPARE(root.tab(), tab);
            QCOMPARE(root.paper()->shown(), Shown::notebook);
        }
    }

    // ---- the new-production sheet -----------------------------------------------

    void newProductionSheet()
    {
        Window w;
        w.open();
        RootView& root = w.show();
        QVERIFY(root.tools()->newProductionButton()->isEnabled());
        QCOMPARE(root.tools()->newProductionButton()->toolTip(), u"Nova produção"_s);
        QTest::keyClick(&root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(madeAndShown(root.newProductionSheet()));
        NewProductionSheet* sheet = root.newProductionSheet();
        QCOMPARE(sheet->QWidget::size(), QSize(540, 750));
        QCOMPARE(sheet->heading()->text(), u"Nova produção"_s);
        QCOMPARE(sheet->closeButton()->accessibleName(), u"Fechar"_s);
        QVERIFY(sheet->closeButton()->text().isEmpty());
        const QPointer<InspectorView> first = sheet->inspector();
        ReviewGrab::grab(sheet, u"main-window-new-production"_s);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!root.newProductionSheet());

        w.click(root.tools()->newProductionButton());
        QTRY_VERIFY(madeAndShown(root.newProductionSheet()));
        QVERIFY(root.newProductionSheet()->inspector() != first.data());
        QCOMPARE(root.newProductionSheet()->inspector()->selectedFormat(), FormatKind::podcast);
        ProductionTesting::click(root.newProductionSheet()->closeButton());
        QTRY_VERIFY(!root.newProductionSheet());

        // Without an open notebook the key and its shortcut do nothing.
        w.model->setSelectedNotebookID(std::nullopt);
        QVERIFY(!root.tools()->newProductionButton()->isEnabled());
        QVERIFY(!root.tools()->exportButton()->isEnabled());
        QTest::keyClick(&root, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        QVERIFY(!root.newProductionSheet());
    }

    // The tool row's icon look, seen in the window at scale 1: the glyph at
    // three quarters of the ink; pressed, a faint ink backdrop and the glyph
    // one unit lower; disabled, the glyph at less than half the contrast.
    void toolIconLook()
    {
        Window w;
        w.open();
        RootView& root = w.show(QSize(1536, 1024));
        QAbstractButton* button = root.tools()->newProductionButton();
        QVERIFY(button->isEnabled());
        const QRect cell(button->mapTo(&root, QPoint(0, 0)), button->size());
        QCOMPARE(cell.size(), QSize(34, 32));
        const auto grabCell = [&] {
            settle();
            return ReviewGrab::inUnits(root.grab().toImage(), root.size()).copy(cell);
        };
        // How far each pixel departs from the paper behind the glyph.
        const auto glyph = [](const QImage& image, const QColor& paper) {
            double strongest = 0, weight = 0, rows = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const double ink
                        = std::max(0.0, ReviewGrab::luminance(paper.rgb()) - ReviewGrab::luminance(image.pixel(x, y)));
                    strongest = std::max(strongest, ink);
                    if (ink > 40) {
                        weight += ink;
                        rows += ink * y;
                    }
                }
            return std::pair { strongest, weight > 0 ? rows / weight : 0.0 };
        };
        const QImage rest = grabCell();
        // A corner of the cell, clear of the glyph.
        const QPoint corner(3, 28);
        const QColor paper = rest.pixelColor(corner);
        const auto [restInk, restCentre] = glyph(rest, paper);
        QVERIFY2(restInk > 60, qPrintable(QString::number(restInk)));

        QTest::mousePress(root.windowHandle(), Qt::LeftButton, {}, cell.center());
        QVERIFY(button->isDown());
        const QImage pressed = grabCell();
        const QColor backdrop = ReviewGrab::blend(Theme::ink, paper, ReporterIconStyle::pressedBackdrop);
        QVERIFY2(ReviewGrab::distance(pressed.pixelColor(corner), backdrop) <= 4,
            qPrintable(ReviewGrab::describe(pressed.pixelColor(corner))));
        const double lowered = glyph(pressed, backdrop).second - restCentre;
        QVERIFY2(lowered > 0.6 && lowered < 1.4, qPrintable(QString::number(lowered)));
        // Released away from the key: no click, the cell as before.
        QTest::mouseRelease(root.windowHandle(), Qt::LeftButton, {}, cell.center() + QPoint(0, 200));
        QVERIFY(!button->isDown());
        QVERIFY(!root.newProductionSheet());
        QCOMPARE(grabCell().pixelColor(corner), paper);

        w.model->setSelectedNotebookID(std::nullopt);
        QVERIFY(!button->isEnabled());
        const double ratio = glyph(grabCell(), paper).first / restInk;
        QVERIFY2(ratio > 0.3 && ratio < 0.5, qPrintable(QString::number(ratio)));
    }

    // ---- the export menu ----------------------------------------------------------

    void exportMenu_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no-production") << QString() << QStringList { u"-"_s, u"Salvar caderno…"_s };
        QTest::newRow("no-audio-file") << u"p-1"_s
                                       << QStringList { u"Áudio (.m4a)… (off)"_s, u"Roteiro com fontes (.md)…"_s,
                                              u"-"_s, u"Salvar caderno…"_s };
        QTest::newRow("audio-file") << u"p-1 audio"_s
                                    << QStringList { u"Áudio (.m4a)…"_s, u"Roteiro com fontes (.md)…"_s, u"-"_s,
                                           u"Salvar caderno…"_s };
        QTest::newRow("deck") << u"p-deck"_s
                              << QStringList { u"Apresentação Radedavu (.md)…"_s, u"-"_s, u"Salvar caderno…"_s };
        // The session still holds the detail of the production deleted last:
        // there is nothing left to export.
        QTest::newRow("deleted") << u"p-1 deleted"_s << QStringList { u"-"_s, u"Salvar caderno…"_s };
        // Chosen after the deletion went through: no panel opens.
        QTest::newRow("deleted while the menu is open")
            << u"p-1 open-deleted"_s
            << QStringList { u"Áudio (.m4a)… (off)"_s, u"Roteiro com fontes (.md)…"_s, u"-"_s, u"Salvar caderno…"_s };
    }
    void exportMenu()
    {
        QFETCH(QString, shown);
        QFETCH(QStringList, entries);
        Window w;
        w.conversations = { conversation(u"c-1"_s) };
        if (!shown.isEmpty()) {
            const QString id = shown.section(u' ', 0, 0);
            ProductionDetail made
                = detailOf(titled(id, u"Aula: 1/2"_s, id == u"p-deck"_s ? u"radedavu"_s : u"podcast"_s));
            if (id == u"p-deck"_s)
                made.deck = ProductionDeck { .markdown = u"# Slides\n"_s };
            w.addProduction(titled(id, u"Aula: 1/2"_s, made.format), made);
        }
        w.open();
        RootView& root = w.show();
        if (!shown.isEmpty())
            QTRY_VERIFY(w.session().productionDetail());
        // The detail stays for the menu while a conversation is focused.
        w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        settle();
        // The menu is made when it opens: a file that arrived since counts.
        if (shown.contains(u" audio"_s)) {
            const QString path = w.model->audioURL(u"p-1"_s).toLocalFile();
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("audio");
        }
        const bool deleted = shown.endsWith(u" deleted"_s);
        if (deleted) {
            w.service.route("DELETE", "/v1/productions/p-1", FakeResponse::empty(204));
            Zozodadi::Testing::runTask(w.session().remove(w.productions.first()));
            QVERIFY(w.session().productions().isEmpty());
            QVERIFY(w.session().productionDetail());
        }
        QCOMPARE(root.tools()->exportButton()->toolTip(), u"Exportar"_s);
        w.click(root.tools()->exportButton());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), entries);
        if (shown == u"p-1 audio"_s)
            ReviewGrab::grab(menu, u"main-window-export-menu"_s);
        if (shown.isEmpty() || deleted) {
            menu->close();
            return;
        }
        if (shown.endsWith(u" open-deleted"_s)) {
            w.service.route("DELETE", "/v1/productions/p-1", FakeResponse::empty(204));
            Zozodadi::Testing::runTask(w.session().remove(w.productions.first()));
            QVERIFY(choose(menu, u"Roteiro com fontes (.md)…"_s));
            settle();
            QVERIFY(w.panels.savesShown.isEmpty());
            return;
        }
        // The proposed file: the title with "/" and ":" made "-".
        const bool deck = shown == u"p-deck"_s;
        QVERIFY(choose(menu,
            entries.first().remove(u" (off)"_s) == u"Áudio (.m4a)…"_s && !shown.endsWith(u"audio"_s)
                ? u"Roteiro com fontes (.md)…"_s
                : entries.first()));
        settle();
        QCOMPARE(w.panels.savesShown.size(), 1);
        const SavePanelOptions& asked = w.panels.savesShown.first();
        const bool audio = shown == u"p-1 audio"_s;
        QCOMPARE(asked.title, audio ? u"Exportar áudio"_s : u"Exportar roteiro"_s);
        QCOMPARE(asked.suggestedName, audio ? u"Aula- 1-2.m4a"_s : u"Aula- 1-2.md"_s);
        QVERIFY(!root.exportAlert());
        Q_UNUSED(deck);
    }

    // The script goes out as Markdown, exactly; a folder that cannot be
    // written shows the alert with the system's reason, once per failure.
    void exportWritesOrAlerts()
    {
        Window w;
        ProductionDetail made = detailOf(titled(u"p-1"_s, u"Rio: margens"_s));
        made.voices = { ProductionVoice {
            .role = u"host"_s, .roleLabel = u"Apresentação"_s, .name = u"Ana"_s, .voiceId = u"v-1"_s } };
        made.chapters = { ProductionChapter { .unitId = u"u-1"_s,
            .title = u"Abertura"_s,
            .start = 0,
            .end = 30,
            .turns = { ProductionTurn { .voice = u"host"_s,
                .kind = u"fala"_s,
                .text = u"Bem-vindos."_s,
                .start = 65,
                .end = 70,
                .passageIds = { u"t-1"_s, u"t-2"_s } } } } };
        w.addProduction(titled(u"p-1"_s, u"Rio: margens"_s), made);
        w.open();
        RootView& root = w.show();
        QTRY_VERIFY(w.session().productionDetail());

        QTemporaryDir target;
        const QString written = target.filePath(u"roteiro.md"_s);
        w.panels.saveAnswers = { written };
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
            u"# Rio: margens\n\n## Abertura\n\n**Ana** · 1:05\n\nBem-vindos.\n\nFontes (trechos): t-1, t-2\n"_s);
        QVERIFY(!root.exportAlert());

        // Cancelled: nothing, no alert.
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
        QVERIFY(!root.exportAlert());

        // A folder nobody may create files in, whoever runs the test.
        for (int attempt = 0; attempt < 2; ++attempt) {
            w.panels.saveAnswers = { u"/proc/roteiro%1.md"_s.arg(attempt) };
            w.click(root.tools()->exportButton());
            QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
            QTRY_VERIFY(madeAndShown(root.exportAlert()));
            QMessageBox* alert = root.exportAlert();
            QCOMPARE(alert->text(), u"Não foi possível exportar"_s);
            QVERIFY2(alert->informativeText().contains(u"roteiro%1.md"_s.arg(attempt)),
                qPrintable(alert->informativeText()));
            if (attempt == 0)
                ReviewGrab::grab(alert, u"main-window-export-alert"_s);
            ProductionTesting::click(ProductionTesting::button<QPushButton>(alert, u"OK"_s));
            QTRY_VERIFY(!root.exportAlert());
        }
    }

    // ---- the status line ---------------------------------------------------------

    void statusLeading_data()
    {
        QTest::addColumn<std::optional<MissionRun>>("mission");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<Leading>("leading");
        const std::optional<QString> saved = u"Salvo em Documentos/Rio.zozodadi"_s;
        using K = Leading::Kind;
        using T = JobEventType;
        QTest::newRow("nothing") << std::optional<MissionRun>() << std::optional<QString>() << Leading {};
        QTest::newRow("file-message") << std::optional<MissionRun>() << saved << Leading { K::fileMessage, *saved };
        QTest::newRow("mission-waiting") << std::optional(runWith({})) << saved
                                         << Leading { K::mission, u"Produção em andamento"_s };
        QTest::newRow("mission-step") << std::optional(runWith({ T::started, T::actionStarted })) << saved
                                      << Leading { K::mission, u"Passo 2"_s };
        QTest::newRow("mission-completed")
            << std::optional(runWith({ T::started, T::completed })) << saved << Leading { K::fileMessage, *saved };
        QTest::newRow("mission-failed") << std::optional(runWith({ T::started, T::failed })) << std::optional<QString>()
                                        << Leading {};
        QTest::newRow("stream-error") << std::optional(runWith({ T::started }, u"caiu"_s)) << saved
                                      << Leading { K::fileMessage, *saved };
    }
    void statusLeading()
    {
        QFETCH(std::optional<MissionRun>, mission);
        QFETCH(std::optional<QString>, message);
        QFETCH(Leading, leading);
        QCOMPARE(PaperStatus::leading(mission, message), leading);
    }

    // A screen reader hears where a check of the connection ends, not the
    // dimmed dot on the way: a check that finds the service again says
    // nothing new, one that connects says "Serviço conectado" once, one
    // that fails says that it is disconnected once.
    void theDotTellsOnlyWhereACheckEnds()
    {
        Window w;
        w.make();
        RootView& root = w.show();
        const QWidget* dot = root.status()->dot();
        const auto names = [&](const AccessibilityEvents& heard) {
            QStringList said;
            for (const AccessibilityEvents::Event& event : heard.of(QAccessible::NameChanged, dot))
                said << event.name;
            for (const AccessibilityEvents::Event& event : heard.of(QAccessible::DescriptionChanged, dot))
                said << event.description;
            return said;
        };
        w.routeCheck({ w.book });
        w.routeNotebook();
        {
            AccessibilityEvents heard;
            Zozodadi::Testing::runTask(w.model->refresh());
            settle();
            QCOMPARE(names(heard), QStringList { u"Serviço conectado"_s });
        }
        {
            AccessibilityEvents heard;
            Zozodadi::Testing::runTask(w.model->refresh());
            settle();
            QCOMPARE(names(heard), QStringList());
        }
        w.service.route("GET", "/v1/access", refusal(500, "fora"));
        {
            AccessibilityEvents heard;
            Zozodadi::Testing::runTask(w.model->refresh());
            settle();
            QCOMPARE(names(heard), QStringList { u"Modo local · serviço desconectado"_s });
        }
        QCOMPARE(dot->toolTip(), u"Modo local · serviço desconectado"_s);
    }

    // The dot reads the connection; a file message longer than one line
    // takes the line's two, and is whole in its tooltip.
    void statusDotAndMessage()
    {
        Window w;
        w.make();
        RootView& root = w.show();
        PaperStatus* status = root.status();
        const auto dotColour = [&] {
            const QImage image = ReviewGrab::inUnits(root.grab().toImage(), reviewSize);
            const QRect dot(status->dot()->mapTo(&root, QPoint(0, 0)), status->dot()->size());
            return image.pixelColor(dot.center());
        };
        QCOMPARE(status->dot()->toolTip(), u"Modo local · serviço desconectado"_s);
        QVERIFY(ReviewGrab::distance(dotColour(), Theme::inkDim) < 24);
        QVERIFY(!status->missionButton()->isVisible());
        QVERIFY(!status->fileMessageLabel()->isVisible());

        w.service.route("GET", "/v1/access", refusal(500, "fora"));
        w.service.route("GET", "/v1/notebooks", answer(QList { w.book }));
        Zozodadi::Testing::runTask(w.model->refresh());
        QVERIFY(!w.model->connection().isConnected());
        QCOMPARE(status->dot()->toolTip(), u"Modo local · serviço desconectado"_s);

        w.routeCheck({ w.book });
        w.routeNotebook();
        Zozodadi::Testing::runTask(w.model->refresh());
        settle();
        QCOMPARE(status->dot()->toolTip(), u"Serviço conectado"_s);
        QVERIFY2(ReviewGrab::distance(dotColour(), Theme::success) < 24, qPrintable(ReviewGrab::describe(dotColour())));

        // A file message: open without a client says so; then a long one.
        w.service.route("POST", "/v1/notebooks/import", refusal(422, QByteArray(200, 'x')));
        QTemporaryDir folder;
        const QString package
            = folder.filePath(u"Um caderno de nome muito comprido sobre as margens do rio e as suas cheias.zozodadi"_s);
        QDir().mkpath(package);
        Zozodadi::Testing::runTask(w.model->open({ package }));
        QVERIFY(w.model->fileMessage());
        settle();
        QVERIFY(status->fileMessageLabel()->isVisible());
        QCOMPARE(status->fileMessageLabel()->toolTip(), *w.model->fileMessage());
        // Wrapped whole onto the line's two lines: no alert for it.
        QCOMPARE(status->fileMessageLabel()->text().count(u'\n'), 1);
        QCOMPARE(status->fileMessageLabel()->text().replace(u'\n', u' '), *w.model->fileMessage());
        QVERIFY(status->fileMessageLabel()->geometry().right() < status->dot()->geometry().left());
        QVERIFY(!status->wholeMessage());
        ReviewGrab::grab(status, u"main-window-status-message"_s);
    }

    // An export's message belongs to the production exported: it stays at
    // the page's foot while that production is shown (the other pages
    // included, where the export keys still offer it), and goes once
    // another production is shown; shown again, the first one has none.
    void theExportMessageBelongsToItsProduction()
    {
        Window w;
        w.addProduction(titled(u"p-1"_s, u"Primeira"_s));
        w.addProduction(titled(u"p-2"_s, u"Segunda"_s));
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.open();
        RootView& root = w.show();
        NotebookSession& session = w.session();
        session.setFocus(NotebookFocus::production(u"p-1"_s));
        QTRY_VERIFY(session.productionDetail() && session.productionDetail()->id == u"p-1"_s);
        settle();
        PaperStatus* status = root.status();

        QTemporaryDir target;
        w.panels.saveAnswers = { target.filePath(u"roteiro.md"_s) };
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
        const QString where = u"Exportado em "_s + QFileInfo(target.path()).fileName() + u"/roteiro.md"_s;
        QTRY_COMPARE(status->shownLeading().text, where);
        QVERIFY(status->fileMessageLabel()->isVisible());
        ReviewGrab::grabOnScreen(status, u"main-window-status-exported"_s);

        // A source of the same notebook shown: the script page keeps the
        // production the message is about.
        session.setFocus(NotebookFocus::source(u"s-1"_s));
        settle();
        QCOMPARE(w.model->fileMessage(), std::optional(where));

        session.setFocus(NotebookFocus::production(u"p-2"_s));
        QTRY_VERIFY(session.productionDetail() && session.productionDetail()->id == u"p-2"_s);
        settle();
        QCOMPARE(w.model->fileMessage(), std::nullopt);
        QVERIFY(!status->fileMessageLabel()->isVisible());
        QVERIFY(status->shownLeading().kind != PaperStatus::Leading::Kind::fileMessage);
        const QImage foot = ReviewGrab::grabOnScreen(status, u"main-window-status-other-production"_s);
        QVERIFY(foot.size().isValid());

        session.setFocus(NotebookFocus::production(u"p-1"_s));
        QTRY_VERIFY(session.productionDetail() && session.productionDetail()->id == u"p-1"_s);
        settle();
        QCOMPARE(w.model->fileMessage(), std::nullopt);
        QVERIFY(!status->fileMessageLabel()->isVisible());

        // A notebook's own message is the notebook's whatever is shown.
        Zozodadi::Testing::runTask(w.model->open({ target.filePath(u"nada.zozodadi"_s) }));
        QVERIFY(w.model->fileMessage());
        session.setFocus(NotebookFocus::production(u"p-2"_s));
        settle();
        QVERIFY(w.model->fileMessage());
    }

    // ---- the notebook picker -------------------------------------------------------

    void pickerEntries_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("label");
        const QStringList listed { u"Caderno de campo (✓)"_s, u"Outro caderno"_s, u"-"_s };
        QTest::newRow("connected") << true << false << false
                                   << listed
                + QStringList { u"Novo caderno…"_s, u"Abrir caderno…"_s, u"Salvar caderno…"_s, u"Apagar caderno…"_s }
                                   << u"Caderno de campo"_s;
        QTest::newRow("connected-remembered") << true << true << false
                                              << listed
                + QStringList { u"Novo caderno…"_s, u"Abrir caderno…"_s, u"Salvar caderno…"_s, u"Mostrar no gerenciador de arquivos"_s,
                      u"Apagar caderno…"_s } << u"Caderno de campo"_s;
        // Why the connection failed comes first, as a notice.
        QTest::newRow("disconnected-remembered") << false << true << false
                                                 << listed
                + QStringList { u"O serviço falhou ao atender o pedido (500): fora (off)"_s, u"Novo caderno… (off)"_s, u"Abrir caderno… (off)"_s, u"Salvar caderno… (off)"_s,
                      u"Mostrar no gerenciador de arquivos"_s, u"Apagar caderno… (off)"_s }
                                                 << u"Caderno de campo"_s;
        QTest::newRow("empty-list") << true << false << true
                                    << QStringList { u"-"_s, u"Novo caderno…"_s, u"Abrir caderno…"_s,
                                           u"Salvar caderno… (off)"_s }
                                    << u"Escolher caderno"_s;
    }
    void pickerEntries()
    {
        QFETCH(bool, connected);
        QFETCH(bool, remembered);
        QFETCH(bool, empty);
        QFETCH(QStringList, entries);
        QFETCH(QString, label);
        Window w;
        w.others = { notebook(u"nb-2"_s, u"Outro caderno"_s) };
        QTemporaryDir folder;
        if (empty) {
            w.routeCheck({});
            w.make();
            Zozodadi::Testing::runTask(w.model->refresh());
        } else if (connected) {
            w.open();
        } else {
            w.open();
            w.service.route("GET", "/v1/access", refusal(500, "fora"));
            Zozodadi::Testing::runTask(w.model->refresh());
        }
        if (remembered) {
            const QString package = folder.filePath(u"Caderno.zozodadi"_s);
            QDir().mkpath(package);
            w.stored.settings->setValue(NotebookFiles::key, QVariantMap { { notebookID, package } });
        }
        RootView& root = w.show();
        QCOMPARE(root.picker()->titleText(), label);
        w.click(w.centreOf(QRectF(107, 49, 652, 49)));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), entries);
        if (connected && !remembered && !empty)
            ReviewGrab::grab(menu, u"main-window-picker-menu"_s);
        if (!empty) {
            // Choosing the other notebook selects it; the label follows.
            QVERIFY(choose(menu, u"Outro caderno"_s));
            QCOMPARE(w.model->selectedNotebookID(), std::optional(u"nb-2"_s));
            QCOMPARE(root.picker()->titleText(), u"Outro caderno"_s);
        } else {
            menu->close();
        }
    }

    // "CADERNO ·" and the title sit on one baseline: the lowest row their
    // letters fill (none of them descends) is the same.
    void pickerTextsShareABaseline_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1296") << reviewSize;
        QTest::newRow("1120") << smallestSize;
    }
    void pickerTextsShareABaseline()
    {
        QFETCH(QSize, size);
        Window w;
        w.routeCheck({});
        w.make();
        Zozodadi::Testing::runTask(w.model->refresh());
        RootView& root = w.show(size);
        QCOMPARE(root.picker()->titleText(), u"Escolher caderno"_s);
        settle();
        const QImage image = ReviewGrab::grabOnScreen(&root, u"main-window-picker-"_s + QString::number(size.width()));
        const qreal ratio = ReviewGrab::screenRatio();
        const QRect plate(
            (QRectF(root.picker()->geometry().topLeft(), QSizeF(root.picker()->size())).topLeft() * ratio).toPoint(),
            root.picker()->size() * ratio);
        const double ground = ReviewGrab::luminance(image.pixel(plate.left() + 1, plate.top() + 1));
        const int captionWidth
            = qRound((NotebookPicker::insetX
                         + QFontMetricsF([] {
                               QFont font = Theme::text(NotebookPicker::caption, QFont::Medium);
                               font.setLetterSpacing(QFont::AbsoluteSpacing, NotebookPicker::captionTracking);
                               return font;
                           }())
                               .horizontalAdvance(NotebookPicker::captionText))
                * root.scale() * ratio);
        // The lowest row where a letter's ink is at least half laid down.
        const auto baseline = [&](int from, int to) {
            int lowest = -1;
            for (int y = plate.top(); y <= plate.bottom(); ++y)
                for (int x = from; x < to; ++x)
                    if (ground - ReviewGrab::luminance(image.pixel(x, y))
                        > 0.5 * (ground - ReviewGrab::luminance(Theme::ink.rgb())))
                        lowest = y;
            return lowest;
        };
        const int caption = baseline(plate.left(), plate.left() + captionWidth);
        const int title = baseline(
            plate.left() + captionWidth + qRound(4 * root.scale() * ratio), plate.left() + plate.width() / 2);
        QVERIFY(caption > plate.top() && title > plate.top());
        QCOMPARE(caption, title);
    }

    // The picker's menu stands on the face's paper: the page background,
    // rows of one roomy height, corners cut round where no compositor can
    // make the window translucent; it is at least as wide as the plate it
    // drops from.
    void pickerMenuOnPaper()
    {
        Window w;
        w.others = { notebook(u"nb-2"_s, u"Outro caderno"_s) };
        w.open();
        RootView& root = w.show();
        w.click(root.picker());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY2(menu->width() >= root.picker()->width(),
            qPrintable(u"%1 under %2"_s.arg(menu->width()).arg(root.picker()->width())));
        QVERIFY(root.picker()->width() > 500);
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            if (!action->isSeparator())
                QCOMPARE(menu->actionGeometry(action).height(), MenuLook::rowHeight);
        }
        const QImage image = ReviewGrab::grabOnScreen(menu, u"main-window-picker-menu-look"_s);
        const qreal ratio = ReviewGrab::screenRatio();
        // Beside the last row's words, clear of the accent of a pointed row.
        const QRect last = menu->actionGeometry(actions.last());
        const QColor paper = ReviewGrab::mean(
            image, QRect((QPointF(last.right() - 16, last.top() + 4) * ratio).toPoint(), QSize(6, 6) * int(ratio)));
        QVERIFY2(ReviewGrab::distance(paper, Theme::background) <= 3, qPrintable(paper.name()));
        QVERIFY(!PopupCorners::translucencyAvailable());
        QVERIFY(!menu->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!menu->mask().contains(QPoint(0, 0)));
        QVERIFY(menu->mask().contains(menu->rect().center()));
        menu->close();
    }

    // The confirmation names the notebook selected when it opened and
    // deletes that one; if it is gone from the list meanwhile, nothing.
    void deleteThroughTheConfirmation()
    {
        Window w;
        w.addEmptyNotebook(notebook(u"nb-2"_s, u"Outro caderno"_s));
        w.service.route("DELETE", "/v1/notebooks/nb-1", FakeResponse::empty(204));
        w.service.route("DELETE", "/v1/notebooks/nb-2", FakeResponse::empty(204));
        w.open();
        RootView& root = w.show();
        const auto askToDelete = [&] {
            w.click(root.picker());
            QMenu* menu = openMenu();
            QVERIFY(menu);
            QVERIFY(choose(menu, u"Apagar caderno…"_s));
            QTRY_VERIFY(madeAndShown(root.picker()->confirmation()));
        };
        const auto answer = [&](const QString& key) {
            ProductionTesting::click(ProductionTesting::button<QPushButton>(root.picker()->confirmation(), key));
            QTRY_VERIFY(!root.picker()->confirmation());
            settle();
        };

        askToDelete();
        QMessageBox* dialog = root.picker()->confirmation();
        QCOMPARE(dialog->text(), u"Apagar o caderno “Caderno de campo”?"_s);
        QCOMPARE(dialog->informativeText(),
            u"As fontes, conversas e produções dele saem do serviço. Não dá para desfazer."_s);
        ReviewGrab::grab(dialog, u"main-window-delete-confirmation"_s);
        answer(u"Cancelar"_s);
        QCOMPARE(w.count(u"DELETE /v1/notebooks/nb-1"_s), 0);

        // The list changes while the dialog is open: the named notebook is
        // no longer listed, another is selected. Confirming deletes nothing.
        askToDelete();
        w.service.route("GET", "/v1/notebooks", ViewFixture::answer(QList { w.others[0] }));
        Zozodadi::Testing::runTask(w.model->refresh());
        QCOMPARE(w.model->selectedNotebookID(), std::optional(u"nb-2"_s));
        answer(u"Apagar caderno"_s);
        QCOMPARE(w.count(u"DELETE /v1/notebooks/nb-1"_s), 0);
        QCOMPARE(w.count(u"DELETE /v1/notebooks/nb-2"_s), 0);

        // The only notebook, deleted: no selection, the placeholder.
        askToDelete();
        QCOMPARE(root.picker()->confirmation()->text(), u"Apagar o caderno “Outro caderno”?"_s);
        answer(u"Apagar caderno"_s);
        QTRY_COMPARE(w.count(u"DELETE /v1/notebooks/nb-2"_s), 1);
        QTRY_VERIFY(w.model->notebooks().isEmpty());
        QCOMPARE(w.model->selectedNotebookID(), std::nullopt);
        QCOMPARE(root.picker()->titleText(), u"Escolher caderno"_s);
        QCOMPARE(root.tab(), ReporterTab::script);
    }

    // ---- the window's fit ------------------------------------------------------

    void fitted_data()
    {
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<std::optional<QSize>>("fitted");
        QTest::newRow("3:2") << QSizeF(1500, 1000) << std::optional<QSize>();
        QTest::newRow("within-a-point") << QSizeF(1500, 1000.5) << std::optional<QSize>();
        QTest::newRow("a-point-and-a-half") << QSizeF(1500, 1001) << std::optional(QSize(1500, 1000));
        QTest::newRow("too-wide") << QSizeF(1600, 1000) << std::optional(QSize(1500, 1000));
        QTest::newRow("too-tall") << QSizeF(1500, 1100) << std::optional(QSize(1500, 1000));
        QTest::newRow("too-narrow") << QSizeF(1000, 800) << std::optional(QSize(1120, 747));
        QTest::newRow("smallest") << QSizeF(1120, 747) << std::optional<QSize>();
    }
    void fitted()
    {
        QFETCH(QSizeF, content);
        QFETCH(std::optional<QSize>, fitted);
        QCOMPARE(ReporterWindowGeometry::fitted(content), fitted);
    }

    // On a screen too small for the face's minimum (the room a 1024 x 768
    // screen leaves the face below a menu bar), the smallest content is the
    // largest 3:2 within the room; a content larger than the room is
    // brought within it.
    void fittedOnASmallScreen_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<std::optional<QSize>>("fitted");
        const QSize small(1020, 736);
        QTest::newRow("a large screen keeps the minimum")
            << QSize(1916, 1142) << QSizeF(1000, 800) << QSize(1120, 747) << std::optional(QSize(1120, 747));
        QTest::newRow("too narrow for the minimum")
            << small << QSizeF(1000, 700) << QSize(1020, 680) << std::optional(QSize(1020, 680));
        QTest::newRow("wider than the screen") << small << QSizeF(1296, 864) << QSize(1020, 680)
                                               << std::optional(QSize(1020, 680));
        QTest::newRow("3:2 within it") << small << QSizeF(1020, 680) << QSize(1020, 680) << std::optional<QSize>();
        QTest::newRow("short and wide") << QSize(1276, 688) << QSizeF(1276, 688) << QSize(1032, 688)
                                        << std::optional(QSize(1032, 688));
    }
    void fittedOnASmallScreen()
    {
        QFETCH(QSize, room);
        QFETCH(QSizeF, content);
        QFETCH(QSize, smallest);
        QFETCH(std::optional<QSize>, fitted);
        QCOMPARE(ReporterWindowGeometry::smallest(room), smallest);
        QCOMPARE(ReporterWindowGeometry::fitted(content, QSizeF(smallest), QSizeF(ReporterWindowGeometry::largest(room))),
            fitted);
    }

    // The window is fitted once its size has settled, not during a drag,
    // never while maximized; an answer of the window manager other than the
    // size asked for is left as it is, so no resize loop starts.
    void windowFit()
    {
        Window w;
        w.open();
        RootView& root = w.show(QSize(1500, 1000));
        ReporterWindowGeometry::attach(&root);
        QCOMPARE(root.palette().color(QPalette::Window), QColor::fromRgbF(0.15f, 0.15f, 0.14f));

        // A drag: sizes keep coming faster than the settling time. (A
        // machine too busy to come back within it has let the size settle:
        // that step is no drag and proves nothing.)
        for (int step = 0; step < 6; ++step) {
            root.resize(1600 + step * 10, 1000);
            QElapsedTimer sinceResize;
            sinceResize.start();
            QTest::qWait(ReporterWindowGeometry::settleMs / 3);
            if (sinceResize.elapsed() < ReporterWindowGeometry::settleMs)
                QCOMPARE(root.width(), 1600 + step * 10);
        }
        QTRY_COMPARE(root.size(), QSize(1500, 1000));
        // The window manager's answer settles before the user's next move.
        QTest::qWait(ReporterWindowGeometry::settleMs * 2);

        root.resize(1500, 1100);
        QTRY_COMPARE(root.size(), QSize(1500, 1000));
        QTest::qWait(ReporterWindowGeometry::settleMs * 2);

        // A window manager that answers 1500 x 1010 to the fit.
        int resizes = 0;
        class Refusing : public QObject {
        public:
            Refusing(QWidget* window, int& count)
                : m_window(window)
                , m_count(count)
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Resize) {
                    ++m_count;
                    if (m_window->size() == QSize(1650, 1100))
                        QTimer::singleShot(0, m_window, [this] { m_window->resize(1650, 1110); });
                }
                return false;
            }
            QWidget* m_window;
            int& m_count;
        } refusing(&root, resizes);
        root.installEventFilter(&refusing);
        root.resize(1700, 1100);
        QTRY_COMPARE(root.size(), QSize(1650, 1110));
        const int settledResizes = resizes;
        QTest::qWait(ReporterWindowGeometry::settleMs * 4);
        QCOMPARE(root.size(), QSize(1650, 1110));
        QCOMPARE(resizes, settledResizes);
        // Becoming active again with the same answer fits nothing either.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&root, &activate);
        QTest::qWait(ReporterWindowGeometry::settleMs * 2);
        QCOMPARE(root.size(), QSize(1650, 1110));
        root.removeEventFilter(&refusing);

        // Maximized: left alone.
        root.setWindowState(Qt::WindowMaximized);
        QTest::qWait(ReporterWindowGeometry::settleMs * 2);
        const QSize maximized = root.size();
        QVERIFY(ReporterWindowGeometry::fitted(QSizeF(maximized)));
        QEvent again(QEvent::WindowActivate);
        QApplication::sendEvent(&root, &again);
        QTest::qWait(ReporterWindowGeometry::settleMs * 2);
        QCOMPARE(root.size(), maximized);
    }
};

QTEST_MAIN(RootViewTest)
#include "RootViewTest.moc"
