#include "Views/Missions/CompactMissionPanel.h"

#include "Look/BundledFonts.h"
#include "Look/ReporterLayout.h"
#include "Models/JobEventScript.h"
#include "Testing/SteppedAnimations.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Shared/VisibleFocus.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QVBoxLayout>

using namespace ViewFixture;
using namespace JobEventScript;
using namespace PaneTesting;
using ReviewGrab::blend;
using ReviewGrab::distance;

namespace {

constexpr int cardWidth = 340;

// The card's ground as it lands on the window paper.
QColor cardGround()
{
    return blend(Theme::card, Theme::background, 0.6);
}

MissionRun runOf(const QList<JobEvent>& events, std::optional<QString> error = {})
{
    return { job(u"job-1"_s), events, std::move(error) };
}

// `count` steps, each done, named by its action "a1", "a2"...; the event
// that made step n has seq n + 1 (its title is "e<n + 1>").
QList<JobEvent> doneSteps(int count)
{
    QList<JobEvent> events { started(1) };
    for (int i = 1; i <= count; ++i)
        events << completes(i + 1, u"a"_s + QString::number(i));
    return events;
}

// A card on paper, laid out at its own height.
struct Card {
    Paper paper { QSize(cardWidth + 40, 400) };
    CompactMissionPanel* panel;

    explicit Card(const ViewEnvironment& environment)
        : panel(new CompactMissionPanel(environment))
    {
        auto* layout = new QVBoxLayout(&paper);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(panel);
        layout->addStretch(1);
    }

    void show()
    {
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
    }
};

// The rows the card shows, top first.
QList<TimelineRow*> shownRows(CompactMissionPanel* panel)
{
    QList<TimelineRow*> rows;
    for (TimelineRow* row : panel->findChildren<TimelineRow*>())
        if (row->isVisibleTo(panel))
            rows.append(row);
    std::sort(rows.begin(), rows.end(), [](TimelineRow* a, TimelineRow* b) { return a->y() < b->y(); });
    return rows;
}

QStringList titlesOf(const QList<TimelineRow*>& rows)
{
    QStringList titles;
    for (TimelineRow* row : rows)
        titles << row->step().title;
    return titles;
}

// The centre of a compact row's dot, in the card's coordinates.
QPoint dotOf(CompactMissionPanel* panel, TimelineRow* row)
{
    return row->mapTo(panel, QPoint(10, 3 + 9));
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class CompactMissionPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // The newest four steps, oldest first, fading from 0.45 to 1; fewer
    // steps, fewer rows, the newest always fully drawn.
    void rowsAndOpacities_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<double>>("opacities");
        QTest::newRow("1") << 1 << QStringList { u"e2"_s } << QList<double> { 1 };
        QTest::newRow("2") << 2 << QStringList { u"e2"_s, u"e3"_s } << QList<double> { 0.45, 1 };
        QTest::newRow("4") << 4 << QStringList { u"e2"_s, u"e3"_s, u"e4"_s, u"e5"_s }
                           << QList<double> { 0.45, 0.60, 0.75, 1 };
        QTest::newRow("6") << 6 << QStringList { u"e4"_s, u"e5"_s, u"e6"_s, u"e7"_s }
                           << QList<double> { 0.45, 0.60, 0.75, 1 };
    }
    void rowsAndOpacities()
    {
        QFETCH(int, steps);
        QFETCH(QStringList, titles);
        QFETCH(QList<double>, opacities);
        ViewsFixture f;
        f.make();
        Card card(f.environment());
        card.panel->setRun(runOf(doneSteps(steps)));
        card.show();

        const QList<TimelineRow*> rows = shownRows(card.panel);
        QCOMPARE(titlesOf(rows), titles);
        const QImage image = grabbed(card.panel);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QColor drawn = image.pixelColor(dotOf(card.panel, rows.at(i)));
            const QColor expected = blend(Theme::inkDim, cardGround(), opacities.at(i));
            QVERIFY2(distance(drawn, expected) <= 3,
                qPrintable(u"row %1: %2, not %3"_s.arg(i).arg(drawn.name(), expected.name())));
            QVERIFY(rows.at(i)->isCompact());
        }
        // The rows stack without gaps at the card's inner width.
        for (qsizetype i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i)->y(), rows.at(i - 1)->geometry().bottom() + 1);
        QCOMPARE(rows.first()->width(), cardWidth - 2 * 12);
    }

    // Whether the run goes on decides the heading and the spinner: a job
    // waiting for the user has not finished; completed, failed and a failed
    // stream have. The error stands under the rows in the failure colour.
    void header_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("rows");
        const QString running = u"MISSÃO EM ANDAMENTO"_s, last = u"ÚLTIMA MISSÃO"_s;
        const QList<JobEvent> work { started(1), begins(2, u"plano"_s), completes(3, u"plano"_s) };
        QTest::newRow("accepted, no event yet") << QList<JobEvent>() << QString() << running << u"0 passos"_s << 0;
        // Only the steps done count: a running, waiting, finished or failed
        // one has a row, but is not one step more.
        QTest::newRow("under way") << work + QList { begins(4, u"roteiro"_s) } << QString() << running << u"1 passo"_s
                                   << 2;
        QTest::newRow("waiting for the user")
            << work + QList { waits(4) } << QString() << running << u"1 passo"_s << 2;
        QTest::newRow("completed") << work + QList { ends(4) } << QString() << last << u"1 passo"_s << 2;
        QTest::newRow("failed") << work + QList { fails(4) } << QString() << last << u"1 passo"_s << 2;
        QTest::newRow("stream cut") << work << u"A missão terminou sem resposta final do serviço."_s << last
                                    << u"1 passo"_s << 1;
        QTest::newRow("only an error") << QList<JobEvent>() << u"<b>Sem conexão</b> com o serviço."_s << last
                                       << u"0 passos"_s << 0;
    }
    void header()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(QString, error);
        QFETCH(QString, heading);
        QFETCH(QString, counts);
        QFETCH(int, rows);
        ViewsFixture f;
        f.make();
        Card card(f.environment());
        card.panel->setRun(runOf(events, error.isEmpty() ? std::nullopt : std::optional(error)));
        card.show();

        QCOMPARE(card.panel->findChild<SectionLabel*>()->text(), heading);
        auto* spinner = card.panel->findChild<Spinner*>();
        QCOMPARE(spinner->isVisible(), heading == u"MISSÃO EM ANDAMENTO"_s);
        QCOMPARE(spinner->controlSize(), Spinner::Size::mini);
        QCOMPARE(shownRows(card.panel).size(), rows);
        QCOMPARE(card.panel->findChild<EqualDigitsLine*>()->text(), counts);

        QLabel* shownError = nullptr;
        for (QLabel* label : card.panel->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == error)
                shownError = label;
        QCOMPARE(shownError != nullptr, !error.isEmpty());
        if (shownError) {
            // Under the last row, in the failure colour, as written.
            const QList<TimelineRow*> shown = shownRows(card.panel);
            if (!shown.isEmpty())
                QVERIFY(shownError->y() > shown.last()->geometry().bottom());
            const QImage image = grabbed(card.panel);
            const QRect area = shownError->geometry();
            QVERIFY2(distance(strongest(image, area), Theme::failure) < 40, qPrintable(strongest(image, area).name()));
            const qreal written = QFontMetricsF(Theme::text(12)).horizontalAdvance(error);
            QVERIFY(markedBounds(image, area).width() >= written - 3);
        }
    }

    // A card without a run hides; given one, it shows again.
    void hiddenWithoutARun()
    {
        ViewsFixture f;
        f.make();
        Card card(f.environment());
        card.show();
        QVERIFY(card.panel->isHidden());
        card.panel->setRun(runOf(doneSteps(2)));
        QVERIFY(card.panel->isVisible());
        card.panel->setRun(std::nullopt);
        QVERIFY(card.panel->isHidden());
        QVERIFY(!card.panel->hasRun());
    }

    // A fifth step: the oldest row fades out where it stands while the new
    // one comes up from the stack's bottom edge, unseen until it crosses it,
    // fading in, over about 0.25 s, though reduced motion is asked for. A
    // step that only changes state is drawn at once.
    void rowsComeAndGo()
    {
        ViewsFixture f;
        f.make();
        f.motion.preference().setReduceMotion(true);
        Card card(f.environment());
        // The oldest row is a failure's, the newest will run: each dot is
        // the only one of its hue.
        QList<JobEvent> events { started(1), fails(2), completes(3, u"a2"_s), completes(4, u"a3"_s),
            completes(5, u"a4"_s) };
        card.panel->setRun(runOf(events));
        card.show();
        const QList<TimelineRow*> before = shownRows(card.panel);
        QCOMPARE(before.first()->step().state, Step::State::failed);
        TimelineRow* oldest = before.first();
        const int stackBottom = before.last()->geometry().bottom();

        events << begins(6, u"a5"_s);
        // Frames 15 ms apart in the animation's own time.
        SteppedAnimations animations;
        const qint64 start = animations.elapsed();
        card.panel->setRun(runOf(events));
        struct Sample {
            qint64 ms;
            int newDot; // the top of the new row's dot, -1 while not seen
            int red; // how red the failure's dot still is
        };
        QList<Sample> samples;
        const QRect dotColumn(12 + 1, 0, 18, card.panel->height());
        while (animations.elapsed() - start < 450) {
            const QImage image = grabbed(card.panel);
            Sample sample { animations.elapsed() - start, -1, 0 };
            for (int y = dotColumn.top(); y <= dotColumn.bottom(); ++y) {
                for (int x = dotColumn.left(); x <= dotColumn.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (sample.newDot < 0 && pixel.blue() - pixel.red() > 20)
                        sample.newDot = y;
                    sample.red = std::max(sample.red, pixel.red() - pixel.green());
                }
            }
            samples.append(sample);
            animations.step(15);
        }

        const QList<TimelineRow*> after = shownRows(card.panel);
        QCOMPARE(titlesOf(after), QStringList({ u"e3"_s, u"e4"_s, u"e5"_s, u"e6"_s }));
        QVERIFY(!card.panel->findChildren<TimelineRow*>().contains(oldest));
        const int finalDot = dotOf(card.panel, after.last()).y() - 4;
        QString seen;
        for (const Sample& s : samples)
            seen += u"%1 ms: new dot at %2, red %3\n"_s.arg(s.ms).arg(s.newDot).arg(s.red);
        // Unseen under the stack's old bottom edge at first, then rising,
        // never falling back, to its place.
        QVERIFY2(samples.first().newDot < 0 || samples.first().newDot > stackBottom - 4, qPrintable(seen));
        int highest = INT_MAX;
        bool rising = false;
        for (const Sample& s : samples) {
            if (s.newDot < 0)
                continue;
            QVERIFY2(s.newDot <= highest, qPrintable(seen));
            highest = s.newDot;
            rising = rising || (s.newDot > finalDot + 2 && s.ms < 240);
        }
        QVERIFY2(rising, qPrintable(seen));
        QVERIFY2(std::abs(samples.last().newDot - finalDot) <= 1, qPrintable(seen));
        // The failure's dot starts at 0.45 and fades through the shades
        // between to nothing.
        QVERIFY2(samples.first().red > 35, qPrintable(seen));
        QVERIFY2(samples.last().red < 10, qPrintable(seen));
        bool fading = false;
        for (qsizetype i = 1; i < samples.size(); ++i) {
            QVERIFY2(samples.at(i).red <= samples.at(i - 1).red + 2, qPrintable(seen));
            fading = fading || (samples.at(i).red > 12 && samples.at(i).red < 30);
        }
        QVERIFY2(fading, qPrintable(seen));

        // The running step completes in place: no transition.
        TimelineRow* running = after.last();
        const QPoint runningDot = dotOf(card.panel, running);
        events << completes(7, u"a5"_s);
        card.panel->setRun(runOf(events));
        QCOMPARE(shownRows(card.panel).last(), running);
        QCOMPARE(dotOf(card.panel, running), runningDot);
        const QColor drawn = grabbed(card.panel).pixelColor(runningDot);
        QVERIFY2(distance(drawn, Theme::inkDim) <= 3, qPrintable(drawn.name()));
    }

    // Steps that come faster than a transition never let one finish: rows
    // that have faded out are let go of anyway, so the card holds a few rows
    // however long the run, and still ends on the newest four.
    void aFastRunKeepsFewRows()
    {
        ViewsFixture f;
        f.make();
        Card card(f.environment());
        card.show();
        SteppedAnimations animations;
        QList<JobEvent> events { started(1) };
        int most = 0;
        for (int i = 1; i <= 150; ++i) {
            events << completes(i + 1, u"a"_s + QString::number(i));
            card.panel->setRun(runOf(events));
            animations.step(60);
            most = std::max(most, int(card.panel->findChildren<TimelineRow*>().size()));
        }
        QVERIFY2(most <= 16, qPrintable(QString::number(most)));
        animations.step(300);
        QCOMPARE(titlesOf(shownRows(card.panel)), QStringList({ u"e148"_s, u"e149"_s, u"e150"_s, u"e151"_s }));
    }

    // While steps run, their pulses repaint only the dots' corners: no row,
    // faded or not, is drawn again for them.
    void onlyThePulseRepaints()
    {
        ViewsFixture f;
        f.make();
        f.motion.preference().setReduceMotion(false);
        Card card(f.environment());
        // Two actions run side by side: the older one's row is faded.
        card.panel->setRun(runOf(doneSteps(2) + QList { begins(4, u"a3"_s), begins(5, u"a4"_s) }));
        card.show();
        // The rows' own glide is over.
        QTest::qWait(400);

        struct Paints : QObject {
            int rows = 0, dots = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() != QEvent::Paint)
                    return false;
                const QRect area = static_cast<QPaintEvent*>(event)->rect();
                if (auto* row = qobject_cast<TimelineRow*>(watched)) {
                    // The row's own paint of the dot's corner draws nothing.
                    const QWidget* dot = row->findChild<QWidget*>();
                    if (!dot || area.right() > dot->geometry().right())
                        ++rows;
                } else {
                    ++dots;
                }
                return false;
            }
        } paints;
        for (TimelineRow* row : shownRows(card.panel)) {
            row->installEventFilter(&paints);
            for (QWidget* child : row->findChildren<QWidget*>())
                child->installEventFilter(&paints);
        }
        QTest::qWait(500);
        QVERIFY2(paints.dots >= 10, qPrintable(QString::number(paints.dots)));
        QCOMPARE(paints.rows, 0);
    }

    // "Ver tudo": the accent words, its help, and the mission window opened
    // by its id.
    void viewAllOpensTheMissionWindow()
    {
        ViewsFixture f;
        f.make();
        int opened = 0;
        f.windows.registerWindow(u"missao"_s, [&] {
            ++opened;
            return new QWidget;
        });
        Card card(f.environment());
        card.panel->setRun(runOf(doneSteps(1)));
        card.show();
        QAbstractButton* button = card.panel->findChild<QAbstractButton*>();
        QCOMPARE(button->text(), u"Ver tudo"_s);
        QCOMPARE(button->toolTip(), u"Abre o log completo da missão numa janela à parte"_s);
        const QImage image = grabbed(card.panel);
        const QRect words = button->geometry();
        QVERIFY2(distance(strongest(image, words), Theme::accent) < 40, qPrintable(strongest(image, words).name()));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(opened, 1);
        QVERIFY(f.windows.window(u"missao"_s)->isVisible());
    }

    // "Ver tudo" is as wide as its words and the room of the focus edge
    // round them, and the edge the keyboard gives it lies clear of every
    // letter; at one and at twice the density, written for review.
    void viewAllKeepsClearOfItsEdge()
    {
        ViewsFixture f;
        f.make();
        Card card(f.environment());
        card.panel->setRun(runOf(doneSteps(1)));
        card.show();
        card.paper.activateWindow();
        QVERIFY(holdsTheKeyboard(&card.paper));
        QAbstractButton* button = card.panel->findChild<QAbstractButton*>();
        QCOMPARE(button->text(), u"Ver tudo"_s);
        const QFontMetricsF metrics(button->font());
        const qreal room = 2 * FocusEdge::room * designScale(button);
        QVERIFY2(button->width() >= metrics.horizontalAdvance(button->text()) + room
                && button->width() >= metrics.tightBoundingRect(button->text()).width() + room,
            qPrintable(u"%1 wide"_s.arg(button->width())));
        QVERIFY(button->height() >= metrics.height() + room);
        // Reached with Tab, the card's one stop.
        card.paper.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&card.paper, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        const VisibleFocus::Grabs grabs = VisibleFocus::grabBoth(button);
        VisibleFocus::writeSheet({ VisibleFocus::pair(grabs) }, u"focus-view-all"_s);
        const QString fault = VisibleFocus::fault(grabs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // On a recorder face drawn twice as large, the card is twice as large:
    // its padding, faces, spinner and rows.
    void scalesWithTheDesign()
    {
        ViewsFixture f;
        f.make();
        const MissionRun run = runOf(doneSteps(5) + QList { begins(7, u"a6"_s) });
        CompactMissionPanel single(f.environment());
        single.setRun(run);
        // On a face twice as large, which the card's keys take their room
        // from, as the face's page of productions gives it its scale.
        ReporterCanvas face;
        face.resize((ReporterLayout::size * 2).toSize());
        CompactMissionPanel twice(f.environment(), &face);
        twice.setScale(2);
        twice.setRun(run);
        QCOMPARE(twice.scale(), 2.0);
        const int height = single.heightForWidth(cardWidth);
        QVERIFY2(std::abs(twice.heightForWidth(2 * cardWidth) - 2 * height) <= 6,
            qPrintable(u"%1 against %2"_s.arg(twice.heightForWidth(2 * cardWidth)).arg(height)));
        QCOMPARE(twice.findChild<Spinner*>()->sizeHint(), 2 * single.findChild<Spinner*>()->sizeHint());
    }

    // For review: the card running, finished and failed.
    void reviewGrabs()
    {
        ViewsFixture f;
        f.make();
        f.motion.preference().setReduceMotion(true);
        using T = JobEventType;
        QList<JobEvent> events { started(1),
            told(2, T::actionStarted, u"plano"_s, u"Planejando a produção"_s, u"coordenador"_s),
            told(3, T::actionCompleted, u"plano"_s, u"Plano aprovado: quatro blocos e um encerramento"_s),
            told(4, T::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s),
            told(5, T::actionReturned, u"roteiro"_s, u"Roteiro devolvido: faltam citações nas falas do convidado"_s),
            told(6, T::actionStarted, u"roteiro"_s, u"Reescrevendo o roteiro com as citações pedidas"_s),
            told(7, T::actionCompleted, u"roteiro"_s, u"Roteiro revisado"_s),
            told(8, T::actionStarted, u"vozes"_s, u"Gravando as vozes"_s) };

        Card running(f.environment());
        running.panel->setRun(runOf(events));
        running.show();
        ReviewGrab::grab(&running.paper, u"mission-panel-running"_s);

        Paper large(QSize(2 * (cardWidth + 40), 400));
        auto* scaled = new CompactMissionPanel(f.environment(), &large);
        scaled->setScale(2);
        scaled->setRun(runOf(events));
        scaled->setGeometry(40, 40, 2 * cardWidth, scaled->heightForWidth(2 * cardWidth));
        large.resize(large.width(), scaled->height() + 80);
        large.show();
        QVERIFY(QTest::qWaitForWindowExposed(&large));
        ReviewGrab::grab(&large, u"mission-panel-running-2x"_s);

        Card finished(f.environment());
        QList<JobEvent> done = events;
        done << told(9, T::actionCompleted, u"vozes"_s, u"Vozes gravadas"_s)
             << told(10, T::completed, QString(), u"Produção concluída"_s);
        finished.panel->setRun(runOf(done));
        finished.show();
        ReviewGrab::grab(&finished.paper, u"mission-panel-finished"_s);

        Card failed(f.environment());
        failed.panel->setRun(runOf(events, u"A missão terminou sem resposta final do serviço."_s));
        failed.show();
        ReviewGrab::grab(&failed.paper, u"mission-panel-failed"_s);
    }
};

QTEST_MAIN(CompactMissionPanelTest)
#include "CompactMissionPanelTest.moc"
