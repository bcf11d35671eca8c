// Qt's own texts as the application loads them at start: the test runs
// inside the application's start-up (ZozodadiApp::run, in the preview mode
// on sample data), once its event loop runs, and drives the real file
// dialogs. Registered under LANG=pt_BR.UTF-8, a user whose desktop speaks
// Brazilian Portuguese, and again under LANG=C.UTF-8, where the dialogs
// must be Portuguese all the same (tests/App/CMakeLists.txt).

#include "App/ZozodadiApp.h"
#include "Libraries/ProcessEnd.h"
#include "Models/NotebookFiles.h"
#include "Views/Shared/DialogFilePanels.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/ListTesting.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

using namespace ListTesting;
using namespace PaneTesting;

namespace {

QDateTime secondsAgo(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - seconds, Qt::UTC);
}

Conversation dated(const QString& id, qint64 age)
{
    Conversation made = conversation(id);
    made.title = u"Conversa "_s + id;
    made.updatedAt = secondsAgo(age);
    return made;
}

// A button's or a menu item's words, without the mark of its shortcut key.
QString words(QString text)
{
    return text.remove(u'&');
}

// What the open panel showed, read while it was open.
struct PanelWords {
    QString accept;
    QString cancel;
    QString lookIn;
    QString fileType;
    // The type column of the detail view for a folder.
    QString folderType;
};

// Runs `read` on the file dialog once the call that opens it runs the
// dialog's own loop, then closes the dialog as a user would.
template <class Call> auto whileShown(Call call, const std::function<void(QFileDialog&)>& read)
{
    QTimer::singleShot(0, [read] {
        QFileDialog* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; },
                10000))
            return;
        read(*dialog);
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    return call();
}

} // namespace

class UserLanguageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_disk;
    Zozodadi::DialogFilePanels m_panels { std::make_shared<QSettings>(
        m_disk.filePath(u"ajustes.ini"_s), QSettings::IniFormat) };

private Q_SLOTS:
    void initTestCase()
    {
        // The locale is the run's, not one the test chose.
        const QByteArray language = qgetenv("LANG");
        QVERIFY2(language == "pt_BR.UTF-8" || language == "C.UTF-8",
            "run by ctest as UserLanguageTest or UserLanguageCLocaleTest, which set the locale it checks");
        QCOMPARE(QLocale().name(), language == "C.UTF-8" ? u"C"_s : u"pt_BR"_s);
        QVERIFY(QDir().mkpath(m_disk.filePath(u"Pasta"_s)));
        QFile existing(m_disk.filePath(u"Peça.m4a"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }

    // The panel that opens notebooks is Qt's own dialog: its buttons,
    // labels and the type of a folder are Portuguese.
    void theOpenPanelSpeaksPortuguese()
    {
        std::optional<PanelWords> seen;
        const QString folder = m_disk.filePath(u"Pasta"_s);
        const QStringList chosen = whileShown(
            [&] {
                return m_panels.open({ .title = {},
                    .contentTypes = { NotebookFiles::contentType },
                    .allowsMultipleSelection = true,
                    .packagesAsFiles = true });
            },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_disk.path());
                dialog.setViewMode(QFileDialog::Detail);
                PanelWords read;
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                for (QAbstractButton* button : buttons->buttons())
                    (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole ? read.accept : read.cancel)
                        = words(button->text());
                read.lookIn = dialog.findChild<QLabel*>(u"lookInLabel"_s)->text();
                read.fileType = dialog.findChild<QLabel*>(u"fileTypeLabel"_s)->text();
                auto* files = dialog.findChild<QFileSystemModel*>();
                const auto folderType = [&] { return files->index(folder).siblingAtColumn(2).data().toString(); };
                QVERIFY2(QTest::qWaitFor([&] { return !folderType().isEmpty(); }, 5000),
                    "the panel never named the type of a folder");
                read.folderType = folderType();
                seen = read;
            });
        QVERIFY(chosen.isEmpty());
        QVERIFY(seen);
        QCOMPARE(seen->cancel, u"Cancelar"_s);
        QVERIFY2((QStringList { u"Abrir"_s, u"Escolher"_s, u"Selecionar"_s }.contains(seen->accept)),
            qPrintable(seen->accept));
        QCOMPARE(seen->lookIn, u"Procurar em:"_s);
        QCOMPARE(seen->fileType, u"Arquivos do tipo:"_s);
        QCOMPARE(seen->folderType, u"Pasta"_s);
    }

    // An export over a file that exists: Qt's own question, in the words of
    // the application's, which a file ("arquivo") takes as "-lo"; the kind
    // of file it offers named in Portuguese too.
    void theExportPanelAsksInPortuguese()
    {
        QString question;
        QStringList answers;
        QStringList filters;
        const std::optional<QString> chosen = whileShown(
            [&] {
                return m_panels.save({ .title = u"Exportar áudio"_s,
                    .contentTypes = { u"audio/mp4"_s },
                    .suggestedName = u"Peça.m4a"_s,
                    .canCreateFolders = true });
            },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_disk.path());
                filters = dialog.nameFilters();
                QTimer::singleShot(0, [&] {
                    QMessageBox* box = nullptr;
                    if (!QTest::qWaitFor(
                            [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); },
                            5000))
                        return;
                    question = box->text();
                    for (QAbstractButton* button : box->buttons())
                        answers << words(button->text());
                    box->button(QMessageBox::No)->click();
                });
                auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
                name->setText(u"Peça.m4a"_s);
                QTest::keyClick(name, Qt::Key_Return);
                QVERIFY2(QTest::qWaitFor([&] { return !question.isEmpty(); }, 5000),
                    "the panel asked nothing before replacing a file that exists");
            });
        QCOMPARE(chosen, std::nullopt);
        // The kind of file in the panel's language, not the system's.
        QCOMPARE(filters.size(), 1);
        QVERIFY2(filters.constFirst().startsWith(u"Áudio MPEG-4 (*.m4a"_s), qPrintable(filters.constFirst()));
        QCOMPARE(question, u"Peça.m4a já existe.\nDeseja substituí-lo?"_s);
        answers.sort();
        QCOMPARE(answers, (QStringList { u"Não"_s, u"Sim"_s }));
    }

    // The conversations list dates its rows in the words of the user's
    // locale, and its search field's menu is Portuguese.
    void theConversationsListSpeaksPortuguese()
    {
        ViewsFixture f;
        connectedWith(f, {}, { dated(u"c-1"_s, 8 * 60), dated(u"c-2"_s, 30 * 3600) });
        ShownSection<ConversationsSection> shown(f);
        QCOMPARE(detailsOf(shown.section->rows()), (QStringList { u"há 8 minutos"_s, u"ontem"_s }));

        const std::unique_ptr<QMenu> menu(shown.section->searchField()->createStandardContextMenu());
        QStringList items;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << words(action->text()).section(u'\t', 0, 0);
        }
        QVERIFY2(items.contains(u"Copiar"_s) && items.contains(u"Colar"_s) && items.contains(u"Recortar"_s),
            qPrintable(items.join(u", "_s)));
    }
};

namespace {

QStringList testArguments;

// Once the application's event loop runs: the tests, then the end of the
// application with their outcome.
void testInTheApplication()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            UserLanguageTest test;
            QCoreApplication::exit(QTest::qExec(&test, testArguments) == 0 ? 0 : 1);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(testInTheApplication)

// The test's own arguments (the functions to run) go to the tests; the
// application starts in the preview mode, on sample data of its own.
int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    int status = 0;
    {
        QTemporaryDir sample;
        QByteArray folder = QFile::encodeName(sample.path());
        char flag[] = "--preview-reporter";
        std::array<char*, 4> arguments { argv[0], flag, folder.data(), nullptr };
        status = Zozodadi::ZozodadiApp::run(3, arguments.data());
    }
    // As the program's own main ends.
    Zozodadi::endProcess(status);
}

#include "UserLanguageTest.moc"
