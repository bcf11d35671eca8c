/*
 * Exercises the update widgets (the check-for-updates command, the settings section and the update
 * dialogs) against an AppUpdater wired to an UpdateWorld. Each test builds its own world, bundle
 * folder and updater and starts the updater with a chosen Info.json. It then reads the widgets
 * back through look(), or by finding the visible QMessageBox among the top-level widgets. The
 * dialog tests act on the message box from a queued callback because confirmDownload only resolves
 * once a button is clicked. The last test follows the automatic-check setting across the section's
 * checkbox, the updater, its engine and the settings file.
 */
#include "DazizivUpdater/AppUpdater.h"
#include "DazizivUpdater/CheckForUpdatesButton.h"
#include "DazizivUpdater/UpdateDialogs.h"
#include "DazizivUpdater/UpdateKeys.h"
#include "DazizivUpdater/UpdateSettingsSection.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"
#include "UpdaterFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace DazizivUpdater;

using Zozodadi::Testing::FakeResponse;
using Zozodadi::Testing::runTask;

namespace {

// Matches the name safeInfo passes to feedURL, so feed URLs built in the data rows equal the ones
// safeInfo writes.
const QString app = QStringLiteral("zozodadi");

// What the section shows, read from its widgets.
struct SectionView {
    // First checkbox found anywhere below the section; null if there is none, which is why tests
    // QVERIFY it before use.
    QCheckBox* toggle;
    // Overwritten by each label in turn, so it ends as the bottom label, or stays null when the
    // layout holds no label.
    QLabel* explanation;
    QStringList labels;
};

// The section's rows, top to bottom.
SectionView look(UpdateSettingsSection& section)
{
    // Only the layout's direct items are scanned; spacers and nested layouts have no widget, so
    // the cast yields null and they are skipped.
    SectionView view { section.findChild<QCheckBox*>(), nullptr, {} };
    for (int i = 0; i < section.layout()->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(section.layout()->itemAt(i)->widget())) {
            view.labels.append(label->text());
            view.explanation = label;
        }
    }
    return view;
}

} // namespace

class UpdateWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from the safe info and changes one thing, so an unavailable updater can be
    // put down to that change alone.
    void everythingDisabledWithoutAnUpdater_data()
    {
        QTest::addColumn<bool>("inBundle");
        QTest::addColumn<QVariantMap>("info");
        const QVariantMap safe = safeInfo(KeyPair::generate());
        // The test executable itself runs outside an application folder.
        QTest::newRow("outside an application folder") << false << safe;
        // An empty map makes BundleFolders::make skip Info.json, leaving a bundle folder without
        // one.
        QTest::newRow("no Info.json") << true << QVariantMap {};
        QTest::newRow("automatic updates on") << true << with(safe, UpdateKeys::allowAutomaticUpdates, true);
        // Differs from the expected feed URL only by the appended slash.
        QTest::newRow("feed with trailing slash")
            << true << with(safe, UpdateKeys::feedURL, AppUpdater::feedURL(feedHost, app) + u'/');
    }

    void everythingDisabledWithoutAnUpdater()
    {
        QFETCH(bool, inBundle);
        QFETCH(QVariantMap, info);
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        if (inBundle)
            updater.start(folders.make(info));
        else
            updater.start();
        // The rest of the test checks the disabled state, which only means something if the
        // updater really did refuse to start.
        QVERIFY(!updater.isAvailable());
        CheckForUpdatesButton command(&updater);
        UpdateSettingsSection section(&updater);
        const SectionView view = look(section);

        // The command keeps its label even when disabled, and it carries no shortcut.
        QCOMPARE(command.text(), QStringLiteral("Buscar atualizações…"));
        QVERIFY(command.shortcut().isEmpty());
        QVERIFY(!command.isEnabled());
        QVERIFY(view.toggle);
        QCOMPARE(view.toggle->text(), QStringLiteral("Verificar atualizações automaticamente"));
        QVERIFY(!view.toggle->isEnabled());
        // Exactly two direct labels: the heading, then the unavailable explanation.
        QCOMPARE(view.labels,
            (QStringList { QStringLiteral("Atualizações"),
                QStringLiteral("Atualizações automáticas não estão disponíveis nesta versão.") }));
        QVERIFY(view.explanation->wordWrap());
    }

    // The explanation takes the width the window gives it: one line in a
    // wide window, wrapped whole in a narrow one.
    void explanationFollowsTheWindowWidth()
    {
        // The updater is never started; the test only needs the section's explanation label to
        // measure.
        AppUpdater updater(app, feedHost);
        QWidget window;
        // The layout reparents the section to the window, which then deletes it.
        auto* section = new UpdateSettingsSection(&updater);
        (new QVBoxLayout(&window))->addWidget(section);
        QLabel* explanation = look(*section).explanation;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // First a wide width, then the narrowest the layout allows, so the second pass forces the
        // text to wrap.
        for (const int width : { 900, window.minimumSizeHint().width() }) {
            window.resize(width, 300);
            // QTRY because the window system may apply the resize of a shown window
            // asynchronously.
            QTRY_COMPARE(window.width(), width);
            QCOMPARE(explanation->width(), section->width());
            // A height of at least heightForWidth means the wrapped text is not clipped.
            QVERIFY(explanation->height() >= explanation->heightForWidth(explanation->width()));
        }
    }

    // Captions are smaller than the desktop's font, whichever unit it is set
    // in, and scaling one set in pixels draws no warning from Qt.
    void captionsScaleTheDesktopFont_data()
    {
        QTest::addColumn<QFont>("desktop");
        QTest::addColumn<qreal>("heading");
        QTest::addColumn<qreal>("explanation");
        QFont points;
        points.setPointSizeF(10);
        QFont pixels;
        pixels.setPixelSize(20);
        // Both rows expect 0.85 and 0.8 of the desktop size in the same unit: 10 pt gives 8.5 and
        // 8.0, while 20 px gives 17 and 16.
        QTest::newRow("points") << points << 8.5 << 8.0;
        QTest::newRow("pixels") << pixels << 17.0 << 16.0;
    }

    void captionsScaleTheDesktopFont()
    {
        QFETCH(QFont, desktop);
        QFETCH(qreal, heading);
        QFETCH(qreal, explanation);
        // Any Qt warning mentioning QFont fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QFont")));
        // The application font is process-wide, so it is saved here and put back at the end.
        const QFont original = QApplication::font();
        QApplication::setFont(desktop);
        // pointSizeF() is -1 for a font set in pixels, so the lambda falls back to pixelSize().
        const auto size
            = [](const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); };
        {
            // The inner scope destroys the section and updater before the application font is
            // restored.
            AppUpdater updater(app, feedHost);
            UpdateSettingsSection section(&updater);
            const SectionView view = look(section);
            const QLabel* title = nullptr;
            // The heading is found by its text because look() keeps only the last label.
            for (const QLabel* label : section.findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("Atualizações"))
                    title = label;
            }
            QVERIFY(title);
            QCOMPARE(size(title->font()), heading);
            QCOMPARE(size(view.explanation->font()), explanation);
        }
        QApplication::setFont(original);
    }

    void followsTheUpdaterWhenItBecomesAvailable()
    {
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        // Both widgets exist before start(), so they must react to the updater becoming available
        // rather than read it once.
        CheckForUpdatesButton command(&updater);
        UpdateSettingsSection section(&updater);
        QVERIFY(!command.isEnabled());

        updater.start(folders.make(safeInfo(world.keys)));
        // Read after start() because the explanation text changes with availability.
        const SectionView view = look(section);
        QVERIFY(command.isEnabled());
        QVERIFY(view.toggle->isEnabled());
        QCOMPARE(view.explanation->text(),
            QStringLiteral("Cada atualização só é baixada e instalada com a sua confirmação."));
    }

    void commandStartsOneCheckAndWaitsForIt()
    {
        UpdateWorld world;
        // The first answer stalls; once the connection drops, the client's
        // retry of the request gets a failure.
        world.service.route(
            "GET", UpdateWorld::feedPath, QList<FakeResponse> { FakeResponse::stall(), FakeResponse::json(500, "{}") });
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        updater.start(folders.make(safeInfo(world.keys)));
        CheckForUpdatesButton command(&updater);
        UpdateSettingsSection section(&updater);

        command.trigger();
        // Blocks until the service has seen the first feed request, so the check is in flight and
        // stalled.
        QVERIFY(world.service.waitForRequests(1));
        // While the check runs the command is disabled; the switch stays usable.
        QVERIFY(!command.isEnabled());
        QVERIFY(look(section).toggle->isEnabled());
        // A second trigger while the check runs; the 100 ms wait gives any extra request time to
        // arrive, and the count must stay at one.
        command.trigger();
        QTest::qWait(100);
        QCOMPARE(world.service.requestCount(), 1);

        // Ends the stalled answer; the retry gets the 500, the check finishes in failure, and the
        // command must become enabled again.
        world.service.dropConnections();
        QTRY_VERIFY(command.isEnabled());
    }

    void dialogAsksBeforeDownloading_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("download") << QStringLiteral("Baixar") << true;
        QTest::newRow("not now") << QStringLiteral("Agora não") << false;
    }

    void dialogAsksBeforeDownloading()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        UpdateDialogs dialogs;
        QString question;
        // Runs once runTask spins the event loop with the question shown: it records the text of
        // each visible message box and clicks the button labelled as in the row.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (!box || !box->isVisible())
                    continue;
                question = box->text();
                for (QAbstractButton* choice : box->buttons()) {
                    if (choice->text() == button)
                        choice->click();
                }
            }
        });
        const AppcastItem item { QVersionNumber(1, 2, 0), QUrl(QStringLiteral("https://h/f")), 1, {} };
        // Waits up to 5000 ms for the coroutine; the row says whether the clicked button should
        // count as consent.
        QCOMPARE(runTask(dialogs.confirmDownload(item, QVersionNumber(1, 0, 0)), 5000), confirmed);
        QCOMPARE(question, QStringLiteral("A versão 1.2.0 está disponível. Você tem a versão 1.0.0."));
    }

    // A download's name comes from the feed: the dialog shows its path as
    // written, never as markup.
    void downloadedPathShownAsWritten()
    {
        UpdateDialogs dialogs;
        const AppcastItem item { QVersionNumber(1, 2, 0), QUrl(QStringLiteral("https://h/f")), 1, {} };
        // Holds tags that rich text would render as an image and bold text instead of showing
        // them.
        const QString path = QStringLiteral("/home/ana/Downloads/<img src=\"x.png\"><b>Zozodadi</b>.tar");
        // The scan right after this call needs the box already visible, so the call must show it
        // without blocking.
        dialogs.showDownloaded(item, path);
        QMessageBox* shown = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                shown = box;
        }
        QVERIFY(shown);
        // QMessageBox gives its informative-text label this object name.
        auto* explanation = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(explanation);
        QCOMPARE(explanation->textFormat(), Qt::PlainText);
        QCOMPARE(explanation->text(),
            QStringLiteral("Feche o aplicativo e instale a nova versão a partir de %1.").arg(path));
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        // Closed so later scans of the top-level widgets do not find it.
        shown->close();
    }

    void toggleTravelsBetweenSectionWrapperAndEngine()
    {
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        updater.start(folders.make(safeInfo(world.keys)));
        // The engine is read directly so each side of the setting can be driven and checked
        // separately.
        UpdateEngine* engine = updater.controller();
        QVERIFY(engine);
        UpdateSettingsSection section(&updater);
        QCheckBox* toggle = look(section).toggle;
        QVERIFY(!toggle->isChecked());

        // One click must reach the updater, the engine and the settings file under
        // updates/automaticChecks.
        toggle->click();
        QVERIFY(updater.automaticallyChecksForUpdates());
        QVERIFY(engine->automaticallyChecksForUpdates());
        QCOMPARE(world.settings->value(QStringLiteral("updates/automaticChecks")).toBool(), true);

        // A change made on the engine side must come back to the updater and the checkbox.
        engine->setAutomaticallyChecksForUpdates(false);
        QVERIFY(!updater.automaticallyChecksForUpdates());
        QVERIFY(!toggle->isChecked());

        // A change made on the updater side must reach both the checkbox and the engine.
        updater.setAutomaticallyChecksForUpdates(true);
        QVERIFY(toggle->isChecked());
        QVERIFY(engine->automaticallyChecksForUpdates());
    }
};

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(UpdateWidgetsTest)
#include "UpdateWidgetsTest.moc"
