#include "Views/Missions/Timeline.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Testing/SteppedAnimations.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/EqualDigits.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>

using namespace Zozodadi;
using namespace PaneTesting;
using ReviewGrab::distance;
using State = Step::State;

Q_DECLARE_METATYPE(Step::State)

namespace {

// 14:05:09 on the clock of the machine running the test.
const QDateTime at(QDate(2025, 3, 14), QTime(14, 5, 9));

Step stepIn(State state, const QString& title = QStringLiteral("Roteiro revisado"),
    std::optional<QString> decidedBy = QStringLiteral("revisor"))
{
    return { QStringLiteral("roteiro"), title, state, at, std::move(decidedBy) };
}

// Where the dot's centre lies in a row at scale 1: one unit of room for the
// pulse, then the middle of the 18-unit column; 5 units under the padding.
QPoint dotCentre(bool compact)
{
    return QPoint(10, (compact ? 3 : 5) + 9);
}

QString accessibleText(QWidget* widget, QAccessible::Text text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(text) : QString();
}

// The names the accessibility tree gives the children of `widget`.
QStringList childNames(QWidget* widget)
{
    QStringList names;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    for (int i = 0; face && i < face->childCount(); ++i)
        names.append(face->child(i)->text(QAccessible::Name));
    return names;
}

// The width of the pulse across the dot's centre line, in pixels, checked
// to reach as far left of the centre as right of it: nothing cuts it.
int haloWidth(TimelineRow* row, QImage* grab = nullptr)
{
    const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint centre = dotCentre(row->isCompact());
    const QRect marks = markedBounds(image, QRect(0, centre.y(), 26, 1), 8);
    const int left = centre.x() - marks.left(), right = marks.right() + 1 - centre.x();
    if (std::abs(left - right) > 1)
        qWarning("pulse cut: %d left of the centre, %d right", left, right);
    if (grab)
        *grab = image;
    return std::abs(left - right) > 1 ? -1 : marks.width();
}

} // namespace

class TimelineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    }

    void rows_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("title");
        const struct {
            const char* name;
            State state;
            QColor dot;
            const char* label;
            QColor title;
        } states[] = {
            { "running", State::running, Theme::accent, "em andamento", Theme::ink },
            { "done", State::done, Theme::inkDim, "concluída", Theme::ink },
            { "returned", State::returned, Theme::returned, "devolvida para revisão", Theme::returned },
            { "failed", State::failed, Theme::failure, "falhou", Theme::ink },
            { "finished", State::finished, Theme::inkDim, "fim", Theme::ink },
            // Ran when its job's events stopped for good: no longer current.
            { "interrupted", State::interrupted, Theme::inkDim, "interrompida", Theme::ink },
        };
        for (bool compact : { false, true })
            for (const auto& row : states)
                QTest::addRow("%s-%s", row.name, compact ? "compact" : "full")
                    << row.state << compact << row.dot << QString::fromUtf8(row.label) << row.title;
    }
    // Dot colour and label, the pulse only behind a running dot, the title's
    // colour, and who decided only in a full row.
    void rows()
    {
        QFETCH(State, state);
        QFETCH(bool, compact);
        QFETCH(QColor, dot);
        QFETCH(QString, label);
        QFETCH(QColor, title);
        Motion motion(true);
        Paper paper(QSize(420, 60));
        auto* row = new TimelineRow(stepIn(state), compact, motion.preference(), &paper);
        row->setGeometry(0, 0, 420, row->heightForWidth(420));
        const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QPoint centre = dotCentre(compact);
        QVERIFY2(distance(image.pixelColor(centre), dot) <= 2, qPrintable(image.pixelColor(centre).name()));
        QCOMPARE(childNames(row), QStringList { label });
        const QColor glow = ReviewGrab::blend(Theme::accent, Theme::background, 0.18);
        const QColor besideDot = image.pixelColor(centre + QPoint(6, 0));
        QCOMPARE(distance(besideDot, glow) <= 3, state == State::running);
        QCOMPARE(distance(besideDot, Theme::background) <= 1, state != State::running);

        // The title's strongest pixel is in its own colour.
        const int textLeft = 29;
        const QRect titleArea(textLeft, centre.y() - 8, 200, 14);
        const QColor drawn = strongest(image, titleArea);
        QVERIFY2(distance(drawn, title) < 40, qPrintable(drawn.name()));

        const bool decided = accessibleText(row, QAccessible::Description).contains(QStringLiteral("decidido por"));
        QCOMPARE(decided, !compact);
        const int lines = markedBands(image, QRect(textLeft, 0, 300, image.height())).size();
        QCOMPARE(lines, compact ? 1 : 2);
    }

    void noDecidedLineWithoutDecider()
    {
        Motion motion;
        TimelineRow with(stepIn(State::done), false, motion.preference());
        TimelineRow without(
            stepIn(State::done, QStringLiteral("Roteiro revisado"), std::nullopt), false, motion.preference());
        QVERIFY(without.heightForWidth(420) < with.heightForWidth(420));
        QVERIFY(!accessibleText(&without, QAccessible::Description).contains(QStringLiteral("decidido")));
    }

    // Compact rows: hours and minutes; full rows: with seconds; never a date
    // or a zone. The time stands at the trailing edge, its digits in cells
    // of one width.
    void timeOfDay_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("time");
        QTest::newRow("full") << false << QStringLiteral("14:05:09");
        QTest::newRow("compact") << true << QStringLiteral("14:05");
    }
    void timeOfDay()
    {
        QFETCH(bool, compact);
        QFETCH(QString, time);
        Motion motion;
        Paper paper(QSize(420, 60));
        auto* row = new TimelineRow(
            stepIn(State::done, QStringLiteral("Plano"), std::nullopt), compact, motion.preference(), &paper);
        row->setGeometry(0, 0, 420, row->heightForWidth(420));
        QCOMPARE(accessibleText(row, QAccessible::Description), time);

        const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect shown = markedBounds(image, QRect(200, 0, 220, image.height()));
        const qreal width = EqualDigits::width(Theme::text(11), time);
        QVERIFY2(shown.right() >= 417, qPrintable(QString::number(shown.right())));
        QVERIFY2(
            std::abs(shown.width() - width) <= 3, qPrintable(QStringLiteral("%1 vs %2").arg(shown.width()).arg(width)));
    }

    void equalDigits_data()
    {
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<QString>("wide");
        QTest::newRow("latin") << QStringLiteral("11:11:11") << QStringLiteral("08:48:58");
        QTest::newRow("arabic-indic") << QStringLiteral("١١:١١") << QStringLiteral("٠٨:٤٨");
        QTest::newRow("counts") << QStringLiteral("1 passo · ↩ 1 volta") << QStringLiteral("8 passo · ↩ 0 volta");
    }
    void equalDigits()
    {
        QFETCH(QString, narrow);
        QFETCH(QString, wide);
        const QFont font = Theme::text(11);
        QCOMPARE(EqualDigits::width(font, narrow), EqualDigits::width(font, wide));
        // Each digit takes the widest digit's cell; the rest its own width.
        const QFontMetricsF metrics(font);
        QVERIFY(EqualDigits::width(font, QStringLiteral("1")) >= metrics.horizontalAdvance(QStringLiteral("1")));
        QCOMPARE(EqualDigits::width(font, QStringLiteral(":")), metrics.horizontalAdvance(QStringLiteral(":")));
    }

    // A long title takes at most two lines in a compact row, ending in an
    // ellipsis, and every line it needs in a full row.
    void longTitles()
    {
        Motion motion;
        const QString title = QStringLiteral("Roteiro devolvido para revisão porque as falas do convidado não citam "
                                             "as fontes do caderno e o encerramento repete a abertura quase palavra "
                                             "por palavra, o que o revisor pediu para reescrever");
        const Step step = stepIn(State::returned, title, std::nullopt);
        Paper paper(QSize(300, 200));
        auto* compact = new TimelineRow(step, true, motion.preference(), &paper);
        auto* full = new TimelineRow(step, false, motion.preference(), &paper);
        compact->setGeometry(0, 0, 300, compact->heightForWidth(300));
        full->setGeometry(0, 0, 300, full->heightForWidth(300));
        const QImage compactImage = compact->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fullImage = full->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect textColumn(29, 0, 180, 400);
        QCOMPARE(markedBands(compactImage, textColumn).size(), 2);
        QVERIFY(markedBands(fullImage, textColumn).size() >= 4);
        QCOMPARE(compact->heightForWidth(300), qCeil(2 * QFontMetricsF(Theme::text(12)).height() + 6));
    }

    // A title is shown as written: markup is text.
    void titlesArePlainText()
    {
        Motion motion;
        const QString title = QStringLiteral("<b>Plano</b> &amp; roteiro");
        Paper paper(QSize(420, 40));
        auto* row = new TimelineRow(stepIn(State::done, title, std::nullopt), false, motion.preference(), &paper);
        row->setGeometry(0, 0, 420, row->heightForWidth(420));
        const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect shown = markedBounds(image, QRect(29, 0, 300, image.height()));
        const qreal written = QFontMetricsF(Theme::text(13)).horizontalAdvance(title);
        QVERIFY2(std::abs(shown.width() - written) <= 3, qPrintable(QString::number(shown.width())));
        QCOMPARE(accessibleText(row, QAccessible::Name), title);
    }

    // The pulse swells and shrinks between 15 and 20 units while its step
    // runs; under reduced motion it stands still at 15, and it goes with the
    // running state.
    void haloPulses_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<bool>("compact");
        QTest::newRow("full") << false << false;
        QTest::newRow("compact") << false << true;
        QTest::newRow("full-reduced") << true << false;
        QTest::newRow("compact-reduced") << true << true;
    }
    void haloPulses()
    {
        QFETCH(bool, reduce);
        QFETCH(bool, compact);
        Motion motion(reduce);
        Paper paper(QSize(420, 60));
        auto* row = new TimelineRow(stepIn(State::running), compact, motion.preference(), &paper);
        row->setGeometry(0, 0, 420, row->heightForWidth(420));
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));

        // Frames 40 ms apart in the animation's own time.
        QList<int> widths;
        QImage widest;
        SteppedAnimations animations;
        const qint64 start = animations.elapsed();
        while (animations.elapsed() - start < 1800) {
            QImage image;
            widths.append(haloWidth(row, &image));
            if (widths.last() == *std::max_element(widths.cbegin(), widths.cend()))
                widest = image;
            animations.step(40);
        }
        if (!reduce)
            widest.save(ReviewGrab::folder()
                + QStringLiteral("/timeline-halo-swollen-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        const auto [least, most] = std::minmax_element(widths.cbegin(), widths.cend());
        const QString seen = QStringLiteral("%1 ... %2").arg(*least).arg(*most);
        // Edge pixels the disc only partly covers count as marked too.
        QVERIFY2(*least >= 15 && *least <= 16, qPrintable(seen));
        if (reduce)
            QVERIFY2(*most == *least, qPrintable(seen));
        else
            QVERIFY2(*most >= 20 && *most <= 21, qPrintable(seen));

        // Done, the dot stands alone.
        row->setStep(stepIn(State::done));
        QVERIFY(haloWidth(row) <= 10);
    }

    // Asking for reduced motion stops a pulse under way; allowing motion
    // again starts it.
    void haloFollowsTheMotionChoice()
    {
        Motion motion;
        Paper paper(QSize(420, 60));
        auto* row = new TimelineRow(stepIn(State::running), false, motion.preference(), &paper);
        row->setGeometry(0, 0, 420, row->heightForWidth(420));
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QTRY_VERIFY(haloWidth(row) >= 18);
        motion.preference().setReduceMotion(true);
        const int still = haloWidth(row);
        QVERIFY(still <= 16);
        QTest::qWait(900);
        QCOMPARE(haloWidth(row), still);
        motion.preference().setReduceMotion(false);
        QTRY_VERIFY(haloWidth(row) >= 18);
    }

    // Rows belong to positions: steps given again update the rows where they
    // stand, new steps add rows, missing ones remove rows, and steps sharing
    // an id keep rows of their own.
    void timelineUpdatesRowsInPlace()
    {
        Motion motion;
        Timeline timeline(motion.preference());
        QCOMPARE(timeline.count(), 0);
        QCOMPARE(timeline.sizeHint().height(), 0);

        const Step planning { QStringLiteral("plano"), QStringLiteral("Planejando"), State::running, at, {} };
        const Step twin { QStringLiteral("a#b"), QStringLiteral("Primeiro"), State::done, at, {} };
        const Step twin2 { QStringLiteral("a#b"), QStringLiteral("Segundo"), State::done, at.addSecs(1), {} };
        timeline.setSteps({ planning, twin, twin2 });
        QCOMPARE(timeline.count(), 3);
        TimelineRow* first = timeline.row(0);
        TimelineRow* second = timeline.row(1);
        QCOMPARE(accessibleText(timeline.row(1), QAccessible::Name), QStringLiteral("Primeiro"));
        QCOMPARE(accessibleText(timeline.row(2), QAccessible::Name), QStringLiteral("Segundo"));
        QVERIFY(!first->isCompact());

        Step planned = planning;
        planned.state = State::done;
        planned.title = QStringLiteral("Plano pronto");
        const Step writing { QStringLiteral("roteiro"), QStringLiteral("Escrevendo"), State::running, at, {} };
        timeline.setSteps({ planned, twin, twin2, writing });
        QCOMPARE(timeline.count(), 4);
        QCOMPARE(timeline.row(0), first);
        QCOMPARE(timeline.row(1), second);
        QCOMPARE(accessibleText(first, QAccessible::Name), QStringLiteral("Plano pronto"));
        QCOMPARE(childNames(first), QStringList { QStringLiteral("concluída") });

        timeline.setSteps({ planned });
        QCOMPARE(timeline.count(), 1);
        QCOMPARE(timeline.row(0), first);
        QCOMPARE(timeline.findChildren<TimelineRow*>().size(), 1);
        timeline.setSteps({});
        QCOMPARE(timeline.count(), 0);
    }

    // The rows stack without gaps, oldest first, each as tall as its content
    // at the timeline's width: after a row grows in place, after rows come
    // and go, and after the width changes.
    void timelineStacksRows()
    {
        Motion motion(true);
        Paper paper(QSize(480, 400));
        auto* layout = new QVBoxLayout(&paper);
        layout->setContentsMargins(24, 12, 24, 12);
        auto* timeline = new Timeline(motion.preference());
        layout->addWidget(timeline);
        layout->addStretch();
        QList<Step> steps { stepIn(State::done), stepIn(State::returned), stepIn(State::running) };
        timeline->setSteps(steps);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const auto checkStacked = [&](int width) {
            int top = 0;
            for (qsizetype i = 0; i < timeline->count(); ++i) {
                TimelineRow* row = timeline->row(i);
                if (!row)
                    return QStringLiteral("no row %1").arg(i);
                if (row->geometry() != QRect(0, top, width, row->heightForWidth(width)))
                    return QStringLiteral("row %1 at %2, %3 wide, %4 high")
                        .arg(i)
                        .arg(row->y())
                        .arg(row->width())
                        .arg(row->height());
                top += row->height();
            }
            return top == timeline->heightForWidth(width) ? QString() : QStringLiteral("total %1").arg(top);
        };
        QCOMPARE(checkStacked(432), QString());
        QCOMPARE(timeline->height(), timeline->heightForWidth(432));

        TimelineRow* grown = timeline->row(1);
        QVERIFY(grown);
        const int before = grown->height();
        steps[1].title = QStringLiteral("Roteiro devolvido para revisão: as falas do convidado não citam as fontes "
                                        "do caderno e o encerramento repete a abertura");
        timeline->setSteps(steps);
        QCOMPARE(timeline->row(1), grown);
        QVERIFY(grown->height() > before);
        QCOMPARE(checkStacked(432), QString());

        steps.append(stepIn(State::finished));
        timeline->setSteps(steps);
        QCOMPARE(checkStacked(432), QString());
        steps.remove(2, 2);
        timeline->setSteps(steps);
        QCOMPARE(checkStacked(432), QString());
        QTRY_COMPARE(timeline->height(), timeline->heightForWidth(432));

        paper.resize(300, 400);
        QTRY_COMPARE(timeline->width(), 252);
        QCOMPARE(checkStacked(252), QString());
    }

    // Rows in every state, full on the left and compact on the right, at
    // one and at twice the size (as on a scaled recorder face), written for
    // review: each row whole on its paper, its dot in its state's colour,
    // its lines drawn, and twice as tall at twice the size.
    void rowsInEveryState()
    {
        Motion motion(true);
        const struct {
            Step step;
            QColor dot;
        } rows[] = {
            { { QStringLiteral("plano"), QStringLiteral("Plano da produção aprovado pelo coordenador"), State::done,
                  at.addSecs(-312), QStringLiteral("coordenador") },
                Theme::inkDim },
            { { QStringLiteral("roteiro"), QStringLiteral("Roteiro devolvido: faltam citações nas falas do convidado"),
                  State::returned, at.addSecs(-140), QStringLiteral("revisor") },
                Theme::returned },
            { { QStringLiteral("roteiro#1"), QStringLiteral("Redigindo o roteiro do segundo capítulo"), State::running,
                  at.addSecs(-20), QStringLiteral("roteirista") },
                Theme::accent },
            { { QStringLiteral("fim-41"), QStringLiteral("Não foi possível sintetizar as vozes"), State::failed, at,
                  std::nullopt },
                Theme::failure },
            { { QStringLiteral("fim-42"), QStringLiteral("Produção concluída"), State::finished, at.addSecs(3),
                  std::nullopt },
                Theme::inkDim },
        };
        const int fullWidth = 460, compactWidth = 300, gap = 24;
        // The rows' heights at one unit per pixel, full then compact.
        QList<int> unitHeights;
        for (const int scale : { 1, 2 }) {
            Paper paper(QSize(scale * (gap + fullWidth + gap + compactWidth + gap), 0));
            QList<TimelineRow*> made;
            int fullTop = scale * gap, compactTop = scale * gap;
            for (const auto& row : rows) {
                for (const bool compact : { false, true }) {
                    auto* shown = new TimelineRow(row.step, compact, motion.preference(), &paper);
                    shown->setScale(scale);
                    const int width = scale * (compact ? compactWidth : fullWidth);
                    const int left = scale * (compact ? 2 * gap + fullWidth : gap);
                    int& top = compact ? compactTop : fullTop;
                    shown->setGeometry(left, top, width, shown->heightForWidth(width));
                    top += shown->height();
                    made.append(shown);
                }
            }
            paper.resize(paper.width(), std::max(fullTop, compactTop) + scale * gap);
            const QImage image = ReviewGrab::grab(
                &paper, scale == 1 ? QStringLiteral("timeline-rows") : QStringLiteral("timeline-rows-2x"));
            for (qsizetype i = 0; i < made.size(); ++i) {
                TimelineRow* shown = made.at(i);
                const auto& row = rows[i / 2];
                const bool compact = shown->isCompact();
                const QString name = QStringLiteral("%1 %2 at %3x")
                                         .arg(row.step.title, compact ? QStringLiteral("compact") : QStringLiteral("full"))
                                         .arg(scale);
                const QRect place = shown->geometry();
                QVERIFY2(image.rect().contains(place), qPrintable(name));
                const QPoint centre = place.topLeft() + dotCentre(compact) * scale;
                QVERIFY2(distance(image.pixelColor(centre), row.dot) <= 3,
                    qPrintable(name + QStringLiteral(": dot ") + image.pixelColor(centre).name()));
                // The title, and in a full row who decided, each on a line
                // of its own in the text column.
                const int textLeft = place.left() + 29 * scale;
                const QRect text(textLeft, place.top(), place.right() - textLeft - 90 * scale, place.height());
                const int lines = markedBands(image, text).size();
                const int expected = 1 + (!compact && row.step.decidedBy ? 1 : 0);
                QVERIFY2(lines >= expected, qPrintable(name + QStringLiteral(": %1 lines").arg(lines)));
                if (scale == 1) {
                    unitHeights.append(place.height());
                } else {
                    const int once = unitHeights.at(i);
                    QVERIFY2(std::abs(place.height() - 2 * once) <= 2,
                        qPrintable(name + QStringLiteral(": %1 high, %2 at 1x").arg(place.height()).arg(once)));
                }
            }
        }
    }
};

QTEST_MAIN(TimelineTest)
#include "TimelineTest.moc"
