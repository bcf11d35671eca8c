// The notebook file's messages in the main window: each on the status line
// of the notebook it is about, and read whole there, wrapped onto its two
// lines, or in an alert where the line cannot hold them; written for review
// at one and two pixels per point.

#include "Models/PackageTesting.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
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

// Chooses the menu entry `entry` of the notebook picker; false when the
// menu did not open or holds no such entry.
bool pick(Window& w, const QString& entry)
{
    w.click(w.root->picker());
    QMenu* menu = openMenu();
    if (!menu || !choose(menu, entry))
        return false;
    settle();
    return true;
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

    // A file message is the status line of the notebook it is about, driven
    // through the notebook picker: it goes when another notebook is shown,
    // and does not come back with its own; it goes when its notebook is
    // deleted; a save that ends while another notebook is shown waits,
    // unseen, for its own to be shown again.
    void aFileMessageBelongsToItsNotebook()
    {
        Window w;
        w.addEmptyNotebook(notebook(u"nb-2"_s, u"Outro caderno"_s));
        const FakeResponse bundle
            = FakeResponse::text(200, makeZip({ Item::makeFile("manifesto.json", "{}") }), "application/zip");
        w.service.route("GET", "/v1/notebooks/nb-1/bundle", bundle);
        w.service.route("POST", "/v1/bundles", answer(BundleImport { w.others[0], false }));
        w.service.route("DELETE", "/v1/notebooks/nb-1", FakeResponse::empty(204));
        w.open();
        RootView& root = w.show();
        QLabel* line = root.status()->fileMessageLabel();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString package = folder.filePath(u"Campo.zozodadi"_s);
        const QString saved = u"Salvo em "_s + QDir(folder.path()).dirName() + u"/Campo.zozodadi"_s;
        // The model has `message` for the notebook shown, and the status
        // line shows it (none: the line shows nothing).
        const auto shows = [&](const std::optional<QString>& message) {
            return w.model->fileMessage() == message
                && QTest::qWaitFor([&] { return line->isVisible() == message.has_value(); }, 10000)
                && (!message || shownOnTheLine(root.status()) == *message);
        };
        const auto said = [&] { return w.model->fileMessage().value_or(u"(nada)"_s); };

        // Saved, then another notebook shown, then the saved one again.
        w.panels.saveAnswers = { package };
        QVERIFY(pick(w, u"Salvar caderno…"_s));
        QTRY_COMPARE_WITH_TIMEOUT(w.model->fileMessage(), std::optional(saved), 15000);
        QVERIFY2(shows(saved), qPrintable(said()));
        QVERIFY(pick(w, u"Outro caderno"_s));
        QCOMPARE(w.model->selectedNotebookID(), std::optional(u"nb-2"_s));
        QVERIFY2(shows(std::nullopt), qPrintable(said()));
        QVERIFY(pick(w, u"Caderno de campo"_s));
        QVERIFY2(shows(std::nullopt), qPrintable(said()));

        // A notebook the service already had, opened from its package and
        // shown with its message; then another notebook.
        const QString other = folder.filePath(u"Outro.zozodadi"_s);
        writeFile(other + u"/manifesto.json"_s, "{}");
        w.panels.openAnswers = { { other } };
        QVERIFY(pick(w, u"Abrir caderno…"_s));
        const QString opened = u"Caderno aberto: Outro caderno (já estava no serviço)"_s;
        QTRY_COMPARE_WITH_TIMEOUT(w.model->fileMessage(), std::optional(opened), 15000);
        QCOMPARE(w.model->selectedNotebookID(), std::optional(u"nb-2"_s));
        QVERIFY2(shows(opened), qPrintable(said()));
        QVERIFY(pick(w, u"Caderno de campo"_s));
        QVERIFY2(shows(std::nullopt), qPrintable(said()));

        // A save that ends while the other notebook is shown is not said
        // under it; it is said when its notebook is shown again. (The
        // package is made anew, so its coming tells the save's end.)
        QVERIFY(QDir(package).removeRecursively());
        w.service.route("GET", "/v1/notebooks/nb-1/bundle", FakeResponse::held(bundle));
        w.panels.saveAnswers = { package };
        QVERIFY(pick(w, u"Salvar caderno…"_s));
        QVERIFY2(shows(u"Salvando o caderno…"_s), qPrintable(said()));
        QTRY_COMPARE(w.service.heldCount(), 1);
        QVERIFY(pick(w, u"Outro caderno"_s));
        QVERIFY2(shows(std::nullopt), qPrintable(said()));
        w.service.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(package + u"/manifesto.json"_s), 15000);
        settle(300);
        QVERIFY2(shows(std::nullopt), qPrintable(said()));
        QVERIFY(pick(w, u"Caderno de campo"_s));
        QVERIFY2(shows(saved), qPrintable(said()));

        // Its notebook deleted, the message goes with it.
        QVERIFY(pick(w, u"Apagar caderno…"_s));
        QTRY_VERIFY(madeAndShown(root.picker()->confirmation()));
        QMessageBox* confirmation = root.picker()->confirmation();
        QAbstractButton* remove = nullptr;
        for (QAbstractButton* key : confirmation->buttons())
            if (key->text() == u"Apagar caderno"_s)
                remove = key;
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        QTRY_COMPARE(w.model->selectedNotebookID(), std::optional(u"nb-2"_s));
        QVERIFY2(shows(std::nullopt), qPrintable(said()));
    }
};

QTEST_MAIN(WholeMessagesTest)
#include "WholeMessagesTest.moc"
