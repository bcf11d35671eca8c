#include "Views/Window/ProductionsSection.h"

#include "Look/BundledFonts.h"
#include "Models/JobEventScript.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Window/ListTesting.h"
#include "Views/Window/SectionHeader.h"

using namespace ListTesting;
using namespace PaneTesting;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

using Shown = ShownSection<ProductionsSection>;

const QByteArray missionsPath = "/v1/notebooks/nb-1/missions";
const QByteArray eventsPath = "/v1/jobs/job-1/events";

Production made(const QString& id, const QString& format, const QString& variant, double duration, const QString& title)
{
    Production production = SessionFixture::production(id, format);
    production.variant = variant;
    production.duration = duration;
    production.title = title;
    return production;
}

const QList<Production> three {
    made(u"p-1"_s, u"podcast"_s, u"mesa_redonda"_s, 3725, u"A máquina a vapor em debate"_s),
    made(u"p-2"_s, u"novela"_s, QString(), 65, u"Capítulo piloto"_s),
    made(
        u"p-3"_s, u"radedavu"_s, QString(), 425, u"Slides da aula sobre a Revolução Industrial e suas consequências"_s),
};

// A running mission's event feed: these events, then the stream stays open.
FakeResponse runningFeed(const QList<JobEvent>& events)
{
    FakeResponse response = SessionFixture::feed(events);
    response.keepOpen = true;
    return response;
}

// Starts a production whose job streams `events`.
void startMission(ViewsFixture& f, FakeResponse events)
{
    f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
    f.service.route("GET", eventsPath, std::move(events));
    MissionCreate request;
    request.minutes = 8;
    f.model->session()->startMission(request);
}

} // namespace

// The productions list on the paper against a real session over the fake
// service: its rows, the running mission's line, what a click focuses and
// opens, and the deletion that empties the player first.
class ProductionsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // Format symbol, title, and label with duration, in the session's order;
    // a format the catalogue does not know has no symbol column, so its
    // title starts 24 units further left.
    void rowsShowFormatAndDuration()
    {
        ViewsFixture f;
        connectedWith(f, {}, {}, three);
        Shown shown(f);

        QCOMPARE(titlesOf(shown.rows()), QStringList({ three[0].title, three[1].title, three[2].title }));
        QCOMPARE(detailsOf(shown.rows()),
            QStringList({ u"Mesa redonda · 62:05"_s, u"novela · 1:05"_s, u"Radedavu · 7:05"_s }));
        QList<std::optional<QString>> symbols;
        for (const Row* row : shown.rows())
            symbols << row->content().symbol;
        QCOMPARE(symbols, (QList<std::optional<QString>> { u"mic"_s, std::nullopt, u"rectangle.on.rectangle"_s }));
        // The session focused its first production when it loaded.
        QCOMPARE(selectionOf(shown.rows()), QList<int>({ 1, 0, 0 }));
        QCOMPARE(shown.section->header()->label()->text(), u"PRODUÇÕES"_s);
        QVERIFY(!shown.section->header()->trailing());
        QVERIFY(!shown.section->missionLine()->isVisible());

        const qreal s = shown.page.scale();
        const QImage image = shown.page.grab(u"productions-rows"_s);
        const auto inkLeft = [&](const Row* row) {
            const QRect band(
                row->mapTo(shown.page.paper, QPoint(0, qRound(6 * s))), QSize(row->width() / 2, qRound(17 * s)));
            return markedBounds(image, band, 60).left() - row->mapTo(shown.page.paper, QPoint()).x();
        };
        // A row without a symbol has its title at the padding; with one, 16
        // units of column and 8 of spacing further right.
        QVERIFY(qAbs(inkLeft(shown.rows()[1]) - 10 * s) <= 2);
        const QRect titleBand(shown.rows()[0]->mapTo(shown.page.paper, QPoint(qRound(26 * s), qRound(6 * s))),
            QSize(shown.rows()[0]->width() / 2, qRound(17 * s)));
        QVERIFY(qAbs(markedBounds(image, titleBand, 60).left() - shown.rows()[0]->mapTo(shown.page.paper, QPoint()).x()
                    - 34 * s)
            <= 2);
    }

    // The section draws nothing, header included, without productions and
    // without a running mission. A running mission's line says its latest
    // step, or "Missão iniciada." before the first; alone it stands at the
    // left edge, above production rows it is centred.
    void visibilityAndTheMissionLine_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("mission");
        QTest::addColumn<FakeResponse>("events");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << false << false << FakeResponse() << false << QString();
        QTest::newRow("productions only") << true << false << FakeResponse() << true << QString();
        QTest::newRow("mission without events")
            << false << true << FakeResponse::stall() << true << u"Missão iniciada."_s;
        QTest::newRow("mission with a step")
            << false << true
            << runningFeed({ JobEventScript::started(1),
                   JobEventScript::told(2, JobEventType::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s) })
            << true << u"Escrevendo o roteiro"_s;
        QTest::newRow("mission above productions")
            << true << true << runningFeed({ JobEventScript::started(1) }) << true << u"e1"_s;
        QTest::newRow("finished mission")
            << false << true << SessionFixture::feed({ JobEventScript::started(1), JobEventScript::ends(2) }) << false
            << QString();
    }
    void visibilityAndTheMissionLine()
    {
        QFETCH(bool, listed);
        QFETCH(bool, mission);
        QFETCH(FakeResponse, events);
        QFETCH(bool, shown);
        QFETCH(QString, line);
        ViewsFixture f;
        connectedWith(f, {}, {}, listed ? three : QList<Production>());
        Shown view(f);
        if (mission) {
            startMission(f, events);
            QTRY_VERIFY(f.model->session()->mission());
            QTRY_COMPARE(f.count(QString::fromLatin1("GET " + eventsPath)), 1);
        }
        settle(200);

        QCOMPARE(view.section->isVisible(), shown);
        QAbstractButton* missionLine = view.section->missionLine();
        QCOMPARE(missionLine->isVisible(), !line.isEmpty());
        if (line.isEmpty())
            return;
        QTRY_COMPARE(missionLine->text(), line);
        QCOMPARE(missionLine->toolTip(), u"Abrir o log da missão"_s);
        const int left = missionLine->mapTo(view.section, QPoint()).x();
        if (listed)
            QVERIFY(qAbs(left + missionLine->width() / 2 - view.section->width() / 2) <= 1);
        else
            QCOMPARE(left, 0);
        QCOMPARE(missionLine->width(), missionLine->sizeHint().width());
    }

    // The running mission's line is as wide as its step: the step is drawn
    // whole wherever the list has room for it, at both window sizes and on
    // a screen of twice the density, centred above the rows; only a step
    // wider than the list is cut at its end, the line then as wide as the
    // list.
    void theMissionLineHoldsItsWholeStep_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("whole");
        // The name of the grab written for review; none when empty.
        QTest::addColumn<QString>("grab");
        const QString tooLong = u"Conferindo cada citação do roteiro com os trechos das fontes do caderno antes "
                                "de gerar as falas de todas as vozes"_s;
        for (const QSize window : { largeWindow, smallWindow }) {
            const QString size = sizeName(window);
            const QByteArray tag = size.toLatin1();
            const char* name = tag.constData();
            QTest::addRow("%s sources", name) << window << u"Lendo as fontes do caderno"_s << true << QString();
            QTest::addRow("%s voices", name)
                << window << u"Gerando as falas na ElevenLabs"_s << true << u"productions-mission-"_s + size;
            QTest::addRow("%s script", name) << window << u"Escrevendo o roteiro"_s << true << QString();
            QTest::addRow("%s review", name) << window << u"Revisando o roteiro com as fontes"_s << true << QString();
            QTest::addRow("%s too long", name) << window << tooLong << false << u"productions-mission-cut-"_s + size;
        }
    }
    void theMissionLineHoldsItsWholeStep()
    {
        QFETCH(QSize, window);
        QFETCH(QString, step);
        QFETCH(bool, whole);
        QFETCH(QString, grab);
        ViewsFixture f;
        connectedWith(f, {}, {}, three);
        Shown shown(f, window);
        startMission(f,
            runningFeed({ JobEventScript::started(1),
                JobEventScript::told(2, JobEventType::actionStarted, u"etapa"_s, step) }));
        QAbstractButton* line = shown.section->missionLine();
        QTRY_COMPARE(line->text(), step);
        const int listWidth = shown.rows().constFirst()->width();
        if (whole) {
            QTRY_COMPARE(line->width(), line->sizeHint().width());
            QVERIFY(line->width() < listWidth);
            QCOMPARE(shown.section->missionLineText(), step);
        } else {
            QTRY_COMPARE(line->width(), listWidth);
            const QString drawn = shown.section->missionLineText();
            QVERIFY2(drawn.endsWith(u'…') && step.startsWith(drawn.chopped(1)), qPrintable(drawn));
            QVERIFY(drawn.size() > 20);
        }
        const int left = line->mapTo(shown.section, QPoint()).x();
        QVERIFY(qAbs(left + line->width() / 2 - shown.section->width() / 2) <= 1);
        if (!grab.isEmpty())
            shown.page.grab(ReviewGrab::atScreenRatio(grab));
    }

    // A click on a row focuses its production and opens it, also when it
    // already is the focus (which loads nothing again).
    void clicksFocusAndOpen()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/productions/p-2", answer(detail(u"p-2"_s, u"Capítulo piloto"_s)));
        connectedWith(f, {}, {}, three);
        Shown shown(f);
        settle();
        f.service.clearRequests();

        Row* second = shown.rows().at(1);
        click(second, QPoint(second->width() - 2, 2));
        QCOMPARE(f.model->session()->focus(), NotebookFocus::production(u"p-2"_s));
        QCOMPARE(shown.opened, 1);
        QCOMPARE(selectionOf(shown.rows()), QList<int>({ 0, 1, 0 }));
        QTRY_COMPARE(f.count(u"GET /v1/productions/p-2"_s), 1);

        click(shown.rows().at(1));
        QCOMPARE(shown.opened, 2);
        settle();
        QCOMPARE(f.count(u"GET /v1/productions/p-2"_s), 1);
    }

    // The running mission's line opens the mission window and opens no
    // production.
    void theMissionLineOpensTheMissionWindow()
    {
        ViewsFixture f;
        connectedWith(f, {}, {}, three);
        MissionLogWindow::declare(f.environment());
        Shown shown(f);
        startMission(f, runningFeed({ JobEventScript::started(1) }));
        QTRY_VERIFY(shown.section->missionLine()->isVisible());

        click(shown.section->missionLine(), QPoint(2, 2));
        QWidget* window = f.windows.window(MissionLogWindow::windowID);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(shown.opened, 0);
        QCOMPARE(f.model->session()->focus(), NotebookFocus::production(u"p-1"_s));
        delete window;
    }

    // "Apagar produção" empties the player at once when it holds that
    // production, before the service answers and whatever it answers;
    // deleting another production leaves the player alone. A refusal keeps
    // the row.
    void deletingEmptiesThePlayerFirst()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::stall());
        f.service.route("DELETE", "/v1/productions/p-1", FakeResponse::held(FakeResponse::empty(204)));
        f.service.route("DELETE", "/v1/productions/p-2", refusal(500, "falhou"));
        connectedWith(f, {}, {}, three);
        Shown shown(f);
        AudioPlayer* player = f.model->player();
        player->load(detail(u"p-1"_s, three[0].title), f.model->serviceClient(), std::nullopt);
        QVERIFY(player->production() && player->loading());

        rightClick(shown.rows().at(1));
        QCOMPARE(itemsOf(openMenu()), QStringList { u"Apagar produção"_s });
        QVERIFY(choose(u"Apagar produção"_s));
        QTRY_COMPARE(f.model->session()->actionError(), refusalText(500, u"falhou"_s));
        QCOMPARE(player->production()->id, u"p-1"_s);
        QCOMPARE(shown.rows().size(), 3);

        rightClick(shown.rows().at(0));
        QVERIFY(choose(u"Apagar produção"_s));
        QCOMPARE(player->production(), std::nullopt);
        QVERIFY(!player->loading());
        QCOMPARE(shown.rows().size(), 3);
        QTRY_COMPARE(f.service.heldCount(), 1);
        f.service.releaseHeld();
        QTRY_COMPARE(titlesOf(shown.rows()), QStringList({ three[1].title, three[2].title }));
        QCOMPARE(f.model->session()->focus(), NotebookFocus::newConversation());
        QCOMPARE(shown.opened, 0);
    }

    // The list for review at both window sizes, a mission running above it.
    void grabs_data() { windowSizes(); }
    void grabs()
    {
        QFETCH(QSize, window);
        ViewsFixture f;
        connectedWith(f, {}, {}, three);
        Shown shown(f, window);
        startMission(f,
            runningFeed({ JobEventScript::started(1),
                JobEventScript::told(2, JobEventType::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s) }));
        QTRY_COMPARE(shown.section->missionLine()->text(), u"Escrevendo o roteiro"_s);
        const QImage image = shown.page.grab(u"productions-"_s + sizeName(window));

        // Only the selected row's symbol is in the accent.
        const qreal s = shown.page.scale();
        const auto symbolColour = [&](const Row* row) {
            const QRect column(
                row->mapTo(shown.page.paper, QPoint(qRound(10 * s), 0)), QSize(qRound(16 * s), row->height()));
            return strongest(image, column);
        };
        QVERIFY(ReviewGrab::distance(symbolColour(shown.rows()[0]), Theme::accent) <= 40);
        QVERIFY(ReviewGrab::distance(symbolColour(shown.rows()[2]), Theme::inkDim) <= 40);
    }
};

QTEST_MAIN(ProductionsSectionTest)
#include "ProductionsSectionTest.moc"
