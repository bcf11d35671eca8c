// The notebook file's messages read whole in the main window: on the status
// line, wrapped onto its two lines, or in an alert where the line cannot
// hold them; written for review at one and two pixels per point.

#include "Models/PackageTesting.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/WindowFit.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/PaperStatus.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace MainWindowFixture;
using PaneTesting::cutIn;
using Zozodadi::PaperStatus;
using namespace PackageTesting;

namespace {

// What the status line shows, its lines joined again by the blanks they
// were broken at.
QString shownOnTheLine(const PaperStatus* status)
{
    return status->fileMessageLabel()->text().replace(u'\n', u' ');
}

} // namespace

class WholeMessagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // As the application does before its first window.
        Zozodadi::WindowFit::keepEveryWindow();
    }

    // A package opened while the service is down names the file and why on
    // the line's two lines; a save that fails for a folder name longer than
    // the disk takes names the whole path, more than the line holds, so an
    // alert shows it and the line its start.
    void fileMessagesReadWhole_data()
    {
        QTest::addColumn<QString>("doing");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<bool>("inAlert");
        QTest::newRow("a package opened offline")
            << u"open"_s
            << u"Não foi possível abrir Leituras sobre compostagem.zozodadi: Não foi possível falar com o serviço."_s
            << false;
        QTest::newRow("a save with a long path")
            << u"save"_s << u"Não foi possível gravar o caderno no disco: não foi possível criar a pasta "_s << true;
    }
    void fileMessagesReadWhole()
    {
        QFETCH(QString, doing);
        QFETCH(QString, starts);
        QFETCH(bool, inAlert);
        Window w;
        w.open();
        RootView& root = w.show();
        PaperStatus* status = root.status();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (doing == u"open"_s) {
            const QString package = folder.filePath(u"Leituras sobre compostagem.zozodadi"_s);
            QVERIFY(QDir().mkpath(package));
            QFile manifest(package + u"/manifesto.json"_s);
            QVERIFY(manifest.open(QIODevice::WriteOnly) && manifest.write("{}") == 2);
            manifest.close();
            w.service.stop();
            Zozodadi::Testing::runTask(w.model->open({ package }));
        } else {
            w.service.route("GET", "/v1/notebooks/nb-1/bundle",
                FakeResponse::text(200, makeZip({ Item::makeFile("manifesto.json", "{}") }), "application/zip"));
            // Words enough for a name past the 255 bytes a folder's name
            // may take: its making fails.
            QString name;
            while (name.size() < 300)
                name += u"Leituras sobre compostagem doméstica "_s;
            w.panels.saveAnswers = { folder.filePath(name.trimmed() + u".zozodadi"_s) };
            Zozodadi::Testing::runTask(w.model->saveNotebook(true, w.panels));
        }
        const std::optional<QString> message = w.model->fileMessage();
        QVERIFY(message);
        QVERIFY2(message->startsWith(starts), qPrintable(*message));
        QTRY_VERIFY(status->fileMessageLabel()->isVisible());
        QLabel* line = status->fileMessageLabel();
        QVERIFY2(cutIn(line).isEmpty(), qPrintable(cutIn(line)));
        QVERIFY(line->geometry().right() < status->dot()->geometry().left());
        const QString grab = u"whole-message-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        if (!inAlert) {
            // Whole on the line, no alert.
            QCOMPARE(shownOnTheLine(status), Zozodadi::OutsideText::oneLine(*message));
            QVERIFY(!status->wholeMessage());
            ReviewGrab::grabOnScreen(status, grab);
            return;
        }
        // The line shows what it holds and the alert the whole.
        QVERIFY(shownOnTheLine(status).endsWith(u"…"_s));
        QVERIFY(line->text().contains(u'\n'));
        QTRY_VERIFY(status->wholeMessage() && status->wholeMessage()->isVisible());
        QMessageBox* alert = status->wholeMessage();
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        auto* said = alert->findChild<QLabel*>(u"qt_msgbox_label"_s);
        QVERIFY(said);
        QCOMPARE(said->text(), *message);
        QTRY_VERIFY2(cutIn(said).isEmpty(), qPrintable(cutIn(said)));
        QTRY_VERIFY2(alert->screen()->availableGeometry().contains(alert->frameGeometry()),
            qPrintable(u"%1,%2 %3x%4"_s.arg(alert->frameGeometry().x())
                           .arg(alert->frameGeometry().y())
                           .arg(alert->frameGeometry().width())
                           .arg(alert->frameGeometry().height())));
        ReviewGrab::grabOnScreen(status, grab);
        ReviewGrab::grabOnScreen(alert, grab + u"-alert"_s);
        QTest::keyClick(alert, Qt::Key_Return);
        QTRY_VERIFY(!status->wholeMessage());
    }
};

QTEST_MAIN(WholeMessagesTest)
#include "WholeMessagesTest.moc"
