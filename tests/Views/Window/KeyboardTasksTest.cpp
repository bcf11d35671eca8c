// Tasks done with the keyboard alone in the main window and its sheets, and
// what a screen reader is told meanwhile, read from the accessibility events
// Qt sends: a row's menu by the Menu key, Shift+F10, Delete or the row's own
// actions; the format grid walked by the arrows; the account's voices
// following the persona; the page keys telling which page is shown; and the
// descriptions that follow what they describe.

#include "Testing/AccessibilityEvents.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Setup/AccountVoicePicker.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/SourcesSection.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

using namespace MainWindowFixture;

namespace {

QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// How the row's menu or its item is asked for.
enum class Ask { menuKey, shiftF10, deleteKey, menuAction, itemAction };

// Opens the production sheet from "Nova produção" with Return.
NewProductionSheet* openProductionSheet(RootView& root)
{
    QAbstractButton* start = root.tools()->newProductionButton();
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Return);
    NewProductionSheet* sheet = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(root.newProductionSheet()), 15000);
        sheet = root.newProductionSheet();
        QVERIFY(holdsTheKeyboard(sheet));
        QVERIFY(sheet->inspector()->form());
    }();
    return sheet;
}

} // namespace

Q_DECLARE_METATYPE(Ask)

class KeyboardTasksTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QByteArray m_audio;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(setUpWindowTests(m_media, m_audio), "the ffmpeg program could not make the test audio");
    }

    // The menu of the list's second row, from the keys sent to the window
    // as the platform sends them, or from the row's own actions as a screen
    // reader does them: the menu opens under the row with its item active,
    // so Return chooses it; Delete and the item's action go without the
    // menu. Either way the row's item is what the service is asked, and the
    // focus stays on the list.
    void rowMenusFromTheKeys_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("asked");
        const QString conversation = u"DELETE /v1/conversations/c-2"_s;
        QTest::newRow("conversation, Menu key") << 1 << Ask::menuKey << conversation;
        QTest::newRow("conversation, Shift+F10") << 1 << Ask::shiftF10 << conversation;
        QTest::newRow("conversation, Delete") << 1 << Ask::deleteKey << conversation;
        QTest::newRow("conversation, menu action") << 1 << Ask::menuAction << conversation;
        QTest::newRow("conversation, item action") << 1 << Ask::itemAction << conversation;
        QTest::newRow("source, Menu key") << 0 << Ask::menuKey << u"DELETE /v1/sources/s-2"_s;
        QTest::newRow("production, Shift+F10") << 2 << Ask::shiftF10 << u"DELETE /v1/productions/p-2"_s;
    }

    void rowMenusFromTheKeys()
    {
        QFETCH(int, list);
        QFETCH(Ask, ask);
        QFETCH(QString, asked);
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready) };
        w.conversations = { conversation(u"c-1"_s), conversation(u"c-2"_s) };
        w.addProduction(titled(u"p-1"_s, u"O rio"_s));
        w.addProduction(titled(u"p-2"_s, u"A cheia"_s));
        for (const char* path : { "/v1/conversations/c-2", "/v1/sources/s-2", "/v1/productions/p-2" })
            w.service.route("DELETE", path, FakeResponse::empty(204));
        w.open();
        RootView& root = w.show(reviewSize, list == 2 ? ReporterTab::productions : ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        PaperPages* paper = root.paper();
        LazyRows* rows = list == 0 ? paper->sourcesSection()->list()
            : list == 1            ? paper->conversationsSection()->list()
                                   : paper->productionsSection()->list();
        const QString item = list == 0 ? SourcesSection::removeItem
            : list == 1                ? ConversationsSection::deleteItem
                                       : ProductionsSection::deleteItem;
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        rows->setCurrent(0);
        QTest::keyClick(root.windowHandle(), Qt::Key_Down);
        QCOMPARE(rows->current(), 1);
        Row* row = rows->row(1);
        QVERIFY(row);
        QAccessibleActionInterface* actions = accessibleOf(row)->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(),
            QStringList({ QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction(),
                item }));
        w.service.clearRequests();

        switch (ask) {
        case Ask::menuKey:
            QTest::keyClick(root.windowHandle(), Qt::Key_Menu);
            break;
        case Ask::shiftF10:
            QTest::keyClick(root.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
            break;
        case Ask::deleteKey:
            QTest::keyClick(root.windowHandle(), Qt::Key_Delete);
            break;
        case Ask::menuAction:
            actions->doAction(QAccessibleActionInterface::showMenuAction());
            break;
        case Ask::itemAction:
            actions->doAction(item);
            break;
        }
        // What the window system does as the menu shows (its activation)
        // comes in the event loop, as after any action a screen reader asks
        // for.
        settle();
        const bool menu = ask != Ask::deleteKey && ask != Ask::itemAction;
        if (menu) {
            QMenu* shown = openMenu();
            QVERIFY(shown);
            QCOMPARE(entriesOf(shown), QStringList { item });
            QVERIFY(shown->activeAction());
            // Under the row, from its left edge, as far as the screen lets
            // it.
            QPoint corner = row->mapToGlobal(QPoint(0, row->height()));
            const QRect screen = shown->screen()->availableGeometry();
            corner.setX(std::min(corner.x(), screen.right() + 1 - shown->width()));
            QVERIFY2((shown->geometry().topLeft() - corner).manhattanLength() <= 2,
                qPrintable(u"menu at %1,%2, row's corner at %3,%4"_s.arg(shown->x())
                               .arg(shown->y())
                               .arg(corner.x())
                               .arg(corner.y())));
            QCOMPARE(w.count(asked), 0);
            QTest::keyClick(shown, Qt::Key_Return);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            QVERIFY(!QApplication::activePopupWidget());
        }
        QTRY_COMPARE(w.count(asked), 1);
        QTRY_COMPARE(rows->count(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), rows);
    }

    // The arrow keys a grid's tile leads to, as a table: along the rows with
    // wrapping, down and up the columns (a short last row included).
    void gridSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right along the row") << 8 << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("right off the row's end") << 8 << 3 << int(Qt::Key_Right) << 4;
        QTest::newRow("right off the last") << 8 << 7 << int(Qt::Key_Right) << 0;
        QTest::newRow("left off the row's start") << 8 << 4 << int(Qt::Key_Left) << 3;
        QTest::newRow("left off the first") << 8 << 0 << int(Qt::Key_Left) << 7;
        QTest::newRow("down the column") << 8 << 1 << int(Qt::Key_Down) << 5;
        QTest::newRow("down off the foot") << 8 << 6 << int(Qt::Key_Down) << 2;
        QTest::newRow("up off the head") << 8 << 3 << int(Qt::Key_Up) << 7;
        QTest::newRow("short row: down past its end") << 6 << 3 << int(Qt::Key_Down) << 3;
        QTest::newRow("short row: up from a lone head") << 6 << 2 << int(Qt::Key_Up) << 2;
        QTest::newRow("short row: down into it") << 6 << 1 << int(Qt::Key_Down) << 5;
        QTest::newRow("another key") << 8 << 2 << int(Qt::Key_Tab) << 2;
    }

    void gridSteps()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        QCOMPARE(InspectorView::gridStep(from, key, count, InspectorView::columns), qsizetype(to));
    }

    // The format tiles from the keys, in the production sheet: each arrow
    // picks the tile it reaches in the grid of two rows of four, and each
    // tile says its group and place.
    void formatGridArrows()
    {
        Window w;
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        NewProductionSheet* sheet = openProductionSheet(root);
        if (QTest::currentTestFailed())
            return;
        InspectorView* inspector = sheet->inspector();
        const QList<FormatTile*>& tiles = inspector->tiles();
        QCOMPARE(tiles.size(), 8);
        QCOMPARE(accessibleOf(tiles[5])->text(QAccessible::Description), u"Formato, 6 de 8"_s);

        tiles[0]->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            const char16_t* reached;
        } steps[] = { { Qt::Key_Right, u"Palestra" }, { Qt::Key_Right, u"Monólogo" }, { Qt::Key_Right, u"Aula" },
            { Qt::Key_Right, u"Reflexão" }, { Qt::Key_Down, u"Podcast" }, { Qt::Key_Up, u"Reflexão" },
            { Qt::Key_Left, u"Aula" }, { Qt::Key_Down, u"Radedavu" }, { Qt::Key_Right, u"Podcast" },
            { Qt::Key_Left, u"Radedavu" } };
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            auto* focused = qobject_cast<FormatTile*>(QApplication::focusWidget());
            QVERIFY2(focused, qPrintable(QString::fromUtf16(step.reached)));
            QCOMPARE(focused->accessibleName(), QString::fromUtf16(step.reached));
            QCOMPARE(inspector->selectedFormat(), focused->format());
            QVERIFY(accessibleOf(focused)->state().checked);
        }
    }

    // The voices sheet: the account's list follows the persona chosen with
    // the arrows, so Return in it keeps that persona's voice; the voice id
    // field is described in Portuguese.
    void accountListFollowsTheVoice()
    {
        Window w;
        w.book.externalProcessing = true;
        w.voices = { voice(u"v-1"_s, u"Ana"_s), voice(u"v-2"_s, u"Bruno"_s) };
        const auto account = [](const QString& id, const QString& name) {
            return AccountVoice { .voiceId = id, .name = name };
        };
        w.service.route("GET", "/v1/elevenlabs/voices",
            answer(QList { account(u"el-rachel"_s, u"Rachel"_s), account(u"el-v-1"_s, u"Ana Clara"_s),
                account(u"el-v-2"_s, u"Bruna"_s) }));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        NewProductionSheet* production = openProductionSheet(root);
        if (QTest::currentTestFailed())
            return;
        ProductionForm* form = production->inspector()->form();
        QWidget* manage = form->tabStops()[6];
        manage->setFocus(Qt::TabFocusReason);
        QTest::keyClick(manage, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(madeAndShown(form->voicesSheet()), 15000);
        VoicesSheet* sheet = form->voicesSheet();
        QVERIFY(holdsTheKeyboard(sheet));

        auto* personas = sheet->findChild<QListWidget*>();
        personas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(personas, Qt::Key_Down);
        QTRY_VERIFY(sheet->picker() && sheet->picker()->voices().size() == 3);
        QTest::keyClick(personas, Qt::Key_Up);
        QCOMPARE(sheet->selection(), std::optional(u"v-1"_s));
        AccountVoicePicker* picker = sheet->picker();
        QCOMPARE(picker->voiceId(), u"el-v-1"_s);

        QScrollArea* voices = picker->list();
        voices->setFocus(Qt::TabFocusReason);
        QCOMPARE(accessibleOf(voices)->focusChild()->text(QAccessible::Name), u"Ana Clara"_s);
        QTest::keyClick(voices, Qt::Key_Return);
        QCOMPARE(sheet->draft().voiceId, u"el-v-1"_s);
        // Typed, the id moves the row too.
        QLineEdit* id = nullptr;
        for (QLineEdit* field : picker->findChildren<QLineEdit*>())
            if (field->accessibleName() == AccountVoicePicker::idFieldName)
                id = field;
        QVERIFY(id);
        QCOMPARE(accessibleOf(id)->text(QAccessible::Description), AccountVoicePicker::idFieldHelp);
        QCOMPARE(id->placeholderText(), u"voice id"_s);
        id->setFocus(Qt::TabFocusReason);
        id->selectAll();
        QTest::keyClicks(id, u"el-rachel"_s);
        voices->setFocus(Qt::TabFocusReason);
        QCOMPARE(accessibleOf(voices)->focusChild()->text(QAccessible::Name), u"Rachel"_s);
    }

    // A page key pressed from the keys: the key shown and the key left each
    // tell their own new state as a selection event, the one the desktop's
    // bridge passes on as "selected", and the key with the focus is told
    // again with its new state.
    void pageKeysTellTheirSelection()
    {
        Window w;
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::script);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        PageKey* script = root.pageKeys()[int(ReporterTab::script)];
        PageKey* sources = root.pageKeys()[int(ReporterTab::sources)];
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        sources->setFocus(Qt::TabFocusReason);
        heard.clear();
        QTest::keyClick(sources, Qt::Key_Space);
        QTRY_COMPARE(root.tab(), ReporterTab::sources);

        const QList<AccessibilityEvents::Event> added = heard.of(QAccessible::SelectionAdd);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].object.data(), sources);
        QVERIFY(added[0].selected);
        QCOMPARE(added[0].role, QAccessible::PageTab);
        const QList<AccessibilityEvents::Event> removed = heard.of(QAccessible::SelectionRemove);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0].object.data(), script);
        QVERIFY(!removed[0].selected);
        const QList<AccessibilityEvents::Event> focused = heard.of(QAccessible::Focus, sources);
        QVERIFY(!focused.isEmpty());
        QVERIFY(focused.last().selected);
        QVERIFY(focused.last().focused);
    }

    // What describes a control follows it, each change told: the position
    // slider's words after a seek, the play key's words as it plays and
    // pauses, the duration knob's words as the keys turn it, "Produzir
    // podcast"'s reason once the voices are chosen.
    void descriptionsFollowTheirControls()
    {
        Window w;
        w.book.externalProcessing = true;
        w.voices = { voice(u"v-1"_s, u"Ana"_s), voice(u"v-2"_s, u"Bruno"_s) };
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        const Production listed = titled(u"p-1"_s, u"O rio"_s);
        w.addProduction(listed);
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::script);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        QTRY_VERIFY_WITH_TIMEOUT(w.model->player()->ready(), 10000);
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        // The last description told of `element`, as it was read then.
        const auto told = [&](QObject* element) {
            const QList<AccessibilityEvents::Event> changes = heard.of(QAccessible::DescriptionChanged, element);
            return changes.isEmpty() ? u"(none)"_s : changes.last().description;
        };


        ReporterSlider* slider = root.playerBar()->slider();
        QCOMPARE(accessibleOf(slider)->text(QAccessible::Description), u"0 por cento"_s);
        accessibleOf(slider)->valueInterface()->setCurrentValue(46);
        QTRY_COMPARE(told(slider), u"46 por cento"_s);
        QCOMPARE(accessibleOf(slider)->text(QAccessible::Description), u"46 por cento"_s);

        QPushButton* play = nullptr;
        for (QPushButton* key : root.transport()->findChildren<QPushButton*>())
            if (key->accessibleName() == u"Reproduzir"_s)
                play = key;
        QVERIFY(play);
        play->setFocus(Qt::TabFocusReason);
        QTest::keyClick(play, Qt::Key_Space);
        QTRY_VERIFY(w.model->player()->isPlaying());
        QCOMPARE(accessibleOf(play)->text(QAccessible::Name), u"Pausar"_s);
        QCOMPARE(told(play), u"Pausar"_s);
        QTest::keyClick(play, Qt::Key_Space);
        QTRY_VERIFY(!w.model->player()->isPlaying());
        QCOMPARE(told(play), u"Reproduzir"_s);

        NewProductionSheet* sheet = openProductionSheet(root);
        if (QTest::currentTestFailed())
            return;
        ProductionForm* form = sheet->inspector()->form();
        auto* knob = form->findChild<ReporterVolumeKnob*>();
        QVERIFY(knob);
        QCOMPARE(accessibleOf(knob)->text(QAccessible::Description), u"12 minutos"_s);
        knob->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 4; ++press)
            QTest::keyClick(knob, Qt::Key_Up);
        const QString minutes = QString::number(form->draft().minutes()) + u" minutos"_s;
        QVERIFY(form->draft().minutes() > 12);
        QCOMPARE(told(knob), minutes);
        QCOMPARE(accessibleOf(knob)->text(QAccessible::Description), minutes);

        QPushButton* produce = nullptr;
        for (QPushButton* key : form->findChildren<QPushButton*>())
            if (key->text() == u"Produzir podcast"_s)
                produce = key;
        QVERIFY(produce);
        const QString blocked = accessibleOf(produce)->text(QAccessible::Description);
        QVERIFY2(blocked.startsWith(u"Escolha 2 vozes"_s), qPrintable(blocked));
        for (QWidget* stop : form->tabStops()) {
            if (stop->accessibleName() == u"Ana"_s || stop->accessibleName() == u"Bruno"_s) {
                stop->setFocus(Qt::TabFocusReason);
                QTest::keyClick(stop, Qt::Key_Space);
            }
        }
        QCOMPARE(form->draft().chosen(), QStringList({ u"v-1"_s, u"v-2"_s }));
        QCOMPARE(told(produce), QString());
        QCOMPARE(accessibleOf(produce)->text(QAccessible::Description), QString());
        QVERIFY(produce->isEnabled());
    }
};

ZOZODADI_SOUND_TEST_MAIN(KeyboardTasksTest)
#include "KeyboardTasksTest.moc"
