#include "Views/Missions/MissionLogList.h"

#include "Look/BundledFonts.h"
#include "Testing/AccessibilityEvents.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/PaneTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace Zozodadi;
using namespace PaneTesting;
using namespace Qt::StringLiterals;

namespace {

const QDateTime at(QDate(2025, 3, 14), QTime(14, 5, 9));

// `count` done steps; with `long`, titles that take three lines in a list
// 560 wide, else one line.
QList<Step> steps(int count, bool longTitles = false)
{
    QList<Step> made;
    for (int i = 0; i < count; ++i) {
        QString title = u"Passo %1"_s.arg(i);
        if (longTitles)
            title
                += u": o roteiro foi devolvido porque as falas do convidado não citam as fontes do caderno, e o "
                   u"encerramento repete a abertura quase palavra por palavra, o que o revisor pediu para reescrever"_s;
        made.append({ u"a"_s + QString::number(i), title, Step::State::done, at.addSecs(i), u"revisor"_s });
    }
    return made;
}

// A list on paper, 560 wide and 400 high.
struct Shown {
    Motion motion { true };
    Paper paper { QSize(560, 400) };
    MissionLogList* list = new MissionLogList(motion.preference(), &paper);

    Shown()
    {
        list->setGeometry(paper.rect());
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
    }
    QScrollBar* bar() const { return list->verticalScrollBar(); }

    // Where each made row stands in the viewport, by position.
    QMap<qsizetype, QRect> placed() const
    {
        QMap<qsizetype, QRect> rows;
        for (qsizetype position : list->madeItems())
            rows.insert(position, list->row(position)->geometry());
        return rows;
    }

    // Made rows follow one another without gaps or overlaps, and cover the
    // viewport; empty when so, else what is wrong.
    QString stacked() const
    {
        const QMap<qsizetype, QRect> rows = placed();
        qsizetype previous = -1;
        QRect above;
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            if (previous >= 0 && (row.key() != previous + 1 || row.value().top() != above.bottom() + 1))
                return u"row %1 at %2 after row %3 ending at %4"_s.arg(row.key())
                    .arg(row.value().top())
                    .arg(previous)
                    .arg(above.bottom());
            previous = row.key();
            above = row.value();
        }
        const int height = list->viewport()->height();
        if (!rows.isEmpty() && (rows.first().top() > 12 || rows.last().bottom() < height - 13))
            return u"rows from %1 to %2 leave the view uncovered"_s.arg(rows.first().top()).arg(rows.last().bottom());
        return {};
    }
};

} // namespace

class MissionLogListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // Only the rows in sight and half a screen around them are made, at the
    // top and at the end, and rows that leave the sight go.
    void makesOnlyTheRowsInSight()
    {
        Shown s;
        s.list->setContent(steps(500), std::nullopt);
        QCOMPARE(s.list->count(), 500);
        QList<qsizetype> made = s.list->madeItems();
        QCOMPARE(made.first(), 0);
        const int rowHeight = s.list->row(0)->height();
        QVERIFY2(made.size() <= 2 * 400 / rowHeight + 2, qPrintable(QString::number(made.size())));
        QCOMPARE(s.stacked(), QString());
        TimelineRow* first = s.list->row(0);

        s.list->jumpToEnd();
        made = s.list->madeItems();
        QCOMPARE(made.last(), 499);
        QVERIFY(made.first() > 450);
        QCOMPARE(s.list->row(499)->geometry().bottom() + 1, s.list->viewport()->height() - 12);
        QCOMPARE(s.stacked(), QString());
        QVERIFY(!s.list->findChildren<TimelineRow*>().contains(first));
        QCOMPARE(s.list->findChildren<TimelineRow*>().size(), made.size());
    }

    // Rows taller than a one-line row, made as they come into sight from
    // above: what is in sight moves by exactly what the user scrolls, and
    // the end is exact however tall the rows are.
    void tallRowsKeepWhatIsInSight()
    {
        Shown s;
        s.list->setContent(steps(300, true), std::nullopt);
        s.list->jumpToEnd();
        TimelineRow* lastRow = s.list->row(299);
        QVERIFY(lastRow->height() > 2 * s.list->row(299)->heightForWidth(5000));
        QCOMPARE(lastRow->geometry().bottom() + 1, s.list->viewport()->height() - 12);
        QCOMPARE(s.bar()->value(), s.bar()->maximum());

        for (int step = 0; step < 80; ++step) {
            const QMap<qsizetype, QRect> before = s.placed();
            // One step of the bar, as the wheel or the bar's arrow takes
            // (the arrow keys walk the steps).
            s.bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            const QMap<qsizetype, QRect> after = s.placed();
            for (auto row = after.cbegin(); row != after.cend(); ++row) {
                const QRect was = before.value(row.key());
                if (!was.isNull() && was.bottom() >= 0 && was.top() < s.list->viewport()->height())
                    QVERIFY2(row.value().top() == was.top() + 20,
                        qPrintable(u"step %1: row %2 from %3 to %4"_s.arg(step).arg(row.key()).arg(was.top()).arg(
                            row.value().top())));
            }
            QCOMPARE(s.stacked(), QString());
        }
        for (int page = 0; page < 10; ++page) {
            QTest::keyClick(s.list, Qt::Key_PageUp);
            QCOMPARE(s.stacked(), QString());
        }
    }

    // A step changed where it stands keeps its row; a row that grows pushes
    // the rows under it down and leaves those above in place.
    void rowsChangeInPlace()
    {
        Shown s;
        QList<Step> shown = steps(12);
        s.list->setContent(shown, std::nullopt);
        TimelineRow* third = s.list->row(2);
        const QRect second = s.list->row(1)->geometry();
        const int fourth = s.list->row(3)->y();
        shown[2].title = steps(3, true).at(2).title;
        shown[2].state = Step::State::returned;
        s.list->setContent(shown, std::nullopt);
        QCOMPARE(s.list->row(2), third);
        QCOMPARE(third->step(), shown.at(2));
        QCOMPARE(s.list->row(1)->geometry(), second);
        QVERIFY(s.list->row(3)->y() > fourth);
        QCOMPARE(s.stacked(), QString());

        s.list->setContent(shown.first(2), std::nullopt);
        QCOMPARE(s.list->madeItems(), QList<qsizetype>({ 0, 1 }));
    }

    // The error stands 8 under the last row; without steps, 12 under the
    // top. Anything the user does stops a glide.
    void errorAndGlide()
    {
        Shown s;
        s.list->setContent({}, u"Sem conexão com o serviço."_s);
        QLabel* error = s.list->findChild<QLabel*>();
        QVERIFY(error->isVisible());
        QCOMPARE(error->y(), 12 + 8);
        s.list->setContent(steps(40), u"Sem conexão com o serviço."_s);
        s.list->jumpToEnd();
        QCOMPARE(error->y(), s.list->row(39)->geometry().bottom() + 1 + 8);
        QCOMPARE(error->geometry().bottom() + 1, s.list->viewport()->height() - 12);

        s.bar()->setValue(0);
        s.list->glideToEnd();
        QVERIFY(s.list->isGliding());
        QTRY_VERIFY(s.bar()->value() > 0);
        QTest::keyClick(s.list, Qt::Key_Up);
        QVERIFY(!s.list->isGliding());
        const int stopped = s.bar()->value();
        QTest::qWait(300);
        QCOMPARE(s.bar()->value(), stopped);
        QVERIFY(stopped < s.bar()->maximum());
    }

    // A glide across a long list makes only the rows each of its frames
    // shows; at its end, and where anything the user does stops it, the list
    // rests holding the rows around the view as a list put there at once.
    void glidesMakingOnlyWhatItShows()
    {
        Shown s;
        s.list->setContent(steps(500, true), std::nullopt);
        int frames = 0;
        QStringList unseen;
        QObject::connect(s.bar(), &QScrollBar::valueChanged, s.list, [&] {
            if (!s.list->isGliding())
                return;
            ++frames;
            for (qsizetype position : s.list->madeItems()) {
                if (!s.list->row(position)->geometry().intersects(s.list->viewport()->rect()))
                    unseen.append(u"%1 at %2"_s.arg(position).arg(s.bar()->value()));
            }
        });
        s.list->glideToEnd();
        QTRY_VERIFY2_WITH_TIMEOUT(!s.list->isGliding(), "the glide never ended", 10'000);
        QVERIFY2(frames > 0, "the list never moved while gliding");
        QVERIFY2(unseen.isEmpty(), qPrintable(u"rows made out of sight: "_s + unseen.join(u", "_s)));
        QCOMPARE(s.bar()->value(), s.bar()->maximum());
        const QList<qsizetype> rested = s.list->madeItems();
        QVERIFY2(s.list->row(rested.first())->geometry().bottom() < 0, "no row made above the view at rest");
        s.list->jumpToEnd();
        QCOMPARE(s.list->madeItems(), rested);
        QCOMPARE(s.stacked(), QString());

        // Stopped halfway by the wheel: the rows around the view are made.
        s.bar()->setValue(0);
        s.list->glideToEnd();
        s.bar()->setValue(s.bar()->maximum() / 2);
        QVERIFY(s.list->isGliding());
        QVERIFY2(unseen.isEmpty(), qPrintable(u"rows made out of sight: "_s + unseen.join(u", "_s)));
        s.bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QVERIFY(!s.list->isGliding());
        const QList<qsizetype> stopped = s.list->madeItems();
        QVERIFY2(s.list->row(stopped.first())->geometry().bottom() < 0, "no row made above the view when stopped");
        QVERIFY2(s.list->row(stopped.last())->geometry().top() >= s.list->viewport()->height(),
            "no row made under the view when stopped");
        QCOMPARE(s.stacked(), QString());
    }

    // The steps from the keys: the first arrow takes a step in view, the
    // arrows then go step by step (building the rows on the way and keeping
    // the current one in view), Home and End to the ends. Each move tells a
    // screen reader the step, read with its state and time, which the log,
    // a list of every step, gives as its focused child; the step shows the
    // focus edge while the log has the focus.
    void keysWalkTheSteps()
    {
        Shown shown;
        MissionLogList* list = shown.list;
        list->setContent(steps(40), std::nullopt);
        list->setFocusPolicy(Qt::StrongFocus);
        shown.paper.activateWindow();
        QVERIFY(holdsTheKeyboard(&shown.paper));
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        QAccessibleInterface* log = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(log->role(), QAccessible::List);
        QCOMPARE(log->childCount(), 40);

        const auto lastFocus = [&] {
            const QList<AccessibilityEvents::Event> focus = heard.of(QAccessible::Focus);
            return focus.isEmpty() ? u"(none)"_s : focus.last().name + u" | "_s + focus.last().description;
        };
        const struct {
            Qt::Key key;
            int presses;
            qsizetype step;
        } walk[] = { { Qt::Key_Down, 1, 0 }, { Qt::Key_Down, 30, 30 }, { Qt::Key_Up, 2, 28 }, { Qt::Key_End, 1, 39 },
            { Qt::Key_Down, 1, 39 }, { Qt::Key_Home, 1, 0 }, { Qt::Key_Up, 1, 0 } };
        for (const auto& move : walk) {
            for (int press = 0; press < move.presses; ++press)
                QTest::keyClick(list, move.key);
            QCOMPARE(list->current(), move.step);
            TimelineRow* row = list->row(move.step);
            QVERIFY(row);
            const QRect inView = row->geometry() & list->viewport()->rect();
            QCOMPARE(inView, row->geometry());
            QCOMPARE(lastFocus(), u"Passo %1 | concluída, decidido por revisor, %2"_s.arg(move.step).arg(
                                      at.addSecs(move.step).time().toString(u"HH:mm:ss"_s)));
            QAccessibleInterface* focused = log->focusChild();
            QVERIFY(focused);
            QCOMPARE(focused->object(), row);
            QCOMPARE(log->indexOfChild(focused), int(move.step));
            QVERIFY(focused->state().focused);
            QCOMPARE(focused->role(), QAccessible::ListItem);
        }

        // The edge round the current step, gone with the focus.
        TimelineRow* current = list->row(0);
        const QRect place(current->mapTo(&shown.paper, QPoint(0, 0)), current->size());
        const QImage focused = shown.paper.grab().toImage();
        list->clearFocus();
        QTRY_VERIFY(!list->hasFocus());
        const QImage unfocused = shown.paper.grab().toImage();
        const qreal ratio = focused.devicePixelRatio();
        const QRect pixels(QRectF(QRectF(place).topLeft() * ratio, QRectF(place).size() * ratio).toRect());
        QVERIFY(focused.copy(pixels.adjusted(-8, -2, 8, 2)) != unfocused.copy(pixels.adjusted(-8, -2, 8, 2)));
        QVERIFY(!log->focusChild());

        // Back into the log by Tab: the screen reader is left on the current
        // step, whose focus is told after the log's own.
        heard.clear();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QTRY_COMPARE(
            lastFocus(), u"Passo 0 | concluída, decidido por revisor, %1"_s.arg(at.time().toString(u"HH:mm:ss"_s)));
        QCoreApplication::processEvents();
        QCOMPARE(heard.of(QAccessible::Focus).last().object.data(), current);
    }
};

QTEST_MAIN(MissionLogListTest)
#include "MissionLogListTest.moc"
