#include "Models/JobEventScript.h"
#include "Testing/Figures.h"
#include "Testing/StallWatch.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Missions/Timeline.h"
#include "Views/Missions/TimelineRow.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/GrowingTextField.h"
#include "Views/Setup/NotebookPrivacy.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/ProductionTesting.h"
#include "Views/Setup/ServiceProbe.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/ReporterCapStyle.h"
#include "Views/Styles/ReporterToggleStyle.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <cmath>

using namespace ProductionTesting;
using namespace JobEventScript;

namespace {

const QByteArray missionsPath = "/v1/notebooks/nb-1/missions";
const QByteArray eventsPath = "/v1/jobs/job-1/events";

FormatTile* tile(const InspectorView& view, const QString& label)
{
    for (FormatTile* found : view.tiles())
        if (found->format().label() == label)
            return found;
    return nullptr;
}

QPushButton* produceButton(const InspectorView& view)
{
    for (QPushButton* found : view.findChildren<QPushButton*>())
        if (found->isVisibleTo(view.window()) && found->text().startsWith(u"Produzir "_s))
            return found;
    return nullptr;
}

// The key of a voice persona in the form, by its name.
QPushButton* voiceKey(const InspectorView& view, const QString& name)
{
    for (QPushButton* found : view.findChildren<QPushButton*>())
        if (found->isVisibleTo(view.window()) && found->accessibleName().contains(name))
            return found;
    return nullptr;
}

// The inspector on a service that holds its answer `created` to a
// mission's start until released, and then streams nothing.
InspectorView& showHoldingTheStart(Setup& f, const FakeResponse& created)
{
    f.connectService();
    f.service.route("POST", missionsPath, FakeResponse::held(created));
    f.service.route("GET", eventsPath, FakeResponse::stall());
    return f.show();
}

// Drags the knob by `dx` pixels from its centre.
void turn(ReporterVolumeKnob* knob, int dx)
{
    const QPoint centre = knob->rect().center();
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(dx, 0)),
        knob->mapToGlobal(QPointF(centre + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, centre + QPoint(dx, 0));
}

// The contrast of two colours as a reader's eye weighs it: 1 for equal
// colours, 21 for black on white.
double contrast(const QColor& a, const QColor& b)
{
    const auto linear = [](double channel) {
        channel /= 255;
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const auto lightness = [&](const QColor& c) {
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double x = lightness(a), y = lightness(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

// The production inspector in a window on the fake service: its format
// grid, the production form it hosts and the road of one production through
// it, the notebook's permission switch and the service test.
class ProductionSetupViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a notebook only the grid, "Serviço" and the test show.
    void withoutANotebook()
    {
        Setup f;
        f.connectService(QList<Notebook> {});
        InspectorView& view = f.show();
        QVERIFY(!view.form());
        QVERIFY(!view.missionCard());
        QVERIFY(!view.privacy());
        QVERIFY(!showsText(&view, u"CADERNO"_s));
        QVERIFY(showsText(&view, u"SERVIÇO"_s));
        QVERIFY(showsText(&view, u"Crie um caderno para testar uma missão de ponta a ponta."_s));
        QVERIFY(!view.probe()->button()->isEnabled());
        QCOMPARE(view.tiles().size(), 8);
        QVERIFY(tile(view, u"Podcast"_s)->isLit());

        // A format picked now reaches the form once a notebook shows.
        click(tile(view, u"Sermão"_s));
        QVERIFY(tile(view, u"Sermão"_s)->isLit());
        QVERIFY(!tile(view, u"Podcast"_s)->isLit());
        grabSettled(f.window.get(), u"inspector-no-notebook"_s);
        f.service.route("GET", "/v1/notebooks", answer(QList { f.book }));
        runTask(f.model->refresh());
        QTRY_VERIFY(view.form());
        QCOMPARE(view.form()->draft().format(), FormatKind::sermao);
        QVERIFY(produceButton(view));
        QCOMPARE(produceButton(view)->text(), u"Produzir sermão"_s);
    }

    // The tiles: two rows of four in catalogue order, 6 apart, filling the
    // width; the picked one lit and checked.
    void formatGrid()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        const QList<FormatTile*>& tiles = view.tiles();
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i]->format(), FormatKind::allCases()[i]);
            QCOMPARE(tiles[i]->toolTip(), tiles[i]->format().label());
            const QPoint at = tiles[i]->mapTo(&view, QPoint(0, 0));
            QCOMPARE(at.y(), tiles[i / 4 * 4]->mapTo(&view, QPoint(0, 0)).y());
            if (i % 4)
                QCOMPARE(at.x(), tiles[i - 1]->mapTo(&view, QPoint(0, 0)).x() + tiles[i - 1]->width() + 6);
            else
                QCOMPARE(at.x(), 20);
        }
        QCOMPARE(tiles[7]->mapTo(&view, QPoint(tiles[7]->width(), 0)).x(), 540 - 20);
        QVERIFY(
            tiles[4]->mapTo(&view, QPoint(0, 0)).y() == tiles[0]->mapTo(&view, QPoint(0, tiles[0]->height())).y() + 6);

        // Picking the same format again changes nothing; another one keeps
        // the form and its inputs.
        ProductionForm* form = view.form();
        click(voiceKey(view, u"Bruno"_s));
        type(form->findChild<QLineEdit*>(), u"professores"_s);
        click(tile(view, u"Podcast"_s));
        QVERIFY(tile(view, u"Podcast"_s)->isLit());
        click(tile(view, u"Discurso"_s));
        QCOMPARE(view.form(), form);
        QCOMPARE(form->draft().chosen(), QStringList { u"v-2"_s });
        QCOMPARE(form->draft().audience, u"professores"_s);
        QCOMPARE(produceButton(view)->text(), u"Produzir discurso"_s);
        QVERIFY(!button(&view, u"Conversa"_s));
        QVERIFY(tile(view, u"Discurso"_s)->isChecked());
        QVERIFY(!tile(view, u"Podcast"_s)->isChecked());
    }

    // A label too long for its cell shrinks, down to 80 %, and stays on one
    // line inside the cap; one that fits keeps its size.
    void tileLabelsShrinkToFit_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("fits") << u"Aula"_s << 60 << false;
        QTest::newRow("shrinks") << u"Radedavu"_s << 54 << true;
        QTest::newRow("at most 80 %") << u"Monólogo"_s << 40 << true;
    }
    void tileLabelsShrinkToFit()
    {
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(bool, shrinks);
        BundledFonts::registerFonts();
        PaneTesting::Paper paper(QSize(width + 20, 80));
        std::optional<FormatKind> format;
        for (const FormatKind kind : FormatKind::allCases())
            if (kind.label() == label)
                format = kind;
        auto* tile = new FormatTile(*format, SymbolIcons::shared(), &paper);
        tile->setGeometry(10, 10, width, tile->sizeHint().height());
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const qreal factor = tile->labelScale(width);
        QCOMPARE(factor < 1, shrinks);
        QVERIFY(factor >= 0.8);
        // The label's ink: the dark pixels under the symbol, clear of the
        // cap's shaded rim (its outermost column on either side).
        const QImage image = ReviewGrab::grab(tile, u"format-tile-"_s + QString::number(width));
        QRect ink;
        for (int y = image.height() / 2; y < image.height() - 6; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (ReviewGrab::luminance(image.pixel(x, y)) < 125)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(
            ink.left() >= 3 && ink.right() <= width - 4, qPrintable(u"%1 .. %2"_s.arg(ink.left()).arg(ink.right())));
        QVERIFY(ink.height() <= QFontMetrics(Theme::text(10.5)).height());
    }

    // Picks, voices, fields and knob as a user sets them; "Produzir" sends
    // exactly that; the run's events show the card and hide the form; the
    // last event brings a new form back, at its defaults, for the format
    // picked.
    void theRoadOfOneProduction_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<int>("moreSlides");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("aula") << u"Aula"_s << QStringList { u"Bruno"_s, u"Ana Luiza"_s } << 0 << 400
                              << QByteArray(R"({"format":"aula","variant":"conversa","voice_ids":["v-2","v-1"],)"
                                            R"("focus":"  A máquina a vapor ","audience":"turma do 9º ano",)"
                                            R"("minutes":40})");
        QTest::newRow("radedavu") << u"Radedavu"_s << QStringList {} << 3 << -400
                                  << QByteArray(R"({"format":"radedavu","variant":"conversa","voice_ids":[],)"
                                                R"("focus":"  A máquina a vapor ","audience":"turma do 9º ano",)"
                                                R"("minutes":3,"slide_count":15})");
    }
    void theRoadOfOneProduction()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, voices);
        QFETCH(int, moreSlides);
        QFETCH(int, turn);
        QFETCH(QByteArray, body);
        Setup f;
        f.connectService();
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, feed({ started(1), begins(2, u"roteiro"_s), ends(3) }, 700));
        f.service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList { production(u"p-1"_s) }));
        InspectorView& view = f.show();

        click(tile(view, format));
        for (const QString& name : voices)
            click(voiceKey(view, name));
        for (int i = 0; i < moreSlides; ++i)
            click(button(&view, u"Mais slides"_s));
        ProductionForm* form = view.form();
        type(form->findChild<GrowingTextField*>()->editor(), u"  A máquina a vapor "_s);
        type(form->findChild<QLineEdit*>(), u"turma do 9º ano"_s);
        ::turn(form->findChild<ReporterVolumeKnob*>(), turn);
        QCOMPARE(form->findChild<ReporterVolumeKnob*>()->valueText(),
            std::optional(QString::number(turn > 0 ? 40 : 3) + u" minutos"_s));

        const QPointer<ProductionForm> used(form);
        click(produceButton(view));
        QVERIFY(f.service.waitForRequests(1));
        const std::optional<RecordedRequest> sent = lastTo(f.service, "POST", missionsPath);
        QVERIFY(sent);
        QCOMPARE(bodyOf(*sent), QJsonDocument::fromJson(body).object());

        // The run shows: the card, and no form while it runs.
        QTRY_VERIFY(view.missionCard());
        QVERIFY(!view.form());
        QTRY_COMPARE(f.session().mission() ? f.session().mission()->events.size() : -1, 2);
        QVERIFY(!view.form());
        QVERIFY(view.privacy());
        if (moreSlides == 0)
            grabSettled(f.window.get(), u"inspector-running"_s);

        // The last event: a new form, at its defaults, for the same format.
        QTRY_VERIFY(view.form());
        QVERIFY(!used);
        QVERIFY(view.missionCard());
        const ProductionDraft& fresh = view.form()->draft();
        QCOMPARE(fresh.format().label(), format);
        QCOMPARE(fresh.variant(), PodcastVariant::conversa);
        QVERIFY(fresh.chosen().isEmpty());
        QVERIFY(fresh.focus.isEmpty() && fresh.audience.isEmpty());
        QCOMPARE(fresh.minutes(), 12);
        QCOMPARE(fresh.slideCount(), 12);
        QVERIFY(view.form()->findChild<GrowingTextField*>()->text().isEmpty());
        QVERIFY(tile(view, format)->isLit());
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/missions"_s), 1);
        if (moreSlides == 0) {
            grabSettled(f.window.get(), u"inspector-finished"_s);
        }
    }

    // However fast "Produzir" is pressed again, one mission starts: the key
    // waits, disabled, for the service's answer.
    void oneMissionPerPress_data()
    {
        QTest::addColumn<FakeResponse>("created");
        QTest::addColumn<bool>("formStays");
        QTest::newRow("accepted") << answer(job(u"job-1"_s)) << false;
        QTest::newRow("refused") << refusal(503, "sem vaga") << true;
    }
    void oneMissionPerPress()
    {
        QFETCH(FakeResponse, created);
        QFETCH(bool, formStays);
        Setup f;
        InspectorView& view = showHoldingTheStart(f, created);
        click(tile(view, u"Palestra"_s));
        click(voiceKey(view, u"Clara"_s));
        QPushButton* produce = produceButton(view);
        QVERIFY(produce->isEnabled());

        QTest::mouseDClick(produce, Qt::LeftButton);
        click(produce);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(!produce->isEnabled());
        // Disabled for the wait, with neither a reason nor a tooltip.
        QVERIFY(produce->toolTip().isEmpty());
        settle(200);
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/missions"_s), 1);

        f.service.releaseHeld();
        if (formStays) {
            // A refusal shows under the key, which takes presses again; the
            // inputs stay.
            QTRY_VERIFY(showsText(&view, refusalText(503, u"sem vaga"_s)));
            QVERIFY(produce->isEnabled());
            QCOMPARE(view.form()->draft().chosen(), QStringList { u"v-3"_s });
        } else {
            QTRY_VERIFY(!view.form());
        }
        f.service.dropConnections();
    }

    // After "Produzir" the focus stays with the action: while the service
    // creates the mission (the key disabled) it waits on the form, then goes
    // to the card that shows the mission, or back to the key after a
    // refusal; it never runs on down the sheet.
    void produceKeepsTheFocus_data() { oneMissionPerPress_data(); }
    void produceKeepsTheFocus()
    {
        QFETCH(FakeResponse, created);
        QFETCH(bool, formStays);
        Setup f;
        InspectorView& view = showHoldingTheStart(f, created);
        f.window->activateWindow();
        QVERIFY(holdsTheKeyboard(f.window.get()));
        click(voiceKey(view, u"Ana Luiza"_s));
        click(voiceKey(view, u"Bruno"_s));
        QPushButton* produce = produceButton(view);
        produce->setFocus(Qt::TabFocusReason);

        QTest::keyClick(produce, Qt::Key_Return);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(!produce->isEnabled());
        QCOMPARE(QApplication::focusWidget(), view.form());

        f.service.releaseHeld();
        if (formStays) {
            QTRY_VERIFY(produce->isEnabled());
            QCOMPARE(QApplication::focusWidget(), produce);
        } else {
            QTRY_VERIFY(!view.form());
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && view.missionCard()->isAncestorOf(focused));
            QCOMPARE(qobject_cast<QAbstractButton*>(focused)->text(), u"Ver tudo"_s);
        }
        f.service.dropConnections();
    }

    // The formats and the podcast's variants are groups of radio keys: a
    // screen reader hears radio buttons, the picked one checked; each group
    // is one stop of the keyboard (its picked key), whose arrows pick the
    // key beside.
    void formatsAndVariantsAreRadioKeys()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        f.window->activateWindow();
        QVERIFY(holdsTheKeyboard(f.window.get()));
        const auto heard = [](QWidget* key) {
            QAccessibleInterface* element = QAccessible::queryAccessibleInterface(key);
            return std::pair(element->role(), element->state().checked != 0);
        };
        const auto stops = [](const QList<QWidget*>& keys) {
            QStringList names;
            for (QWidget* key : keys)
                if (key->focusPolicy() & Qt::TabFocus)
                    names << QAccessible::queryAccessibleInterface(key)->text(QAccessible::Name);
            return names;
        };
        QList<QWidget*> tiles;
        for (FormatTile* each : view.tiles())
            tiles << each;
        QList<QWidget*> variants;
        for (const QString& name : { u"Conversa"_s, u"Entrevista"_s, u"Debate"_s, u"Mesa redonda"_s })
            variants << button(&view, name);
        for (QWidget* key : tiles + variants)
            QCOMPARE(heard(key).first, QAccessible::RadioButton);
        QCOMPARE(heard(tile(view, u"Podcast"_s)), std::pair(QAccessible::RadioButton, true));
        QCOMPARE(heard(tile(view, u"Palestra"_s)), std::pair(QAccessible::RadioButton, false));
        QCOMPARE(heard(button(&view, u"Conversa"_s)), std::pair(QAccessible::RadioButton, true));
        QCOMPARE(stops(tiles), QStringList { u"Podcast"_s });
        QCOMPARE(stops(variants), QStringList { u"Conversa"_s });
        // Each key says its group and its place there, as a radio group is
        // heard: the formats and the variants alike.
        const auto placed = [](const QList<QWidget*>& keys) {
            QStringList places;
            for (QWidget* key : keys)
                places << QAccessible::queryAccessibleInterface(key)->text(QAccessible::Description);
            return places;
        };
        QCOMPARE(placed(tiles).first(), u"Formato, 1 de 8"_s);
        QCOMPARE(placed(tiles).last(), u"Formato, 8 de 8"_s);
        QCOMPARE(placed(variants),
            QStringList(
                { u"Variante, 1 de 4"_s, u"Variante, 2 de 4"_s, u"Variante, 3 de 4"_s, u"Variante, 4 de 4"_s }));
        // Each group stands in a group named as it is: the keys are its
        // children, and nothing else is.
        const auto holder = [](const QList<QWidget*>& keys) {
            QAccessibleInterface* group = QAccessible::queryAccessibleInterface(keys.first())->parent();
            int held = 0;
            for (QWidget* key : keys)
                held += QAccessible::queryAccessibleInterface(key)->parent() == group ? 1 : 0;
            return std::tuple(group->role(), group->text(QAccessible::Name), held, group->childCount());
        };
        QCOMPARE(holder(tiles), std::tuple(QAccessible::Grouping, u"Formato"_s, 8, 8));
        QCOMPARE(holder(variants), std::tuple(QAccessible::Grouping, u"Variante"_s, 4, 4));

        // The arrows pick in the grid as it is drawn: right, then down a row.
        tile(view, u"Podcast"_s)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(view.selectedFormat().label(), tiles[1]->accessibleName());
        QCOMPARE(QApplication::focusWidget(), tiles[1]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tiles[5]);
        QCOMPARE(view.selectedFormat().label(), tiles[5]->accessibleName());
        QCOMPARE(heard(tiles[5]), std::pair(QAccessible::RadioButton, true));
        QCOMPARE(heard(tiles[1]), std::pair(QAccessible::RadioButton, false));
        QCOMPARE(stops(tiles), QStringList { tiles[5]->accessibleName() });
        QVERIFY(static_cast<FormatTile*>(tiles[5])->isLit());
        QCOMPARE(view.form()->draft().format().label(), tiles[5]->accessibleName());

        // A click picks too, and moves the stop with it.
        click(tile(view, u"Podcast"_s));
        QCOMPARE(stops(tiles), QStringList { u"Podcast"_s });
        button(&view, u"Conversa"_s)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(view.form()->draft().variant(), PodcastVariant::entrevista);
        QCOMPARE(heard(button(&view, u"Entrevista"_s)), std::pair(QAccessible::RadioButton, true));
        QCOMPARE(stops(variants), QStringList { u"Entrevista"_s });
    }

    // The action a screen reader offers on a key of choice does what Space
    // does: "Toggle" on a format tile, a variant or a voice key makes the
    // choice in the form, whose keys then say what it chose; none says
    // "checked" while the form keeps its old choice.
    void toggleChoosesAsSpaceDoes()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        const auto toggle = [](QWidget* key) {
            QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(key)->actionInterface();
            QVERIFY(actions);
            QCOMPARE(actions->actionNames().first(), QAccessibleActionInterface::toggleAction());
            actions->doAction(QAccessibleActionInterface::toggleAction());
        };
        const auto checked = [](QWidget* key) {
            return QAccessible::queryAccessibleInterface(key)->state().checked != 0;
        };

        toggle(tile(view, u"Palestra"_s));
        QCOMPARE(view.selectedFormat().label(), u"Palestra"_s);
        QCOMPARE(view.form()->draft().format().label(), u"Palestra"_s);
        QVERIFY(checked(tile(view, u"Palestra"_s)));
        QVERIFY(!checked(tile(view, u"Podcast"_s)));
        // Toggled again, a picked format stays picked, as Space leaves it.
        toggle(tile(view, u"Palestra"_s));
        QCOMPARE(view.selectedFormat().label(), u"Palestra"_s);
        QVERIFY(checked(tile(view, u"Palestra"_s)));

        toggle(tile(view, u"Podcast"_s));
        QCOMPARE(view.form()->draft().format().label(), u"Podcast"_s);
        toggle(button(&view, u"Debate"_s));
        QCOMPARE(view.form()->draft().variant(), PodcastVariant::debate);
        QVERIFY(checked(button(&view, u"Debate"_s)));
        QVERIFY(!checked(button(&view, u"Conversa"_s)));

        const QString clara = f.voices.at(2).id;
        toggle(voiceKey(view, u"Clara"_s));
        QCOMPARE(view.form()->draft().chosen(), QStringList { clara });
        QVERIFY(checked(voiceKey(view, u"Clara"_s)));
        QVERIFY(voiceKey(view, u"Clara"_s)->accessibleName().startsWith(u"1, Clara"_s));
        toggle(voiceKey(view, u"Clara"_s));
        QVERIFY(view.form()->draft().chosen().isEmpty());
        QVERIFY(!checked(voiceKey(view, u"Clara"_s)));
    }

    // To a screen reader the duration knob is in minutes: 12 in 3 to 40, in
    // steps of one, said as minutes. An arrow moves it a minute, number and
    // words together; a value set through accessibility is the duration
    // asked for, kept within its ends.
    void durationSpokenInMinutes()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        auto* knob = view.form()->findChild<ReporterVolumeKnob*>();
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(knob);
        QAccessibleValueInterface* value = element->valueInterface();
        QVERIFY(value);
        QCOMPARE(element->text(QAccessible::Name), u"Duração"_s);
        QCOMPARE(element->text(QAccessible::Value), u"12 minutos"_s);
        QCOMPARE(value->currentValue().toInt(), 12);
        QCOMPARE(value->minimumValue().toInt(), 3);
        QCOMPARE(value->maximumValue().toInt(), 40);
        QCOMPARE(value->minimumStepSize().toInt(), 1);

        knob->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            int minutes;
        } steps[] = { { Qt::Key_Up, 13 }, { Qt::Key_Down, 12 }, { Qt::Key_Down, 11 } };
        for (const auto& step : steps) {
            QTest::keyClick(knob, step.key);
            QCOMPARE(view.form()->draft().minutes(), step.minutes);
            QCOMPARE(value->currentValue().toInt(), step.minutes);
            QCOMPARE(element->text(QAccessible::Value), QString::number(step.minutes) + u" minutos"_s);
            QCOMPARE(element->text(QAccessible::Description), QString::number(step.minutes) + u" minutos"_s);
        }

        const struct {
            int asked, minutes;
        } set[] = { { 30, 30 }, { 3, 3 }, { 40, 40 }, { 1, 3 }, { 90, 40 } };
        for (const auto& each : set) {
            value->setCurrentValue(each.asked);
            QCOMPARE(view.form()->draft().minutes(), each.minutes);
            QCOMPARE(value->currentValue().toInt(), each.minutes);
            QCOMPARE(element->text(QAccessible::Value), QString::number(each.minutes) + u" minutos"_s);
        }
        // The volume knob of the deck keeps its per cent.
        ReporterVolumeKnob volume;
        QCOMPARE(QAccessible::queryAccessibleInterface(&volume)->valueInterface()->maximumValue().toInt(), 100);
    }

    // A stream that ends before the job completed or failed frees the form:
    // the run counts as failed.
    void aStreamClosedEarlyFreesTheForm()
    {
        Setup f;
        f.connectService();
        f.service.route("POST", missionsPath, answer(job(u"job-1"_s)));
        f.service.route("GET", eventsPath, feed({ started(1), begins(2, u"roteiro"_s) }, 200));
        InspectorView& view = f.show();
        click(voiceKey(view, u"Ana Luiza"_s));
        click(voiceKey(view, u"Bruno"_s));
        click(produceButton(view));
        QTRY_VERIFY(!view.form());
        QTRY_VERIFY(view.form());
        QCOMPARE(f.session().mission()->error, std::optional(NotebookSession::missionEndedWithoutAnswer));
        QVERIFY(view.missionCard());
    }

    // The first reason shows under the disabled key and as its tooltip;
    // a connection that is down disables the key without either.
    void reasonsUnderTheKey()
    {
        Setup f;
        f.book.externalProcessing = false;
        f.connectService();
        InspectorView& view = f.show();
        const QString permission = u"Permita o processamento externo do caderno para produzir."_s;
        QPushButton* produce = produceButton(view);
        QVERIFY(!produce->isEnabled());
        QCOMPARE(produce->toolTip(), permission);
        QVERIFY(showsText(&view, permission));

        // Granted on the service: the next reason takes its place.
        Notebook allowed = f.book;
        allowed.externalProcessing = true;
        f.service.route("PATCH", "/v1/notebooks/nb-1", answer(allowed));
        runTask(f.model->setExternalProcessing(true));
        QTRY_VERIFY(showsText(&view, u"Escolha 2 vozes, na ordem dos papéis."_s));
        QVERIFY(!showsText(&view, permission));
        click(button(&view, u"Debate"_s));
        QVERIFY(showsText(&view, u"Escolha 2 a 4 vozes, na ordem dos papéis."_s));
        click(voiceKey(view, u"Ana Luiza"_s));
        click(voiceKey(view, u"Bruno"_s));
        QVERIFY(produce->isEnabled());
        QVERIFY(produce->toolTip().isEmpty());

        // The connection fails: disabled, and nothing says why.
        f.service.route("GET", "/v1/access", FakeResponse::json(500, R"({"detail":"fora"})"));
        runTask(f.model->refresh());
        QVERIFY(!f.model->connection().isConnected());
        QVERIFY(!produce->isEnabled());
        QVERIFY(produce->toolTip().isEmpty());
        QVERIFY(!showsText(&view, u"Escolha 2 a 4 vozes, na ordem dos papéis."_s));
    }

    // The chips follow the choice: places, roles and relabelling.
    void voiceKeysShowPlacesAndRoles()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        click(button(&view, u"Debate"_s));
        click(voiceKey(view, u"Clara"_s));
        click(voiceKey(view, u"Ana Luiza"_s));
        QCOMPARE(voiceKey(view, u"Clara"_s)->accessibleName(), u"1, Clara, tese A"_s);
        QCOMPARE(voiceKey(view, u"Ana Luiza"_s)->accessibleName(), u"2, Ana Luiza, tese B"_s);
        QCOMPARE(voiceKey(view, u"Bruno"_s)->accessibleName(), u"Bruno"_s);
        QVERIFY(ReporterCapStyle::isLit(voiceKey(view, u"Clara"_s)));
        QVERIFY(voiceKey(view, u"Clara"_s)->isChecked());
        QVERIFY(!ReporterCapStyle::isLit(voiceKey(view, u"Bruno"_s)));
        QVERIFY(!voiceKey(view, u"Bruno"_s)->isChecked());

        // On the amber of a lit key the role reads at a text's contrast, and
        // the badge's glow shows as a paler ring against the amber around it.
        settle(400);
        const QImage lit = ReviewGrab::grab(voiceKey(view, u"Clara"_s), u"inspector-voice-key-lit"_s);
        const int middle = lit.height() / 2;
        QColor darkest = Qt::white, lightest = Qt::black;
        for (int x = lit.width() * 3 / 4; x < lit.width() - 4; ++x) {
            for (int y = middle - 6; y <= middle + 6; ++y) {
                const QColor pixel = lit.pixelColor(x, y);
                if (ReviewGrab::luminance(pixel.rgb()) < ReviewGrab::luminance(darkest.rgb()))
                    darkest = pixel;
                if (ReviewGrab::luminance(pixel.rgb()) > ReviewGrab::luminance(lightest.rgb()))
                    lightest = pixel;
            }
        }
        QVERIFY2(contrast(darkest, lightest) >= 4.5,
            qPrintable(darkest.name() + u" on "_s + lightest.name() + u": "_s
                + QString::number(contrast(darkest, lightest), 'f', 2)));
        // The badge: the first place's colour, met going right along the middle.
        int badgeLeft = -1;
        for (int x = 0; x < lit.width() / 3 && badgeLeft < 0; ++x)
            if (ReviewGrab::distance(lit.pixelColor(x, middle), Theme::voice(0)) < 24)
                badgeLeft = x;
        QVERIFY(badgeLeft > 8);
        const double ring = ReviewGrab::luminance(lit.pixel(badgeLeft - 2, middle));
        const double amber = ReviewGrab::luminance(lit.pixel(badgeLeft - 8, middle));
        QVERIFY2(ring > amber + 12, qPrintable(QStringLiteral("ring %1, amber %2").arg(ring).arg(amber)));

        click(voiceKey(view, u"Bruno"_s));
        QCOMPARE(voiceKey(view, u"Clara"_s)->accessibleName(), u"1, Clara, moderador"_s);
        QCOMPARE(voiceKey(view, u"Bruno"_s)->accessibleName(), u"3, Bruno, tese B"_s);
        QVERIFY(showsText(&view, u"2 a 4"_s));
        type(view.form()->findChild<GrowingTextField*>()->editor(), u"A máquina a vapor e a vida nas fábricas"_s);
        grabSettled(f.window.get(), u"inspector-ready"_s);

        // A persona deleted meanwhile leaves the choice; the others move up.
        for (const QByteArray id : { "v-1", "v-2", "v-3" })
            f.service.route("DELETE", "/v1/voices/" + id, FakeResponse::empty(204));
        runTask(f.model->deleteVoice(f.voices.at(2)));
        QCOMPARE(f.model->voices().size(), 2);
        QVERIFY(!voiceKey(view, u"Clara"_s));
        QCOMPARE(view.form()->draft().chosen(), QStringList({ u"v-1"_s, u"v-2"_s }));
        QCOMPARE(voiceKey(view, u"Ana Luiza"_s)->accessibleName(), u"1, Ana Luiza, tese A"_s);

        // No personas at all: the hint to add some.
        runTask(f.model->deleteVoice(f.voices.at(0)));
        runTask(f.model->deleteVoice(f.voices.at(1)));
        QVERIFY(showsText(&view, u"Cadastre vozes em Gerenciar."_s));
        QVERIFY(showsText(&view, u"Escolha 2 a 4 vozes, na ordem dos papéis."_s));
        click(tile(view, u"Aula"_s));
        QVERIFY(showsText(&view, u"A primeira voz é o professor. A segunda, opcional, é o aluno."_s));
    }

    // The deck's slide count stops at its ends.
    void slideCountStopsAtItsEnds()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        click(tile(view, u"Radedavu"_s));
        QVERIFY(!button(&view, u"Conversa"_s));
        QVERIFY(!button(&view, u"Gerenciar"_s));
        QVERIFY(showsText(&view, u"12 slides"_s));
        QAbstractButton* fewer = button(&view, u"Menos slides"_s);
        QAbstractButton* more = button(&view, u"Mais slides"_s);
        for (int i = 0; i < 10; ++i)
            click(fewer);
        QVERIFY(showsText(&view, u"4 slides"_s));
        QVERIFY(!fewer->isEnabled());
        for (int i = 0; i < 40; ++i)
            if (more->isEnabled())
                click(more);
        QVERIFY(showsText(&view, u"40 slides"_s));
        QVERIFY(!more->isEnabled());
        QVERIFY(fewer->isEnabled());
    }

    // The switch sends only the flag and flips only once the service has
    // answered; a refusal leaves it; it takes presses only while connected.
    void permissionSwitch_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void permissionSwitch()
    {
        QFETCH(bool, accepted);
        Setup f;
        f.book.externalProcessing = false;
        f.connectService();
        Notebook allowed = f.book;
        allowed.externalProcessing = true;
        f.service.route(
            "PATCH", "/v1/notebooks/nb-1", FakeResponse::held(accepted ? answer(allowed) : refusal(422, "não")));
        InspectorView& view = f.show();
        NotebookPrivacy* privacy = view.privacy();
        ReporterToggle* toggle = privacy->toggle();
        QVERIFY(!toggle->isChecked());
        QVERIFY(showsText(&view, NotebookPrivacy::forbiddenText));

        click(toggle, QPoint(toggle->width() - 20, toggle->height() / 2));
        QTRY_COMPARE(f.service.heldCount(), 1);
        const std::optional<RecordedRequest> sent = lastTo(f.service, "PATCH", "/v1/notebooks/nb-1");
        QVERIFY(sent);
        QCOMPARE(bodyOf(*sent), QJsonObject({ { u"external_processing"_s, true } }));
        // Still the listed value while the service thinks.
        QVERIFY(!toggle->isChecked());
        QVERIFY(showsText(&view, NotebookPrivacy::forbiddenText));

        f.service.releaseHeld();
        if (accepted) {
            QTRY_VERIFY(toggle->isChecked());
            QVERIFY(showsText(&view, NotebookPrivacy::allowedText));
        } else {
            QTRY_VERIFY(f.model->actionError());
            QVERIFY(!toggle->isChecked());
            QVERIFY(showsText(&view, NotebookPrivacy::forbiddenText));
            // The section itself says nothing.
            QVERIFY(!showsText(&view, *f.model->actionError()));
        }
        grabSettled(privacy, accepted ? u"privacy-on"_s : u"privacy-refused"_s);
    }

    // The role models, with the failure colour and its tooltip where the
    // service lacks the provider's key; the switch disabled while not
    // connected, the roles still shown.
    void roleModelsAndConnection()
    {
        Setup f;
        f.connectService();
        InspectorView& view = f.show();
        NotebookPrivacy* privacy = view.privacy();
        QLabel* available = nullptr;
        QLabel* missing = nullptr;
        for (QLabel* label : privacy->findChildren<QLabel*>()) {
            if (label->text() == u"openai · gpt-4.1"_s)
                available = label;
            if (label->text() == u"elevenlabs · eleven_v3"_s)
                missing = label;
        }
        QVERIFY(available && missing);
        QCOMPARE(available->palette().color(QPalette::WindowText), Theme::ink);
        QVERIFY(available->toolTip().isEmpty());
        QCOMPARE(missing->palette().color(QPalette::WindowText), Theme::failure);
        QCOMPARE(missing->toolTip(), NotebookPrivacy::missingKeyText);
        QVERIFY(privacy->toggle()->isEnabled());

        f.service.route("GET", "/v1/access", FakeResponse::json(500, R"({"detail":"fora"})"));
        runTask(f.model->refresh());
        QVERIFY(!privacy->toggle()->isEnabled());
        QVERIFY(showsText(&view, u"openai · gpt-4.1"_s));
    }

    // The sentence over the test's key, by the connection and the notebook.
    void probeExplanation_data()
    {
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("text");
        const ConnectionState connected = ConnectionState::connected(serviceInfo());
        QTest::newRow("connected, no notebook")
            << connected << false << u"Crie um caderno para testar uma missão de ponta a ponta."_s;
        QTest::newRow("connected, notebook")
            << connected << true << u"Confere banco e pasta de dados do serviço com uma missão de teste."_s;
        QTest::newRow("failed") << ConnectionState::failed(u"Sem rede."_s) << true << u"Sem rede."_s;
        QTest::newRow("not configured") << ConnectionState::notConfigured() << true
                                        << u"Informe o endereço e o token do serviço nos Ajustes (Ctrl+,)."_s;
        QTest::newRow("checking") << ConnectionState::checking() << false << u"Conectando…"_s;
    }
    void probeExplanation()
    {
        QFETCH(ConnectionState, connection);
        QFETCH(bool, selected);
        QFETCH(QString, text);
        QCOMPARE(ServiceProbe::explanation(connection, selected), text);
        QCOMPARE(ServiceProbe::canRun(connection, selected, std::nullopt), connection.isConnected() && selected);
        QVERIFY(!ServiceProbe::canRun(connection, selected, ProbeRun {}));
    }

    // "Testando…" at once, the steps as the events arrive, and a stream that
    // ends without a verdict ends the test with a text.
    void serviceTest()
    {
        Setup f;
        f.connectService();
        f.service.route("POST", "/v1/notebooks/nb-1/jobs", answer(probeJob(u"job-1"_s)));
        f.service.route(
            "GET", eventsPath, feed({ begins(1, u"banco"_s), completes(2, u"banco"_s), begins(3, u"pasta"_s) }, 700));
        InspectorView& view = f.show(QSize(540, 1100));
        ServiceProbe* probe = view.probe();
        QPushButton* key = probe->button();
        QVERIFY(key->isEnabled());
        QCOMPARE(key->text(), ServiceProbe::runTitle);
        QVERIFY(showsText(&view, u"Confere banco e pasta de dados do serviço com uma missão de teste."_s));

        click(key);
        QCOMPARE(key->text(), ServiceProbe::runningTitle);
        QVERIFY(!key->isEnabled());
        QTRY_COMPARE(probe->timeline()->count(), 1);
        QVERIFY(!key->isEnabled());
        QTRY_COMPARE(probe->timeline()->count(), 2);
        grabSettled(f.window.get(), u"inspector-probe-running"_s);

        QTRY_VERIFY(showsText(&view, AppModel::probeEndedWithoutAnswer));
        QCOMPARE(key->text(), ServiceProbe::runTitle);
        QVERIFY(key->isEnabled());
        QCOMPARE(probe->timeline()->count(), 2);
        // The step that ran when the test was last heard of runs no more.
        QCOMPARE(probe->timeline()->row(1)->step().state, Step::State::interrupted);

        // The next test clears the last one at once.
        f.service.route("POST", "/v1/notebooks/nb-1/jobs", FakeResponse::held(refusal(503, "ocupado")));
        click(key);
        QVERIFY(!showsText(&view, AppModel::probeEndedWithoutAnswer));
        QVERIFY(!probe->timeline()->isVisible());
        QTRY_COMPARE(f.service.heldCount(), 1);
        f.service.releaseHeld();
        QTRY_VERIFY(showsText(&view, refusalText(503, u"ocupado"_s)));
        QVERIFY(key->isEnabled());
    }

    // A service that floods the test with events: the section follows it to
    // its end, its timeline holds the steps the run keeps, and the GUI
    // thread keeps turning all along.
    void aFloodOfEventsKeepsTheServiceTestTurning()
    {
        Setup f;
        f.connectService();
        const qint64 count = 200000;
        const QList<JobEvent> flood = JobEventScript::flood(count, 12);
        f.service.route("POST", "/v1/notebooks/nb-1/jobs", answer(probeJob(u"job-1"_s)));
        f.service.route("GET", eventsPath, resumingFeed(flood, 1000));
        InspectorView& view = f.show();
        ServiceProbe* probe = view.probe();

        StallWatch stalls;
        click(probe->button());
        QTRY_VERIFY_WITH_TIMEOUT(probe->button()->text() == ServiceProbe::runTitle, 60000);
        const qint64 took = stalls.elapsed();
        const qint64 longest = stalls.longest();
        // The newest steps, under a row that says how many went before.
        const MissionSummary& summary = f.model->probe()->summary;
        QCOMPARE(probe->timeline()->count(), ServiceProbe::shownSteps);
        QCOMPARE(probe->timeline()->row(0)->step().title, u"99.901 passos anteriores omitidos"_s);
        QCOMPARE(probe->timeline()->row(0)->step().state, Step::State::omitted);
        for (qsizetype i = 1; i < ServiceProbe::shownSteps; ++i)
            QCOMPARE(probe->timeline()->row(i)->step(), summary.steps().at(summary.steps().size() - 100 + i));
        QCOMPARE(probe->timeline()->row(ServiceProbe::shownSteps - 1)->step().title, summaryOf(count));
        view.scrollArea()->ensureWidgetVisible(probe->timeline()->row(0), 0, 200);
        settle(400);
        ReviewGrab::grabOnScreen(f.window.get(), u"inspector-probe-flood"_s);
        qInfo("%lld events in %lld ms; the GUI thread stood still for %lld ms at most", count, took, longest);
        QVERIFY_FIGURE(longest <= 100, qPrintable(QString::number(longest)));
    }

    // In the sheet's own size the service test lies below the fold. Once the
    // key is pressed, the steps as they arrive and the text the test ends
    // with come into sight, whatever the focus leaving the disabled key does
    // to the scrolling.
    void serviceTestResultsComeIntoView()
    {
        Setup f;
        f.connectService();
        f.service.route("POST", "/v1/notebooks/nb-1/jobs", answer(probeJob(u"job-1"_s)));
        f.service.route(
            "GET", eventsPath, feed({ begins(1, u"banco"_s), completes(2, u"banco"_s), begins(3, u"pasta"_s) }, 300));
        InspectorView& view = f.show();
        QScrollArea* scroll = view.scrollArea();
        ServiceProbe* probe = view.probe();
        const auto inSight = [&](const QWidget* part) {
            const QRect area(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            return part->isVisible() && scroll->viewport()->rect().contains(area);
        };
        const auto ending = [&]() -> const QLabel* {
            for (const QLabel* label : probe->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text() == AppModel::probeEndedWithoutAnswer)
                    return label;
            }
            return nullptr;
        };
        QVERIFY(!inSight(probe->button()));
        // The user scrolls down to the key, and presses it.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(inSight(probe->button()));
        click(probe->button());

        QTRY_COMPARE(probe->timeline()->count(), 2);
        QTRY_VERIFY(inSight(probe->timeline()));
        QTRY_VERIFY(ending());
        QTRY_VERIFY(inSight(ending()));
        QVERIFY(inSight(probe->button()));
        grabSettled(f.window.get(), u"inspector-probe-in-sight"_s);
    }
};

QTEST_MAIN(ProductionSetupViewTest)
#include "ProductionSetupViewTest.moc"
