#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/AccessibilityEvents.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"
#include "Text/Clock.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Chat/PrivacyBanner.h"
#include "Views/Deck/DeckAccessibility.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Missions/MissionLogList.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Pages/TurnRow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/AccountVoicePicker.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PressButton.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/ProductionsSection.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/SectionHeader.h"
#include "Views/Window/SourcesSection.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>

using namespace DazizivUpdater;

using namespace MainWindowFixture;

namespace {

QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What a screen reader is told of an element: "name", "name = value" when it
// has a value of its own (a list's value text is its name again),
// "[selected]" when it is a selected page tab.
QString spoken(QObject* object)
{
    QAccessibleInterface* element = accessibleOf(object);
    if (!element)
        return u"(none)"_s;
    QString text = element->text(QAccessible::Name);
    const QString value = element->text(QAccessible::Value);
    if (!value.isEmpty() && value != text)
        text += u" = "_s + value;
    if (element->state().selected)
        text += u" [selected]"_s;
    return text;
}

// A stop of a sheet as a screen reader hears it: what spoken() says, and
// "[checked]" after a key that is checked.
QString heardStop(QWidget* widget)
{
    QString text = spoken(widget);
    if (QAccessibleInterface* element = accessibleOf(widget); element && element->state().checked)
        text += u" [checked]"_s;
    return text;
}

// Tab from the focus round its window until it comes back, the stops heard
// on the way and, at each, what `also` reads; then Shift+Tab the same way
// back, which must meet the same stops.
QStringList walkRound(const std::function<void(QWidget*)>& also = {})
{
    QStringList reached;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 60; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (i > 0 && focused == start))
            break;
        reached << heardStop(focused);
        if (also)
            also(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QStringList back;
    for (qsizetype i = 0; i < reached.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back.prepend(heardStop(QApplication::focusWidget()));
    }
    if (back != reached)
        return QStringList { u"back differs:"_s } + back;
    return reached;
}

// The focus as a window shows it, stop after stop: each stop as drawn
// focused, with a little of what lies round it, for the review sheet;
// and the stops whose place looked the same as while the stop before had
// the focus, which show no focus.
struct FocusPictures {
    QWidget* window;
    QImage before;
    QList<QImage> crops {};
    QStringList unchanged {};

    void note(QWidget* focused, const QString& stop)
    {
        const QImage now = window->grab().toImage();
        const qreal ratio = now.devicePixelRatio();
        const QRect place(focused->mapTo(window, QPoint(0, 0)), focused->size());
        const QRect pixels(QRectF(QRectF(place).topLeft() * ratio, QRectF(place).size() * ratio).toRect());
        if (now.copy(pixels) == before.copy(pixels))
            unchanged << stop;
        const int margin = qRound(16 * ratio);
        crops << now.copy(pixels.adjusted(-margin, -margin, margin, margin) & now.rect());
        before = now;
    }
};

// A script of two chapters and three lines, each with its start.
ProductionDetail scripted(const Production& listed)
{
    ProductionDetail made = detailOf(listed);
    made.voices = { ProductionVoice { .role = u"host"_s, .name = u"Ana"_s } };
    const auto line = [](const QString& text, double start) {
        return ProductionTurn { .voice = u"host"_s, .kind = u"fala"_s, .text = text, .start = start, .end = start + 3 };
    };
    made.chapters = {
        ProductionChapter { .unitId = u"u1"_s,
            .title = u"Abertura"_s,
            .start = 0,
            .end = 6,
            .turns = { line(u"Bom dia."_s, 0), line(u"O rio subiu."_s, 3) } },
        ProductionChapter {
            .unitId = u"u2"_s, .title = u"Fecho"_s, .start = 6, .end = 12, .turns = { line(u"Até logo."_s, 6) } },
    };
    return made;
}

// The fixture's notebook open on a service that holds an ElevenLabs key the
// application set: the settings offer its removal.
void openWithAppKey(Window& w)
{
    w.open();
    w.service.route("GET", "/v1/settings/providers",
        answer(QList { ProviderStatus { .provider = u"elevenlabs"_s, .configured = true, .source = u"app"_s } }));
    runTask(w.model->refresh());
    settle();
}

// The settings window over the fixture's model, shown and active.
struct Settings {
    AppUpdater updater { u"zozodadi"_s, Zozodadi::makerHost() };
    std::unique_ptr<SettingsView> view;

    explicit Settings(Window& w)
        : view(std::make_unique<SettingsView>(w.environment(), *w.tokens, w.telemetry, updater))
    {
        view->show();
        view->activateWindow();
        [&] { QVERIFY(holdsTheKeyboard(view.get())); }();
    }
};

} // namespace

// The main window with the keyboard alone and through what a screen reader
// reads: where Tab goes on each page and how each stop shows its focus, what
// the deck, the page keys and the picker tell a screen reader as the audio
// plays, seeks and the page changes, and Space and Return on what has the
// focus. On the fake service, the real models and the session's audio
// output.
class KeyboardAccessTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QByteArray m_audio;

    // A notebook with a source, a conversation and a production with a
    // script and audio, the window shown on `tab` and active.
    void open(Window& w, ReporterTab tab)
    {
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.conversations = { conversation(u"c-1"_s) };
        const Production listed = titled(u"p-1"_s, u"O rio"_s);
        w.addProduction(listed, scripted(listed));
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, m_audio, "audio/mp4"));
        w.addEmptyNotebook(notebook(u"nb-2"_s, u"Rio\nabaixo"_s));
        w.open();
        RootView& root = w.show(reviewSize, tab);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        if (tab == ReporterTab::script)
            QTRY_VERIFY_WITH_TIMEOUT(w.model->player()->ready(), 10000);
        QTRY_VERIFY(QApplication::focusWidget() == root.picker());
    }

    static ProductionView* productionView(RootView& root) { return root.paper()->productionView(); }

    // A stop as the order is checked: the part of the face it belongs to and
    // what a screen reader calls it.
    static QString stopOf(RootView& root, QWidget* widget)
    {
        const struct {
            QWidget* part;
            QString name;
        } parts[] = { { root.picker(), u"picker"_s }, { root.pageKeys()[0], u"key"_s },
            { root.pageKeys()[1], u"key"_s }, { root.pageKeys()[2], u"key"_s }, { root.tools(), u"tools"_s },
            { root.paper(), u"paper"_s }, { root.status(), u"status"_s }, { root.transport(), u"deck"_s },
            { root.playerBar(), u"bar"_s }, { root.gear(), u"gear"_s } };
        for (const auto& each : parts) {
            if (each.part == widget || each.part->isAncestorOf(widget))
                return each.name + u": "_s + spoken(widget);
        }
        return u"elsewhere: "_s + spoken(widget);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(setUpWindowTests(m_media, m_audio), "the ffmpeg program could not make the test audio");
    }

    // Tab from the picker round the whole face and back to it, the way the
    // face reads; each stop draws its focus where it stands, and Shift+Tab
    // goes the same way back. Controls that cannot act (the deck before a
    // production is loaded) are passed over. The stops within the lists are
    // the lists' own: on their pages only the page itself, the first stop of
    // the paper, is named here.
    void tabGoesRoundTheFace_data()
    {
        QTest::addColumn<ReporterTab>("tab");
        QTest::addColumn<QStringList>("stops");
        const auto head = [](ReporterTab shown) {
            QStringList names { u"picker: Caderno · Caderno de campo"_s };
            for (ReporterTab tab : ReporterTabs::all)
                names << u"key: "_s + ReporterTabs::rawValue(tab) + (tab == shown ? u" [selected]"_s : QString());
            return names + QStringList { u"tools: Nova produção"_s, u"tools: Exportar"_s };
        };
        const QStringList tail { u"bar: Volume = 80 por cento"_s, u"gear: Ajustes"_s };
        QTest::newRow("FONTES") << ReporterTab::sources
                                << head(ReporterTab::sources) + QStringList { u"paper: FONTES"_s } + tail;
        QTest::newRow("ROTEIRO") << ReporterTab::script
                                 << head(ReporterTab::script)
                + QStringList { u"paper: ROTEIRO"_s, u"paper: Ações da produção"_s, u"paper: ANA: Bom dia."_s,
                      u"deck: Voltar ao início"_s, u"deck: Voltar 15 segundos"_s, u"deck: Parar"_s,
                      u"deck: Reproduzir"_s, u"deck: Avançar 15 segundos"_s, u"deck: Voltar 15 segundos"_s,
                      u"deck: Reproduzir"_s, u"deck: Parar"_s, u"bar: Posição da reprodução = 0 por cento"_s }
                + tail;
        QTest::newRow("PRODUÇÕES") << ReporterTab::productions
                                   << head(ReporterTab::productions) + QStringList { u"paper: PRODUÇÕES"_s } + tail;
    }

    // Each stop as it shows its focus, with a little of what lies round it,
    // in the order Tab reached them, on one sheet for review.
    static void writeSheet(const QList<QImage>& crops, const QString& name)
    {
        // Packed in rows, left to right, up to a width.
        const int gap = 8;
        int width = 0;
        for (const QImage& crop : crops)
            width = std::max(width, crop.width());
        width = std::max(width, qRound(1400 * ReviewGrab::screenRatio()));
        QList<QPoint> places;
        QPoint at(0, 0);
        int rowHeight = 0;
        for (const QImage& crop : crops) {
            if (at.x() > 0 && at.x() + crop.width() > width) {
                at = QPoint(0, at.y() + rowHeight + gap);
                rowHeight = 0;
            }
            places << at;
            at.rx() += crop.width() + gap;
            rowHeight = std::max(rowHeight, crop.height());
        }
        QImage sheet(width, at.y() + rowHeight, QImage::Format_RGB32);
        sheet.fill(QColor(0x50, 0x50, 0x50));
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < crops.size(); ++i) {
            QImage crop = crops[i];
            crop.setDevicePixelRatio(1);
            painter.drawImage(places[i], crop);
        }
        painter.end();
        sheet.save(ReviewGrab::folder() + u"/"_s + ReviewGrab::atScreenRatio(name) + u".png"_s);
    }

    // Tab round `window` from the stop that holds its focus until the focus
    // comes back to it: the name a screen reader gives each stop, that one
    // first. Each stop must show its focus where it stands (drawn otherwise
    // than while the stop before it had the focus); the stops as drawn go on
    // one sheet for review.
    static QStringList walk(QWidget* window, const QString& sheet)
    {
        QWidget* start = QApplication::focusWidget();
        if (!start || start->window() != window)
            return { u"(no focus in the window)"_s };
        QStringList reached;
        QStringList unchanged;
        QList<QImage> crops;
        QImage before = window->grab().toImage();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (!focused || focused->window() != window) {
                reached << u"(left the window)"_s;
                break;
            }
            reached << accessibleOf(focused)->text(QAccessible::Name);
            const QImage now = window->grab().toImage();
            const qreal ratio = now.devicePixelRatio();
            const QRectF place(QPointF(focused->mapTo(window, QPoint(0, 0))), QSizeF(focused->size()));
            const QRect pixels = QRectF(place.topLeft() * ratio, place.size() * ratio).toRect();
            if (now.copy(pixels) == before.copy(pixels))
                unchanged << reached.last();
            const int margin = qRound(12 * ratio);
            crops << now.copy(pixels.adjusted(-margin, -margin, margin, margin) & now.rect());
            before = now;
            if (focused == start)
                break;
        }
        writeSheet(crops, sheet);
        [&] { QVERIFY2(unchanged.isEmpty(), qPrintable(u"no focus shown on: "_s + unchanged.join(u", "_s))); }();
        // The start first.
        if (!reached.isEmpty())
            reached.prepend(reached.takeLast());
        return reached;
    }

    // The stops reached, without those of the lists: in the paper of a
    // page of lists, only its first stop (the page itself) is kept.
    static QStringList withoutLists(const QStringList& reached, ReporterTab tab)
    {
        if (tab == ReporterTab::script)
            return reached;
        QStringList result;
        for (const QString& stop : reached) {
            if (stop.startsWith(u"paper: "_s) && !result.isEmpty() && result.last().startsWith(u"paper: "_s))
                continue;
            result << stop;
        }
        return result;
    }

    void tabGoesRoundTheFace()
    {
        QFETCH(ReporterTab, tab);
        QFETCH(QStringList, stops);
        Window w;
        open(w, tab);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;

        // The focus starts on the picker but shows only once the keyboard
        // moves it: the window as it opened draws the picker as it is drawn
        // without the focus.
        const QImage opened = root.grab().toImage();
        // Shift+Tab from the picker goes to the last stop; Tab comes back.
        QTest::keyClick(root.picker(), Qt::Key_Backtab);
        QCOMPARE(stopOf(root, QApplication::focusWidget()), stops.last());
        QImage before = root.grab().toImage();
        const qreal openedRatio = opened.devicePixelRatio();
        const QRectF pickerPlace(root.picker()->mapTo(&root, QPoint(0, 0)), QSizeF(root.picker()->size()));
        const QRect picker = QRectF(pickerPlace.topLeft() * openedRatio, pickerPlace.size() * openedRatio).toRect();
        QVERIFY(opened.copy(picker) == before.copy(picker));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), root.picker());

        QStringList reached;
        FocusPictures pictures { &root, before };
        for (int i = 0; i < 100; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (i > 0 && focused == root.picker())
                break;
            reached << stopOf(root, focused);
            pictures.note(focused, reached.last());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        writeSheet(pictures.crops, u"focus-stops-"_s + QString::number(int(tab)));
        QCOMPARE(withoutLists(reached, tab), stops);
        QVERIFY2(pictures.unchanged.isEmpty(), qPrintable(u"no focus shown on: "_s + pictures.unchanged.join(u", "_s)));
        QCOMPARE(root.tabStops().size(), reached.size());

        // Back the other way.
        QStringList back;
        for (qsizetype i = 0; i < reached.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.prepend(stopOf(root, QApplication::focusWidget()));
        }
        QCOMPARE(back, reached);
    }

    // The focus as it looks on the face, on a page key, a deck key and a
    // line of the script, written for review.
    void focusForReview()
    {
        Window w;
        open(w, ReporterTab::script);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        // The focus shows once the keyboard has moved it.
        QTest::keyClick(root.picker(), Qt::Key_Tab);
        root.pageKeys()[int(ReporterTab::productions)]->setFocus(Qt::TabFocusReason);
        ReviewGrab::grabOnScreen(&root, u"focus-page-key"_s);
        root.transport()->findChildren<QPushButton*>()[1]->setFocus(Qt::TabFocusReason);
        ReviewGrab::grabOnScreen(&root, u"focus-play-key"_s);
        TurnRow* line = productionView(root)->row(1);
        productionView(root)->row(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), line);
        ReviewGrab::grabOnScreen(&root, u"focus-script-line"_s);
        root.playerBar()->knob()->setFocus(Qt::TabFocusReason);
        ReviewGrab::grabOnScreen(&root, u"focus-volume"_s);
    }

    // The deck's elements, the page keys and the picker as a screen reader
    // reads them, before and after playing, a seek and a page switch.
    void spokenAsTheDeckMoves()
    {
        Window w;
        open(w, ReporterTab::script);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        AudioPlayer& player = *w.model->player();
        ReporterTransport* deck = root.transport();
        auto* counter = deck->findChild<ReporterCounter*>();
        auto* needle = deck->findChild<ReporterNeedle*>();
        QWidget* playKey = deck->findChildren<QPushButton*>()[1];
        ReporterSlider* slider = root.playerBar()->slider();
        ReporterVolumeKnob* knob = root.playerBar()->knob();
        const auto names = [&](QWidget* parent) {
            QStringList texts;
            QAccessibleInterface* node = accessibleOf(parent);
            for (int i = 0; i < node->childCount(); ++i) {
                if (qobject_cast<PrintedText*>(node->child(i)->object()))
                    texts << node->child(i)->text(QAccessible::Name);
            }
            return texts;
        };

        // Roles first: they do not change.
        const struct {
            QObject* element;
            QAccessible::Role role;
        } roles[] = { { counter, QAccessible::StaticText }, { needle, QAccessible::ProgressBar },
            { playKey, QAccessible::Button }, { slider, QAccessible::Slider }, { knob, QAccessible::Dial },
            { root.picker(), QAccessible::Button }, { root.pageKeys()[0], QAccessible::PageTab } };
        for (const auto& each : roles)
            QCOMPARE(accessibleOf(each.element)->role(), each.role);
        // The counter and the needle are read, never set: no value for the
        // desktop's bridge to offer raising and lowering (it offers both
        // for every element with one), and no action of their own.
        for (QObject* reading : std::initializer_list<QObject*> { counter, needle }) {
            QAccessibleInterface* element = accessibleOf(reading);
            QVERIFY2(!element->valueInterface(), qPrintable(element->text(QAccessible::Name)));
            const QStringList actions
                = element->actionInterface() ? element->actionInterface()->actionNames() : QStringList();
            QVERIFY2(!actions.contains(QAccessibleActionInterface::increaseAction())
                    && !actions.contains(QAccessibleActionInterface::decreaseAction()),
                qPrintable(element->text(QAccessible::Name) + u": "_s + actions.join(u", "_s)));
        }
        // No key can be marked by a toggle of its own: its one action is the
        // click.
        QVERIFY(!accessibleOf(root.pageKeys()[0])
                     ->actionInterface()
                     ->actionNames()
                     .contains(QAccessibleActionInterface::toggleAction()));

        // Ready, at the start.
        QCOMPARE(spoken(counter), u"Contador = 0:00"_s);
        // Read by desktop screen readers that take no value text.
        QCOMPARE(accessibleOf(counter)->text(QAccessible::Description), u"0:00"_s);
        QCOMPARE(spoken(needle), u"Nível do áudio = Silêncio"_s);
        QCOMPARE(spoken(playKey), u"Reproduzir"_s);
        QCOMPARE(spoken(slider), u"Posição da reprodução = 0 por cento"_s);
        QCOMPARE(accessibleOf(slider)->valueInterface()->currentValue().toInt(), 0);
        QCOMPARE(accessibleOf(slider)->valueInterface()->maximumValue().toInt(), 100);
        QCOMPARE(spoken(knob), u"Volume = 80 por cento"_s);
        QCOMPARE(accessibleOf(knob)->text(QAccessible::Description), u"80 por cento"_s);
        QCOMPARE(accessibleOf(knob)->valueInterface()->currentValue().toInt(), 80);
        QCOMPARE(names(deck), QStringList({ u"MIN   SEG"_s, u"ESTÚDIO PORTÁTIL"_s }));
        QCOMPARE(names(root.playerBar()), QStringList({ u"0:00 / 0:12"_s }));
        QCOMPARE(spoken(root.picker()), u"Caderno · Caderno de campo"_s);

        // Playing: the key, the plate, the counter and the needle follow,
        // and the counter's change reaches a screen reader.
        QSignalSpy never(&player, &AudioPlayer::errorChanged);
        player.toggle();
        QTRY_VERIFY(player.isPlaying());
        // Sound plays in real time; a loaded machine may start it late.
        QTRY_VERIFY_WITH_TIMEOUT(player.time() >= 1.2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(spoken(needle) != u"Nível do áudio = Silêncio"_s, 5000);
        QVERIFY2(spoken(needle).endsWith(u" decibéis"_s), qPrintable(spoken(needle)));
        QCOMPARE(spoken(playKey), u"Pausar"_s);
        QCOMPARE(names(deck), QStringList({ u"MIN   SEG"_s, u"REPRODUZINDO"_s }));
        player.toggle();
        QTRY_VERIFY(!player.isPlaying());
        QCOMPARE(spoken(counter), u"Contador = "_s + Clock::format(player.time()));
        QCOMPARE(names(deck), QStringList({ u"MIN   SEG"_s, u"ESTÚDIO PORTÁTIL"_s }));

        // A seek by the slider's own accessible value.
        accessibleOf(slider)->valueInterface()->setCurrentValue(75);
        QCOMPARE(player.time(), 9.0);
        QCOMPARE(spoken(counter), u"Contador = 0:09"_s);
        QCOMPARE(accessibleOf(counter)->text(QAccessible::Description), u"0:09"_s);
        QCOMPARE(spoken(slider), u"Posição da reprodução = 75 por cento"_s);
        QCOMPARE(names(root.playerBar()), QStringList({ u"0:09 / 0:12"_s }));

        // A page switch by a screen reader's press of a key.
        QCOMPARE(spoken(root.pageKeys()[int(ReporterTab::script)]), u"ROTEIRO [selected]"_s);
        accessibleOf(root.pageKeys()[int(ReporterTab::productions)])
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(root.tab(), ReporterTab::productions);
        QStringList keys;
        for (PageKey* key : root.pageKeys())
            keys << spoken(key);
        QCOMPARE(keys, QStringList({ u"FONTES"_s, u"ROTEIRO"_s, u"PRODUÇÕES [selected]"_s }));
        QCOMPARE(accessibleOf(root.paper()->shownView())->text(QAccessible::Name), u"PRODUÇÕES"_s);

        // Another notebook: the picker says its title, on one line.
        w.model->setSelectedNotebookID(u"nb-2"_s);
        QCOMPARE(spoken(root.picker()), u"Caderno · Rio abaixo"_s);
        QCOMPARE(never.count(), 0);
    }

    // The deck's readings and controls tell assistive tools what a reader
    // needs: the slider, as it follows and seeks, and the knob, as the keys
    // turn it, by their values, each from an element with a value, the only
    // kind whose value change the desktop's bridge passes on. The counter
    // and the needle, which are read and never set, are read when asked: as
    // the sound plays they say nothing (told a dozen times a second, the
    // level would drown everything else), and the counter tells a jump.
    void valueChangesReachAssistiveTools()
    {
        Window w;
        open(w, ReporterTab::script);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        AudioPlayer& player = *w.model->player();
        auto* counter = root.transport()->findChild<ReporterCounter*>();
        auto* needle = root.transport()->findChild<ReporterNeedle*>();
        ReporterSlider* slider = root.playerBar()->slider();
        ReporterVolumeKnob* knob = root.playerBar()->knob();
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        // The values told of `element`, each checked to come with a value
        // interface whose current value it is at the end.
        const auto told = [&](QObject* element) {
            QList<int> values;
            for (const AccessibilityEvents::Event& event : heard.of(QAccessible::ValueChanged, element)) {
                [&] { QVERIFY2(event.hasValue, qPrintable(event.name)); }();
                values << event.value.toInt();
            }
            return values;
        };
        // The descriptions told of `element`, in order.
        const auto described = [&](QObject* element) {
            QStringList descriptions;
            for (const AccessibilityEvents::Event& event : heard.of(QAccessible::DescriptionChanged, element))
                descriptions << event.description;
            return descriptions;
        };
        const auto current
            = [](QObject* element) { return accessibleOf(element)->valueInterface()->currentValue().toInt(); };

        player.toggle();
        // Real time on the null sink: a loaded machine may start the sound late.
        QTRY_VERIFY_WITH_TIMEOUT(player.time() >= 2.2, 30000);
        player.toggle();
        QTRY_VERIFY(!player.isPlaying());
        const int seconds = int(counter->time());
        QVERIFY(seconds >= 2);
        // Nothing told of either while the sound played; what they say is
        // there when asked.
        QCOMPARE(described(counter), QStringList());
        QCOMPARE(accessibleOf(counter)->text(QAccessible::Description), Clock::format(counter->time()));
        QCOMPARE(described(needle), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(spoken(needle), u"Nível do áudio = Silêncio"_s, 5000);
        // The slider followed the audio in whole per cent, only growing.
        const QList<int> followed = told(slider);
        QVERIFY(!followed.isEmpty());
        QVERIFY(std::is_sorted(followed.begin(), followed.end()));
        QCOMPARE(followed.last(), current(slider));

        // A seek by the slider's accessible value, and the knob's keys.
        heard.clear();
        accessibleOf(slider)->valueInterface()->setCurrentValue(75);
        QCOMPARE(told(slider), QList<int>({ 75 }));
        QCOMPARE(described(counter), QStringList({ u"0:09"_s }));
        knob->setFocus(Qt::TabFocusReason);
        QTest::keyClick(knob, Qt::Key_Down);
        QTest::keyClick(knob, Qt::Key_Down);
        QCOMPARE(told(knob), QList<int>({ 78, 76 }));
        QCOMPARE(spoken(knob), u"Volume = 76 por cento"_s);
    }

    // What happens away from the keyboard's focus is told as it happens,
    // once, by the window's notification, and the focus stays where the user
    // left it: a chat answer, a question that could not leave, each new step
    // of a mission and its end, a notebook file that could not be opened, a
    // notebook's action that failed.
    void changesAwayFromTheFocusAreHeard()
    {
        Window w;
        open(w, ReporterTab::sources);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        NotebookSession& session = w.session();
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        const auto said = [&] { return heard.shownNames(QAccessible::Notification); };

        // An answer, then a question the service refuses.
        w.service.route("POST", "/v1/notebooks/nb-1/conversations",
            answer(exchange(conversation(u"c-2"_s), u"q-1"_s, u"a-1"_s)));
        session.setFocus(NotebookFocus::newConversation());
        settle();
        // The new conversation's composer took the focus: the user goes on
        // elsewhere while the answer comes.
        root.picker()->setFocus(Qt::TabFocusReason);
        session.setDraft(u"Quando o rio enche?"_s);
        session.send();
        QTRY_COMPARE(said(), QStringList({ u"Texto de a-1"_s }));
        w.service.route("POST", "/v1/conversations/c-2/messages", refusal(500, "o modelo não respondeu"));
        session.setDraft(u"E depois?"_s);
        session.send();
        QTRY_COMPARE(said().size(), 2);
        QCOMPARE(said().last(), refusalText(500, u"o modelo não respondeu"_s));

        // A mission: its steps as they come, not an update in place, and
        // its end.
        heard.clear();
        const auto event = [](qint64 seq, JobEventType type, const QString& action, const QString& summary) {
            JobEvent made = jobEvent(seq, type, u"job-m"_s);
            made.action = action;
            made.summary = summary;
            return made;
        };
        w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
        w.service.route("GET", "/v1/jobs/job-m/events",
            feed({ event(1, JobEventType::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s),
                     event(2, JobEventType::actionCompleted, u"roteiro"_s, u"Roteiro escrito"_s),
                     event(3, JobEventType::actionStarted, u"vozes"_s, u"Gravando as vozes"_s),
                     event(4, JobEventType::completed, QString(), u"Produção pronta"_s) },
                100));
        session.startMission(MissionCreate {});
        QTRY_VERIFY_WITH_TIMEOUT(session.mission() && session.mission()->finished(), 5000);
        QCOMPARE(said(),
            QStringList({ u"Missão em andamento: Escrevendo o roteiro"_s, u"Missão em andamento: Gravando as vozes"_s,
                u"Última missão: Produção pronta"_s }));

        // A notebook file that could not be opened; a source the service
        // would not remove.
        heard.clear();
        runTask(w.model->open({ u"/nenhum/caderno.zozodadi"_s }));
        QCOMPARE(said().size(), 1);
        QVERIFY2(said()[0].startsWith(u"Não foi possível abrir caderno.zozodadi: "_s), qPrintable(said()[0]));
        w.service.route("DELETE", "/v1/sources/s-1", refusal(409, "a fonte está em uso"));
        runTask(session.remove(session.sources().first()));
        QCOMPARE(said().size(), 2);
        QCOMPARE(said().last(), refusalText(409, u"a fonte está em uso"_s));

        // Said by the window's own notification, never by moving the focus.
        QCOMPARE(QApplication::focusWidget(), root.picker());
        for (const AccessibilityEvents::Event& shown : heard.of(QAccessible::ObjectShow)) {
            if (shown.role == QAccessible::Notification)
                QCOMPARE(shown.object.data(), root.announcer());
        }
        QVERIFY(heard.of(QAccessible::Focus).isEmpty());
    }

    // The settings window from the keyboard: a window to a screen reader,
    // named by its title; Tab goes through every stop, each showing its
    // focus and named, and back to the first.
    void tabGoesRoundTheSettings()
    {
        Window w;
        openWithAppKey(w);
        Settings settings(w);
        if (QTest::currentTestFailed())
            return;
        SettingsView& view = *settings.view;
        QAccessibleInterface* window = accessibleOf(&view);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), u"Ajustes"_s);
        QCOMPARE(QApplication::focusWidget(), view.addressField());
        const QStringList stops = walk(&view, u"focus-stops-settings"_s);
        QCOMPARE(stops,
            QStringList({ u"Endereço do serviço"_s, u"Código de acesso"_s, u"Salvar e conectar"_s,
                u"Compartilhar métricas de uso"_s, u"Compartilhar relatórios de falhas"_s,
                u"Enviar feedback do beta…"_s, u"Chave da ElevenLabs"_s,
                u"Remover chave do serviço"_s }));
    }

    // Return acts on the button that has the focus, not on the window's
    // default: the feedback opens its window, the key is removed, and
    // neither reconnects. In a field, Return is the window's default and
    // connects. Escape and Ctrl+W close the window.
    void returnInTheSettings()
    {
        Window w;
        openWithAppKey(w);
        w.service.route("DELETE", "/v1/settings/providers/elevenlabs",
            answer(ProviderStatus { .provider = u"elevenlabs"_s, .configured = false }));
        Settings settings(w);
        if (QTest::currentTestFailed())
            return;
        SettingsView& view = *settings.view;
        w.service.clearRequests();
        const auto checks = [&] { return w.count(u"GET /v1/access"_s); };

        auto* feedback = view.findChild<QPushButton*>(u"feedbackButton"_s);
        QVERIFY(feedback);
        feedback->setFocus(Qt::TabFocusReason);
        QTest::keyClick(feedback, Qt::Key_Return);
        QDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = view.findChild<QDialog*>()) && sheet->isVisible());
        QCOMPARE(sheet->windowTitle(), u"Feedback do beta"_s);
        sheet->close();
        view.activateWindow();
        QVERIFY(holdsTheKeyboard(&view));

        PressButton* remove = view.keySection()->removeButton();
        QVERIFY(remove->isVisible());
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        QTRY_COMPARE(w.count(u"DELETE /v1/settings/providers/elevenlabs"_s), 1);
        QTRY_VERIFY(!remove->isVisible());
        // The key gone with its button, the field takes a new one.
        QCOMPARE(QApplication::focusWidget(), view.keySection()->keyField());
        QCOMPARE(checks(), 0);

        // Return in a field: the window's default.
        view.addressField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.addressField(), Qt::Key_Return);
        QTRY_COMPARE(checks(), 1);
        QTRY_VERIFY(!view.isSaving());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view.isVisible());
        view.show();
        view.activateWindow();
        QVERIFY(holdsTheKeyboard(&view));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!view.isVisible());
    }

    // "Salvar e conectar" pressed from the keyboard keeps the focus: it
    // waits on the window while the button is off, then comes back to it,
    // never passing to the stops after it.
    void focusStaysOnConnect()
    {
        Window w;
        w.open();
        Settings settings(w);
        if (QTest::currentTestFailed())
            return;
        SettingsView& view = *settings.view;
        QList<QPointer<QWidget>> focused;
        const QMetaObject::Connection following = QObject::connect(
            qApp, &QApplication::focusChanged, &view, [&](QWidget*, QWidget* now) { focused << now; });
        const auto stopFollowing = qScopeGuard([&] { QObject::disconnect(following); });
        QPushButton* connectButton = view.connectButton();
        connectButton->setFocus(Qt::TabFocusReason);
        focused.clear();
        w.service.clearRequests();
        // Return presses the button a moment later, and saving may end
        // before a later look: whether it started is read as it is pressed.
        bool saving = false;
        QObject::connect(connectButton, &QPushButton::clicked, &view, [&] { saving = view.isSaving(); });
        QTest::keyClick(connectButton, Qt::Key_Return);
        QTRY_VERIFY(saving);
        QTRY_VERIFY(!view.isSaving());
        QTRY_COMPARE(QApplication::focusWidget(), connectButton);
        QCOMPARE(w.count(u"GET /v1/access"_s), 1);
        for (const QPointer<QWidget>& each : focused)
            QVERIFY2(each == &view || each == connectButton, qPrintable(each ? spoken(each) : u"(none)"_s));
    }

    // The mission window from the keyboard: a window named "Missão" whose
    // one stop, the log, is named and shows its focus; Escape and Ctrl+W
    // close it.
    void theMissionWindow()
    {
        Window w;
        w.open();
        JobEvent writing = jobEvent(1, JobEventType::actionStarted, u"job-m"_s);
        writing.action = u"roteiro"_s;
        writing.summary = u"Escrevendo o roteiro"_s;
        w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
        w.service.route("GET", "/v1/jobs/job-m/events", feed({ writing }));
        w.session().startMission(MissionCreate {});
        QTRY_VERIFY(w.session().mission() && !w.session().missionSummary().steps().isEmpty());
        MissionLogWindow::declare(w.environment());
        auto* window = qobject_cast<MissionLogWindow*>(w.windows.open(MissionLogWindow::windowID));
        QVERIFY(window);
        QVERIFY(holdsTheKeyboard(window));
        QAccessibleInterface* spokenWindow = accessibleOf(window);
        QCOMPARE(spokenWindow->role(), QAccessible::Window);
        QCOMPARE(spokenWindow->text(QAccessible::Name), u"Missão"_s);
        QCOMPARE(QApplication::focusWidget(), window->log());
        QCOMPARE(walk(window, u"focus-stops-mission"_s), QStringList({ u"Log da missão"_s }));

        QTest::keyClick(window->log(), Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(w.windows.open(MissionLogWindow::windowID), window);
        QVERIFY(holdsTheKeyboard(window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window->isVisible());
    }

    // Where the focus goes when the page changes under it, as a keyboard
    // user opens, reads and leaves items. Never on "Remover fonte", never
    // nowhere, never on a stop of another part of the face.
    void focusLandsOnThePage()
    {
        Window w;
        Source failed = source(u"s-2"_s, SourceStatus::failed);
        failed.error = u"O arquivo está vazio."_s;
        w.sources = { source(u"s-1"_s, SourceStatus::ready), failed };
        w.conversations = { conversation(u"c-1"_s) };
        w.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"t-1"_s, u"s-1"_s) }));
        w.service.route("GET", "/v1/conversations/c-1/messages", answer(QList<Message>()));
        w.addProduction(titled(u"p-1"_s, u"O rio"_s));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        // The user is on the keys.
        QTest::keyClick(root.picker(), Qt::Key_Tab);
        SourcesSection* sources = root.paper()->sourcesSection();
        const auto focusedNow = [&] {
            QWidget* focused = QApplication::focusWidget();
            return focused ? stopOf(root, focused) : u"(nothing)"_s;
        };
        const auto key = [&](Qt::Key pressed) {
            QTest::keyClick(QApplication::focusWidget(), pressed);
            settle();
        };

        // The ready source: its heading, read by its title and description.
        sources->list()->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::notebook);
        auto* detail = qobject_cast<SourceDetailView*>(root.paper()->notebookView()->pageView());
        QVERIFY(detail);
        QTRY_COMPARE(QApplication::focusWidget(), detail->heading());
        QCOMPARE(focusedNow(), u"paper: Fonte s-1"_s);
        QCOMPARE(accessibleOf(detail->heading())->role(), QAccessible::Heading);
        QCOMPARE(accessibleOf(detail->heading())->text(QAccessible::Description), u"PDF · 0 trechos · s-1.pdf"_s);
        ReviewGrab::grabOnScreen(root.paper(), u"focus-source-heading"_s);
        // A second Return removes nothing.
        key(Qt::Key_Return);
        QCOMPARE(w.count(u"DELETE /v1/sources/s-1"_s), 0);

        // Back to the lists: the list, at the source that was open.
        root.tools()->backButton()->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::lists);
        QTRY_COMPARE(QApplication::focusWidget(), sources->list());
        QCOMPARE(sources->list()->current(), 0);
        QVERIFY(sources->list()->row(0)->isFocusShown());

        // The failed source: its heading too, and Tab goes on in its page.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY((detail = qobject_cast<SourceDetailView*>(root.paper()->notebookView()->pageView()))
            && detail->state() == SourceDetailView::State::failed);
        QTRY_COMPARE(QApplication::focusWidget(), detail->heading());
        QCOMPARE(focusedNow(), u"paper: Fonte s-2"_s);
        ReviewGrab::grabOnScreen(root.paper(), u"focus-failed-source-heading"_s);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), detail->removeButton());

        // Removed from under the focus: the new conversation that follows,
        // its composer ready.
        w.service.route("DELETE", "/v1/sources/s-2", FakeResponse::empty(204));
        w.service.route("GET", "/v1/notebooks/nb-1/sources", answer(QList { w.sources[0] }));
        key(Qt::Key_Return);
        QTRY_COMPARE(w.session().focus(), NotebookFocus::newConversation());
        QTRY_COMPARE(focusedNow(), u"paper: Pergunte sobre as fontes"_s);
        // Back to lists where no row stands for the focus: the page.
        root.tools()->backButton()->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::lists);
        QTRY_COMPARE(focusedNow(), u"paper: FONTES"_s);

        // A production opened from its list: the page of its script.
        root.pageKeys()[int(ReporterTab::productions)]->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        root.paper()->productionsSection()->list()->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::production);
        QTRY_COMPARE(focusedNow(), u"paper: ROTEIRO"_s);
    }

    // The stops that hold a page's region, which the focus lands on, are
    // panes (or, where the arrows walk what they hold, lists) to a screen
    // reader, each named by what it holds: a filler would be passed over as
    // a piece of layout, and the chat's messages and a source's passages are
    // not the FONTES page they stand on.
    void pagePanesAreNamedRegions()
    {
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.conversations = { conversation(u"c-1"_s) };
        w.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"t-1"_s, u"s-1"_s) }));
        w.service.route("GET", "/v1/conversations/c-1/messages", answer(QList<Message>()));
        w.addProduction(titled(u"p-1"_s, u"O rio"_s));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        const auto told = [](QWidget* pane) {
            QAccessibleInterface* element = accessibleOf(pane);
            return std::pair(element->role(), element->text(QAccessible::Name));
        };
        const auto page = [&] { return root.paper()->notebookView()->pageView(); };

        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::lists);
        QCOMPARE(told(root.paper()->shownView()), std::pair(QAccessible::Pane, u"FONTES"_s));

        // A conversation focused: the chat on the FONTES page.
        w.session().setFocus(NotebookFocus::newConversation());
        w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::notebook);
        ConversationView* chat = nullptr;
        QTRY_VERIFY((chat = qobject_cast<ConversationView*>(page())));
        // The messages and the passages are lists, whose items the arrows
        // walk and a screen reader counts.
        QCOMPARE(told(chat->scrollArea()), std::pair(QAccessible::List, u"Mensagens"_s));

        w.session().setFocus(NotebookFocus::source(u"s-1"_s));
        SourceDetailView* detail = nullptr;
        QTRY_VERIFY(
            (detail = qobject_cast<SourceDetailView*>(page())) && detail->state() == SourceDetailView::State::ready);
        QCOMPARE(told(detail->content()), std::pair(QAccessible::List, u"Trechos"_s));

        w.click(root.pageKeys()[int(ReporterTab::productions)]);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::productions);
        QCOMPARE(told(root.paper()->shownView()), std::pair(QAccessible::Pane, u"PRODUÇÕES"_s));
    }

    // "Permitir" pressed from the keys: once the permission is in, the key
    // goes and the focus goes on to the question's field, showing there,
    // not back to the page's messages.
    void permissionGivenGoesOnToTheQuestion()
    {
        Window w;
        w.book.externalProcessing = false;
        w.conversations = { conversation(u"c-1"_s) };
        w.service.route("GET", "/v1/conversations/c-1/messages", answer(QList<Message>()));
        Notebook permitted = w.book;
        permitted.externalProcessing = true;
        w.service.route("PATCH", "/v1/notebooks/nb-1", answer(permitted));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        // The conversation brought forward, whichever focus the notebook
        // opened on.
        w.session().setFocus(NotebookFocus::newConversation());
        w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::notebook);
        ConversationView* chat = nullptr;
        QTRY_VERIFY((chat = qobject_cast<ConversationView*>(root.paper()->notebookView()->pageView())));
        QPushButton* allow = nullptr;
        for (QPushButton* button : chat->composer()->banner()->findChildren<QPushButton*>())
            if (button->text() == u"Permitir"_s)
                allow = button;
        QVERIFY(allow);
        QTRY_VERIFY(allow->isVisible());
        allow->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(allow->hasFocus());
        QTest::keyClick(allow, Qt::Key_Return);
        QTRY_VERIFY(!allow->isVisible());
        settle();
        QCOMPARE(QApplication::focusWidget(), chat->composer()->field());
        QVERIFY(FocusEdge::shows(chat->composer()->field()));
    }

    // A link added through its sheet: the sheet closes over a page that
    // changed meanwhile, and the window, active again, lands the focus on the
    // new source's heading, telling a screen reader so.
    void focusAfterAddingALink()
    {
        Window w;
        Source link = source(u"s-9"_s, SourceStatus::ready);
        link.kind = SourceKind::web;
        link.title = u"Cheias do rio"_s;
        link.origin = u"https://exemplo.org/cheias"_s;
        w.service.route("POST", "/v1/notebooks/nb-1/sources/url", answer(link));
        w.service.route("GET", "/v1/sources/s-9/passages", answer(QList<Passage>()));
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        SourcesSection* sources = root.paper()->sourcesSection();
        sources->addButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sources->addButton(), Qt::Key_Return);
        QVERIFY(choose(openMenu(), SourcesSection::linkItem));
        QTRY_VERIFY(madeAndShown(sources->linkSheet()));
        AddLinkSheet* sheet = sources->linkSheet();
        QTRY_COMPARE(QApplication::focusWidget(), sheet->field());
        QTest::keyClicks(sheet->field(), link.origin);
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(!sources->linkSheet());
        QTRY_VERIFY(root.sourceDetail());
        // The desktop gives the window back its activation.
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        auto* detail = qobject_cast<SourceDetailView*>(root.paper()->notebookView()->pageView());
        QVERIFY(detail);
        QTRY_COMPARE(QApplication::focusWidget(), detail->heading());
        QVERIFY(!heard.of(QAccessible::Focus, detail->heading()).isEmpty());
        QCOMPARE(heard.of(QAccessible::Focus, detail->heading()).last().name, u"Cheias do rio"_s);
    }

    // The new-production sheet from the keyboard: Return on "Nova produção"
    // opens it; Tab goes through it as it is drawn (its close key, its page,
    // the formats and the podcast's variants as one radio stop each, the
    // voices, focus, audience, duration, "Produzir", then the notebook's
    // switch and the service test), the page only ever scrolling down, and
    // Shift+Tab the same way back; Escape closes it and the focus is back on
    // "Nova produção".
    void productionSheetWalk()
    {
        Window w;
        w.book.externalProcessing = true;
        w.voices = { voice(u"v-1"_s, u"Ana"_s), voice(u"v-2"_s, u"Bruno"_s) };
        open(w, ReporterTab::sources);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        QAbstractButton* start = root.tools()->newProductionButton();
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        QTRY_VERIFY(madeAndShown(root.newProductionSheet()));
        NewProductionSheet* sheet = root.newProductionSheet();
        QVERIFY(holdsTheKeyboard(sheet));
        InspectorView* inspector = sheet->inspector();
        QVERIFY(inspector->form());

        // The voices chosen by Space, each key then read with its place.
        const QList<QWidget*> stops = inspector->form()->tabStops();
        QWidget* ana = nullptr;
        for (QWidget* stop : stops)
            if (stop->accessibleName() == u"Ana"_s)
                ana = stop;
        QVERIFY(ana);
        ana->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ana, Qt::Key_Space);
        QTest::keyClick(ana, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(inspector->form()->draft().chosen(), QStringList({ u"v-1"_s, u"v-2"_s }));

        FocusPictures pictures { sheet, sheet->grab().toImage() };
        sheet->closeButton()->setFocus(Qt::TabFocusReason);
        QScrollBar* page = inspector->scrollArea()->verticalScrollBar();
        QList<int> scrolled;
        const QStringList reached = walkRound([&](QWidget* focused) {
            scrolled << page->value();
            pictures.note(focused, heardStop(focused));
        });
        writeSheet(pictures.crops, u"focus-stops-production"_s);
        QVERIFY2(pictures.unchanged.isEmpty(), qPrintable(u"no focus shown on: "_s + pictures.unchanged.join(u", "_s)));
        // As one text, so a failure shows both whole.
        QCOMPARE(reached.join(u" | "_s),
            QStringList(
                { u"Fechar"_s, u"Nova produção"_s, u"Podcast [checked]"_s, u"Conversa [checked]"_s, u"Gerenciar"_s,
                    u"1, Ana, anfitrião [checked]"_s, u"2, Bruno, coapresentador [checked]"_s,
                    u"Foco (opcional): o ângulo da produção"_s, u"Público (opcional)"_s, u"Duração = 12 minutos"_s,
                    u"Produzir podcast"_s, u"Processamento externo = Ligado [checked]"_s, u"Testar serviço"_s })
                .join(u" | "_s));
        // Down the page, never back up, until Tab comes round to the top.
        QVERIFY(page->maximum() > 0);
        QStringList offsets;
        for (int offset : std::as_const(scrolled))
            offsets << QString::number(offset);
        QVERIFY2(std::is_sorted(scrolled.cbegin(), scrolled.cend()), qPrintable(offsets.join(u" "_s)));
        QCOMPARE(accessibleOf(inspector->scrollArea())->text(QAccessible::Name), u"Nova produção"_s);

        // Another format picked by the arrows: its form goes on the same way.
        inspector->tiles().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(heardStop(QApplication::focusWidget()), inspector->tiles()[1]->accessibleName() + u" [checked]"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(heardStop(QApplication::focusWidget()), u"Gerenciar"_s);

        // Escape: the focus is back where the sheet was asked for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!root.newProductionSheet());
        // The window system gives the window back its activity; none does
        // here.
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        QTRY_COMPARE(QApplication::focusWidget(), start);
    }

    // The voice-persona sheet from the keyboard: Return on "Gerenciar"
    // opens it; the arrows in the list open a persona; Tab goes through it as
    // it is drawn (the list, "Nova voz", then the editor from the name down:
    // the descriptions, the search, the voice id, the account's voices and
    // the current one's preview, "Apagar voz", "Salvar", "Fechar") and
    // Shift+Tab the same way back; Escape closes it and the focus is back on
    // "Gerenciar".
    void voicesSheetWalk()
    {
        Window w;
        w.book.externalProcessing = true;
        w.voices = { voice(u"v-1"_s, u"Ana"_s), voice(u"v-2"_s, u"Bruno"_s) };
        const auto account = [](const QString& id, const QString& name) {
            return AccountVoice { .voiceId = id,
                .name = name,
                .labels = { { u"accent"_s, u"brazilian"_s } },
                .previewUrl = u"http://127.0.0.1:9/"_s + id + u".wav"_s };
        };
        w.service.route("GET", "/v1/elevenlabs/voices",
            answer(QList { account(u"el-rachel"_s, u"Rachel"_s), account(u"el-v-2"_s, u"Bruna"_s) }));
        open(w, ReporterTab::sources);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        root.tools()->newProductionButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(root.tools()->newProductionButton(), Qt::Key_Return);
        QTRY_VERIFY(madeAndShown(root.newProductionSheet()));
        NewProductionSheet* production = root.newProductionSheet();
        QVERIFY(holdsTheKeyboard(production));
        ProductionForm* form = production->inspector()->form();
        QWidget* manage = form->tabStops()[6];
        QCOMPARE(spoken(manage), u"Gerenciar"_s);
        manage->setFocus(Qt::TabFocusReason);
        QTest::keyClick(manage, Qt::Key_Return);
        QTRY_VERIFY(madeAndShown(form->voicesSheet()));
        VoicesSheet* sheet = form->voicesSheet();
        QVERIFY(holdsTheKeyboard(sheet));

        auto* list = sheet->findChild<QListWidget*>();
        list->setFocus(Qt::TabFocusReason);
        // The keys arrive on no row: the first arrow chooses the first.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sheet->selection(), std::optional(u"v-1"_s));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sheet->selection(), std::optional(u"v-2"_s));
        QVERIFY(sheet->picker());
        QTRY_COMPARE(sheet->picker()->voices().size(), 2);
        QCOMPARE(accessibleOf(list)->focusChild()->text(QAccessible::Name), u"Bruno"_s);

        // Every stop against the sheet as it was drawn while the stop before
        // it had the focus: the first, reached by Tab from the last, against
        // the sheet with the focus on the last.
        QPushButton* close = nullptr;
        for (QPushButton* key : sheet->findChildren<QPushButton*>())
            if (key->text() == u"Fechar"_s)
                close = key;
        close->setFocus(Qt::TabFocusReason);
        FocusPictures pictures { sheet, sheet->grab().toImage() };
        QTest::keyClick(close, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        const QStringList reached = walkRound([&](QWidget* focused) { pictures.note(focused, heardStop(focused)); });
        writeSheet(pictures.crops, u"focus-stops-voices"_s);
        QVERIFY2(pictures.unchanged.isEmpty(), qPrintable(u"no focus shown on: "_s + pictures.unchanged.join(u", "_s)));
        QCOMPARE(reached.join(u" | "_s),
            QStringList({ u"Vozes"_s, u"Nova voz"_s, u"Nome = Bruno"_s, u"Quem é (vai para o roteirista) = sobre"_s,
                            u"Como soa (vira audio tags e ritmo) = calma"_s, u"Buscar por nome, sotaque ou estilo"_s,
                            u"ID da voz na ElevenLabs = el-v-2"_s, u"Vozes da conta na ElevenLabs"_s,
                            u"Prévia de Bruna"_s, u"Apagar voz"_s, u"Salvar"_s, u"Fechar"_s })
                .join(u" | "_s));

        // The account's list from the keys: its current row is the chosen
        // voice's; the arrows move it, Return chooses.
        QScrollArea* voices = sheet->picker()->list();
        voices->setFocus(Qt::TabFocusReason);
        QCOMPARE(accessibleOf(voices)->focusChild()->text(QAccessible::Name), u"Bruna"_s);
        QTest::keyClick(voices, Qt::Key_Up);
        QTest::keyClick(voices, Qt::Key_Return);
        QCOMPARE(sheet->draft().voiceId, u"el-rachel"_s);

        QTest::keyClick(voices, Qt::Key_Escape);
        QTRY_VERIFY(!form->voicesSheet());
        production->activateWindow();
        QVERIFY(holdsTheKeyboard(production));
        QTRY_COMPARE(QApplication::focusWidget(), manage);
    }

    // What a screen reader calls the picker for a title: on one line, and cut
    // after a limit without splitting a character.
    void pickerNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        const QString limit(NotebookPicker::spokenTitleLimit, u'a');
        QTest::newRow("plain") << u"Caderno de campo"_s << u"Caderno · Caderno de campo"_s;
        QTest::newRow("breaks and tabs") << u"Rio\nabaixo\tjá"_s << u"Caderno · Rio abaixo já"_s;
        QTest::newRow("at the limit") << limit << u"Caderno · "_s + limit;
        QTest::newRow("past the limit") << limit + u"bcd"_s << u"Caderno · "_s + limit + u"…"_s;
        // An emoji is two UTF-16 units; the cut falls between them.
        const QString emoji = limit.left(limit.size() - 1) + u"😀"_s + u"fim"_s;
        QTest::newRow("emoji at the cut") << emoji << u"Caderno · "_s + limit.left(limit.size() - 1) + u"…"_s;
    }

    void pickerNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(NotebookPicker::spokenName(title), name);
    }

    // Space and Return act on what holds the focus as a click would: a key
    // of the deck, a page key, a line of the script.
    void spaceAndReturnPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void spaceAndReturnPress()
    {
        QFETCH(int, key);
        Window w;
        open(w, ReporterTab::script);
        if (QTest::currentTestFailed())
            return;
        RootView& root = *w.root;
        AudioPlayer& player = *w.model->player();
        const auto press = [&](QWidget* target) {
            target->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, Qt::Key(key));
            // A Return press is shown held for a moment before it clicks.
            QTest::qWait(200);
        };

        // The play key plays; a second press pauses.
        QWidget* playKey = root.transport()->findChildren<QPushButton*>()[1];
        press(playKey);
        QTRY_VERIFY(player.isPlaying());
        press(playKey);
        QTRY_VERIFY(!player.isPlaying());

        // The third line plays from its start.
        ProductionView* page = productionView(root);
        press(page->row(2));
        QTRY_VERIFY(player.isPlaying());
        QVERIFY2(player.time() >= 6 && player.time() < 8, qPrintable(QString::number(player.time())));
        player.toggle();
        QTRY_VERIFY(!player.isPlaying());

        // A page key shows its page.
        press(root.pageKeys()[int(ReporterTab::sources)]);
        QCOMPARE(root.tab(), ReporterTab::sources);
        QCOMPARE(root.paper()->shown(), PaperPages::Shown::lists);
    }

    // The arrows go from line to line of the script, building the lines on
    // the way and keeping the one Tab reaches.
    void arrowsWalkTheScript()
    {
        Window w;
        open(w, ReporterTab::script);
        if (QTest::currentTestFailed())
            return;
        ProductionView* page = productionView(*w.root);
        page->row(0)->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            qsizetype line;
        } steps[] = { { Qt::Key_Down, 1 }, { Qt::Key_Down, 2 }, { Qt::Key_Down, 2 }, { Qt::Key_Up, 1 },
            { Qt::Key_Up, 0 }, { Qt::Key_Up, 0 }, { Qt::Key_Down, 1 } };
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), page->row(step.line));
            QCOMPARE(page->keyLine(), step.line);
            for (qsizetype line = 0; line < 3; ++line)
                QCOMPARE(page->row(line)->focusPolicy(), line == step.line ? Qt::TabFocus : Qt::NoFocus);
        }
        QVERIFY(!w.model->player()->isPlaying());
    }
};

ZOZODADI_SOUND_TEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
