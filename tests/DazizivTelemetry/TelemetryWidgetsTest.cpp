/*
 * Tests the Telemetry widgets against the same recording fakes. A Fixture builds a Telemetry and
 * the TelemetrySettingsSection that shows its two consent switches, and the tests look child
 * widgets up by object name. They check texts, enabled states, fonts, and what clicks do to the
 * facade and the fakes. The feedback sheet, TelemetryFeedbackView, is tested both through the
 * section's button and on its own. Its share button depends on visible text, its menu copies or
 * saves the report, and reportText and systemName build that report from the configuration. Tests
 * that change the application font, the environment or the working folder put them back before
 * returning.
 */
#include "DazizivTelemetry/Telemetry.h"
#include "DazizivTelemetry/TelemetryFeedbackView.h"
#include "DazizivTelemetry/TelemetrySettingsSection.h"
#include "DazizivTelemetry/TelemetrySettingsView.h"
#include "Testing/TelemetryTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace DazizivTelemetry;
using namespace Qt::StringLiterals;
using namespace TelemetryTesting;

namespace {

// telemetry is declared before section, so it is constructed first and destroyed last; the section
// receives its address in the initializer list.
struct Fixture {
    TemporarySettings defaults;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::shared_ptr<RecordingCrashReporting> diagnostics = std::make_shared<RecordingCrashReporting>();
    Telemetry telemetry;
    TelemetrySettingsSection section;

    // neverSent ends the closing text, as the expected strings show: an empty one leaves just "Não
    // enviamos .".
    explicit Fixture(TelemetryConfiguration configuration = betaConfiguration(),
        QString neverSent = QStringLiteral("conteúdo dos seus cadernos"))
        : telemetry(std::move(configuration), defaults.settings, transport, diagnostics)
        , section(&telemetry, QStringLiteral("Zozodadi"), std::move(neverSent))
    {
        section.resize(430, 400);
        section.show();
    }

    // The helpers find children by the object names the section gives them.
    QCheckBox* usage() { return section.findChild<QCheckBox*>(QStringLiteral("usageSwitch")); }
    QCheckBox* diagnosticsSwitch() { return section.findChild<QCheckBox*>(QStringLiteral("diagnosticsSwitch")); }
    QString text(const char* name) { return section.findChild<QLabel*>(QLatin1String(name))->text(); }
};

} // namespace

class TelemetryWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks every label and button text under the beta configuration. Both switches must start
    // checked and enabled, and the section must render to a non-null pixmap.
    void sectionTextsAndSwitches()
    {
        Fixture f;
        QCOMPARE(f.text("heading"), QStringLiteral("Privacidade e beta"));
        QCOMPARE(f.usage()->text(), QStringLiteral("Compartilhar métricas de uso"));
        QCOMPARE(f.text("usageExplanation"),
            QStringLiteral("Ajuda a entender quais recursos você usa e se volta ao aplicativo. Usa um "
                           "identificador aleatório desta instalação, sem seu nome ou conta."));
        QCOMPARE(f.diagnosticsSwitch()->text(), QStringLiteral("Compartilhar relatórios de falhas"));
        QCOMPARE(f.text("diagnosticsExplanation"),
            QStringLiteral("Envia informações técnicas para investigar falhas. Você pode desligar cada opção a "
                           "qualquer momento."));
        QCOMPARE(f.text("closing"),
            QStringLiteral("As opções começam ligadas no beta e podem ser desativadas a "
                           "qualquer momento. Não enviamos conteúdo dos seus cadernos."));
        QCOMPARE(f.section.findChild<QPushButton*>(QStringLiteral("feedbackButton"))->text(),
            QStringLiteral("Enviar feedback do beta\u2026"));
        QVERIFY(f.usage()->isChecked() && f.usage()->isEnabled());
        QVERIFY(f.diagnosticsSwitch()->isChecked() && f.diagnosticsSwitch()->isEnabled());
        QVERIFY(!f.section.grab().isNull());
    }

    // A switch this build cannot turn on is disabled and off, a click
    // changes nothing, and its explanation says why; the options are said
    // to start on only where one of them exists.
    void unavailableFeaturesAreDisabledAndOff_data()
    {
        QTest::addColumn<bool>("usage");
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<QString>("usageText");
        QTest::addColumn<QString>("diagnosticsText");
        QTest::addColumn<QString>("closing");
        const QString usageOn
            = QStringLiteral("Ajuda a entender quais recursos você usa e se volta ao aplicativo. "
                             "Usa um identificador aleatório desta instalação, sem seu nome ou conta.");
        const QString usageOff = QStringLiteral("Métricas de uso ainda não estão disponíveis nesta versão.");
        const QString diagnosticsOn = QStringLiteral(
            "Envia informações técnicas para investigar falhas. Você pode desligar cada opção a qualquer momento.");
        const QString diagnosticsOff = QStringLiteral("Relatórios de falhas ainda não estão disponíveis nesta versão.");
        const QString startOn = QStringLiteral(
            "As opções começam ligadas no beta e podem ser desativadas a qualquer momento. Não enviamos .");
        // With neither feature available, the sentence about options starting on is left out of
        // the closing text.
        QTest::newRow("neither") << false << false << usageOff << diagnosticsOff << QStringLiteral("Não enviamos .");
        QTest::newRow("crash reports only") << false << true << usageOff << diagnosticsOn << startOn;
        QTest::newRow("usage only") << true << false << usageOn << diagnosticsOff << startOn;
    }
    // Removing the project token makes usage unavailable, and removing the crash-report DSN makes
    // diagnostics unavailable. The two are tested independently.
    void unavailableFeaturesAreDisabledAndOff()
    {
        QFETCH(bool, usage);
        QFETCH(bool, diagnostics);
        QFETCH(QString, usageText);
        QFETCH(QString, diagnosticsText);
        QFETCH(QString, closing);
        TelemetryConfiguration configuration = betaConfiguration();
        if (!usage)
            configuration.projectToken.reset();
        if (!diagnostics)
            configuration.crashReportDSN.reset();
        Fixture f(configuration, QString());
        QCOMPARE(f.usage()->isChecked(), usage);
        QCOMPARE(f.usage()->isEnabled(), usage);
        QCOMPARE(f.diagnosticsSwitch()->isChecked(), diagnostics);
        QCOMPARE(f.diagnosticsSwitch()->isEnabled(), diagnostics);
        QCOMPARE(f.text("usageExplanation"), usageText);
        QCOMPARE(f.text("diagnosticsExplanation"), diagnosticsText);
        QCOMPARE(f.text("closing"), closing);
        for (QCheckBox* off : { f.usage(), f.diagnosticsSwitch() }) {
            if (off->isEnabled())
                continue;
            // Clicks near the left edge at mid height, where the check indicator sits.
            QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(8, off->height() / 2));
            // A disabled box ignores the click and stays unchecked.
            QVERIFY(!off->isChecked());
        }
        // The facade agrees with the switches, so the clicks reached nothing behind them either.
        QCOMPARE(f.telemetry.usageEnabled(), usage);
        QCOMPARE(f.telemetry.diagnosticsEnabled(), diagnostics);
    }

    // Captions are smaller than the desktop's font, whichever unit it is set in.
    void captionsScaleTheDesktopFont_data()
    {
        QTest::addColumn<QFont>("desktop");
        QTest::addColumn<qreal>("caption");
        QTest::addColumn<qreal>("smallCaption");
        QFont points;
        points.setPointSizeF(10);
        QFont pixels;
        pixels.setPixelSize(20);
        // Points: 10 pt gives 9 and 8.2, that is 0.9 and 0.82 of the desktop size. Pixels: 20 px
        // gives 18 and 16, since pixel sizes are whole numbers.
        QTest::newRow("points") << points << 9.0 << 8.2;
        QTest::newRow("pixels") << pixels << 18.0 << 16.0;
    }

    void captionsScaleTheDesktopFont()
    {
        QFETCH(QFont, desktop);
        QFETCH(qreal, caption);
        QFETCH(qreal, smallCaption);
        const QFont original = QApplication::font();
        QApplication::setFont(desktop);
        // pointSizeF is -1 for a font set in pixels, so the lambda then falls back to pixelSize.
        const auto size
            = [](const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); };
        {
            // The inner block destroys the section before the application font is restored.
            Fixture f;
            QCOMPARE(size(f.section.findChild<QLabel*>(QStringLiteral("heading"))->font()), caption);
            QCOMPARE(size(f.section.findChild<QLabel*>(QStringLiteral("closing"))->font()), smallCaption);
        }
        QApplication::setFont(original);
    }

    // Clicking a switch writes through to Telemetry, and a change made on the facade updates the
    // switch.
    void switchesWriteToTheFacade()
    {
        Fixture f;
        f.diagnosticsSwitch()->click();
        QVERIFY(!f.telemetry.diagnosticsEnabled());
        QCOMPARE(f.diagnostics->purges, 1); // crash data deleted at once
        QVERIFY(!f.diagnosticsSwitch()->isChecked());

        f.usage()->click();
        QVERIFY(!f.telemetry.usageEnabled());
        QCOMPARE(f.transport->cancels, 1);

        // A change made elsewhere shows too.
        f.telemetry.setUsageEnabled(true);
        QVERIFY(f.usage()->isChecked());
    }

    // The button records feedback_opened after the implicit opening and shows a 440-wide sheet.
    // Cancel hides it without recording anything, and a reopened sheet starts with an empty
    // message.
    void feedbackButtonOpensTheSheet()
    {
        Fixture f;
        QVERIFY(!f.section.isFeedbackShown());
        QTest::mouseClick(f.section.findChild<QPushButton*>(QStringLiteral("feedbackButton")), Qt::LeftButton);
        QCOMPARE(f.transport->eventNames(),
            (QStringList { QStringLiteral("zozodadi_app_opened"), QStringLiteral("zozodadi_feedback_opened") }));
        QVERIFY(f.section.isFeedbackShown());
        TelemetryFeedbackView* sheet = f.section.feedbackView();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->width(), 440);

        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !f.section.isFeedbackShown(); }));
        QCOMPARE(f.transport->bodies.size(), 2); // cancelling records nothing

        // A new sheet starts empty.
        QTest::mouseClick(f.section.findChild<QPushButton*>(QStringLiteral("feedbackButton")), Qt::LeftButton);
        QVERIFY(f.section.feedbackView()->message().isEmpty());
        // Closed so no top-level window is left open after the test.
        f.section.feedbackView()->close();
    }

    // Share stays disabled while the message is empty or whitespace only. Once enabled, its menu
    // offers copy and save, and the report keeps the message as typed.
    void shareNeedsAVisibleCharacter()
    {
        TelemetryFeedbackView sheet(betaConfiguration(), QStringLiteral("Zozodadi"));
        sheet.show();
        auto* message = sheet.findChild<QPlainTextEdit*>(QStringLiteral("message"));
        auto* share = sheet.findChild<QPushButton*>(QStringLiteral("share"));
        QCOMPARE(message->accessibleName(), QStringLiteral("Mensagem de feedback"));
        QCOMPARE(message->height(), 140);
        QCOMPARE(share->text(), QStringLiteral("Compartilhar feedback"));
        QVERIFY(!share->icon().pixmap(16).isNull());
        QVERIFY(!share->isEnabled());
        message->setPlainText(QStringLiteral("  \n\t \n"));
        QVERIFY(!share->isEnabled());
        message->setPlainText(QStringLiteral("\n  Ótimo!  \n"));
        QVERIFY(share->isEnabled());
        // The header ends with a blank line, so the message "\n  Ótimo!  \n" adds a third newline
        // in front of its text.
        QVERIFY(sheet.report().endsWith(QStringLiteral("\n\n\n  Ótimo!  \n")));

        QStringList actions;
        for (QAction* action : share->menu()->actions())
            actions.append(action->text());
        QCOMPARE(actions, (QStringList { QStringLiteral("Copiar"), QStringLiteral("Salvar como…") }));
        // The first menu action copies the full report text to the clipboard.
        share->menu()->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), sheet.report());
    }

    // Tab and Shift+Tab leave the message for the sheet's keys, as in any
    // field of a form, and type no tab character; Ctrl+Tab neither.
    void tabLeavesTheMessage()
    {
        TelemetryFeedbackView sheet(betaConfiguration(), QStringLiteral("Zozodadi"));
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        auto* message = sheet.findChild<QPlainTextEdit*>(QStringLiteral("message"));
        auto* share = sheet.findChild<QPushButton*>(QStringLiteral("share"));
        auto* cancel = sheet.findChild<QPushButton*>(QStringLiteral("cancel"));
        message->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(message->hasFocus());
        QTest::keyClicks(message, QStringLiteral("Ótimo"));
        QTest::keyClick(message, Qt::Key_Tab);
        // Tab from the message goes to cancel and then to share, so cancel comes first in the tab
        // order.
        QCOMPARE(QApplication::focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), share);
        message->setFocus(Qt::TabFocusReason);
        QTest::keyClick(message, Qt::Key_Backtab);
        QVERIFY(!message->hasFocus());
        message->setFocus(Qt::TabFocusReason);
        QTest::keyClick(message, Qt::Key_Tab, Qt::ControlModifier);
        // Neither Tab nor Ctrl+Tab inserted a tab character into the typed text.
        QCOMPARE(sheet.message(), QStringLiteral("Ótimo"));
    }

    // "Salvar como…" opens in the user's documents with the report's name,
    // never in the folder the program was started from: Qt's documents
    // folder, else a "Documentos" at home (no user-dirs.dirs names one),
    // else home.
    void savingStartsInTheDocuments_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QString>("startsIn");
        QTest::newRow("documents") << QStringList { u"Documents"_s, u"Documentos"_s } << u"Documents"_s;
        QTest::newRow("documentos without user-dirs") << QStringList { u"Documentos"_s } << u"Documentos"_s;
        // An empty startsIn means the dialog is expected to open at home itself.
        QTest::newRow("neither") << QStringList {} << QString();
    }
    void savingStartsInTheDocuments()
    {
        QFETCH(QStringList, made);
        QFETCH(QString, startsIn);
        QTemporaryDir disk;
        const QString home = disk.filePath(u"casa"_s);
        QVERIFY(QDir().mkpath(home));
        for (const QString& folder : made)
            QVERIFY(QDir(home).mkpath(folder));
        const QByteArray previousHome = qgetenv("HOME");
        const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
        // HOME points at the temporary "casa" folder, so only the folders made for this row exist
        // there.
        qputenv("HOME", QFile::encodeName(home));
        // A configuration folder without user-dirs.dirs.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath(u"config"_s)));
        const QString workingFolder = QDir::currentPath();
        // The working folder is moved to the temporary root, so a dialog that opened in the
        // current folder would fail the comparison.
        QVERIFY(QDir::setCurrent(disk.path()));
        // The guard restores the environment and working folder on every exit, including early
        // returns from failed checks.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", previousHome);
            qputenv("XDG_CONFIG_HOME", previousConfig);
            QDir::setCurrent(workingFolder);
        });

        TelemetryFeedbackView sheet(betaConfiguration(), QStringLiteral("Zozodadi"));
        sheet.show();
        sheet.findChild<QPlainTextEdit*>(QStringLiteral("message"))->setPlainText(QStringLiteral("Ótimo!"));
        QString folder;
        QString name;
        // The save action blocks in a modal dialog, so the check runs from a queued callback
        // inside that dialog's event loop. The callback reads the folder and the proposed file
        // name, then rejects the dialog so that trigger returns.
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 10000))
                return;
            folder = dialog->directory().absolutePath();
            const QStringList selected = dialog->selectedFiles();
            name = selected.isEmpty() ? QString() : QFileInfo(selected.constFirst()).fileName();
            dialog->reject();
        });
        // Action 1 is "Salvar como…", as the menu order checked earlier shows.
        sheet.findChild<QPushButton*>(QStringLiteral("share"))->menu()->actions().at(1)->trigger();
        QVERIFY2(!folder.isEmpty(), "no file dialog opened");
        QCOMPARE(folder, startsIn.isEmpty() ? home : QDir(home).filePath(startsIn));
        QCOMPARE(name, QStringLiteral("Feedback do beta.txt"));
    }

    // The system line says the system as its os-release names it, not the
    // kernel's release.
    void reportText()
    {
        TelemetryConfiguration configuration = betaConfiguration();
        // Reads a test os-release file instead of the host's.
        configuration.osReleasePaths = { QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/os-release-debian") };
        const QString report
            = TelemetryFeedbackView::reportText(configuration, QStringLiteral("Zozodadi"), QStringLiteral(" oi\n"));
        const QString system = TelemetryFeedbackView::systemName(configuration);
        // systemName gives the kernel name "Linux", while the report line pairs it with the name
        // taken from os-release.
        QCOMPARE(system, QStringLiteral("Linux"));
        QCOMPARE(report,
            QStringLiteral(
                "Feedback do Zozodadi\nVersão: 2.4.1 (301)\nLinux: Debian GNU/Linux 12 (bookworm)\nArquitetura: %1\n\n oi\n")
                .arg(configuration.architecture()));
    }

    // "Compartilhar feedback → Copiar" in the program that runs from the
    // build's bundle: the version and build its Info.json names, and the
    // system by its name.
    void copiedReportOfTheBuildsBundle()
    {
        // Loads the configuration from the bundle next to the built program, so the version and
        // build come from the build's own files.
        TelemetryConfiguration configuration = TelemetryConfiguration::bundled(QStringLiteral("zozodadi"),
            TelemetryConfiguration::bundlePathFor(QStringLiteral(ZOZODADI_APP_DIR "/bin")));
        configuration.osReleasePaths = { QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/os-release-debian") };
        TelemetryFeedbackView sheet(configuration, QStringLiteral("Zozodadi"));
        sheet.show();
        QTest::keyClicks(sheet.findChild<QPlainTextEdit*>(QStringLiteral("message")), QStringLiteral("Ótimo"));
        auto* share = sheet.findChild<QPushButton*>(QStringLiteral("share"));
        QVERIFY(share->isEnabled());
        // Cleared first so that stale clipboard text cannot satisfy the checks.
        QGuiApplication::clipboard()->clear();
        share->menu()->actions().at(0)->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.value(1), QStringLiteral("Versão: " ZOZODADI_PROJECT_VERSION " (" ZOZODADI_BUILD_NUMBER ")"));
        QCOMPARE(lines.value(2), QStringLiteral("Linux: Debian GNU/Linux 12 (bookworm)"));
        // The last line is the typed message, with no trailing newline added.
        QCOMPARE(lines.constLast(), QStringLiteral("Ótimo"));
    }

    // The settings view holds a TelemetrySettingsSection and is 430 wide.
    void settingsView()
    {
        Fixture f;
        TelemetrySettingsView view(&f.telemetry, QStringLiteral("Zozodadi"), QStringLiteral("nada"));
        view.show();
        QCOMPARE(view.width(), 430);
        QVERIFY(view.findChild<TelemetrySettingsSection*>());
    }
};

// Widgets need a QApplication, so the full test main is used here.
QTEST_MAIN(TelemetryWidgetsTest)
#include "TelemetryWidgetsTest.moc"
