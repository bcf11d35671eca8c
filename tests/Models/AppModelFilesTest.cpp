#include "Models/AppModelFixture.h"
#include "PackageTesting.h"
#include "Testing/ScriptedFilePanels.h"

#include "Testing/FakeDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QScopeGuard>
#include <QStandardPaths>
#include <gio/gio.h>

using namespace AppModelFixture;
using namespace PackageTesting;

namespace {

const QString none = u"(nenhuma)"_s;
const QString saving = u"Salvando o caderno…"_s;
const QString connectFirst = u"Conecte-se ao serviço para abrir cadernos."_s;

QList<Item> bundle(const QByteArray& version)
{
    return { Item::makeFile("manifesto.json", version), Item::makeFolder("fontes/"),
        Item::makeFile("fontes/a.txt", "trecho " + version) };
}

MissionCreate mission()
{
    MissionCreate request;
    request.format = u"aula"_s;
    request.voiceIds = { u"v-1"_s };
    request.focus = u"foco"_s;
    request.audience = u"turma"_s;
    request.minutes = 5;
    return request;
}

// A model over the fake service, the file panels the user answers, and a
// documents folder to save into. The model keeps its icon pictures and its
// working folders under the test's own cache and temporary folders.
struct FilesFixture : ModelFixture {
    ScriptedFilePanels panels;
    QTemporaryDir disk;
    QString documents = disk.filePath(u"Documentos"_s);
    // Every value the file message took, in order.
    QStringList messages;

    FilesFixture() { QDir().mkpath(documents); }

    AppModel& ready(const QList<Notebook>& notebooks = { notebook(u"nb-1"_s), notebook(u"nb-2"_s) })
    {
        AppModel& made = connected(notebooks);
        follow();
        return made;
    }
    void follow()
    {
        QObject::connect(
            model.get(), &AppModel::fileMessageChanged, [this] { messages << model->fileMessage().value_or(none); });
    }

    QString package(const QString& name) const { return documents + u'/' + name + u".zozodadi"_s; }

    void routeBundle(const QString& id, const QList<Item>& items)
    {
        service.route("GET", "/v1/notebooks/" + id.toUtf8() + "/bundle",
            FakeResponse::text(200, makeZip(items), "application/zip"));
    }

    // Saves nb-1, selected, as the package `name` in the documents folder,
    // the panel answering there if asked; the service's bundle is
    // bundle(version). Gives the package's path.
    QString saveAs(const QString& name, const QByteArray& version = "1", bool asNew = false)
    {
        routeBundle(u"nb-1"_s, bundle(version));
        panels.saveAnswers.append(package(name));
        runTask(model->saveNotebook(asNew, panels));
        return package(name);
    }

    // Imports answered in turn with `answers`; the manifest of each package
    // uploaded is kept, in order.
    void routeImports(const QList<FakeResponse>& answers)
    {
        auto uploaded = std::make_shared<QList<QByteArray>>();
        auto remaining = std::make_shared<QList<FakeResponse>>(answers);
        service.route("POST", "/v1/bundles", [uploaded, remaining](const RecordedRequest& request) {
            uploaded->append(zipEntries(uploadedFile(request.body)).value(u"manifesto.json"_s));
            return remaining->takeFirst();
        });
        m_uploaded = uploaded;
    }
    QList<QByteArray> uploaded() const { return m_uploaded ? *m_uploaded : QList<QByteArray>(); }

    // A package on disk whose manifest says `manifest`.
    QString makePackage(const QString& name, const QByteArray& manifest)
    {
        const QString path = package(name);
        writeFile(path + u"/manifesto.json"_s, manifest);
        return path;
    }

    // The icon pictures drawn so far.
    static QString icons()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + u"/studio.daziziv.zozodadi/Icones"_s;
    }

private:
    std::shared_ptr<QList<QByteArray>> m_uploaded;
};

FakeResponse imported(const Notebook& notebook, bool created)
{
    return answer(BundleImport { notebook, created });
}

const QString fileManagerName = u"org.freedesktop.FileManager1"_s;

// Whether the session bus has a file manager of its own, running or not.
bool sessionHasFileManager(const QDBusConnection& bus)
{
    return bus.isConnected()
        && (bus.interface()->isServiceRegistered(fileManagerName).value()
            || bus.interface()->activatableServiceNames().value().contains(fileManagerName));
}

// A file manager on the session bus that notes what it was asked to show,
// or refuses to show anything.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    bool refuses = false;

public Q_SLOTS:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&)
    {
        if (refuses)
            sendErrorReply(QDBusError::Failed, u"cannot show"_s);
        else
            shown << uris;
    }
};

// The desktop's own answer to "which application opens folders".
bool desktopOpensFolders()
{
    GAppInfo* application = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!application)
        return false;
    g_object_unref(application);
    return true;
}

} // namespace

class AppModelFilesTest : public QObject {
    Q_OBJECT
    // Made first: the desktop's applications are looked up once, in the data
    // folders of that moment.
    FakeDesktop m_desktop;
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // The model's icon pictures and working folders stay in the test's.
        QVERIFY(QDir(m_home.path()).mkpath(u"tmp"_s));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(u"cache"_s)));
        qputenv("TMPDIR", QFile::encodeName(m_home.filePath(u"tmp"_s)));
    }
    void init() { QDir(FilesFixture::icons()).removeRecursively(); }
    void cleanup()
    {
        // No working folder of a save or an open is ever left.
        QCOMPARE(QDir(m_home.filePath(u"tmp"_s)).entryList({ u"zozodadi-*"_s }, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // The first save asks where; the next one writes there again without
    // asking, and each says where it saved.
    void saveAsksOnceThenWritesThere()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        const QString package = f.saveAs(u"Leituras"_s);
        QCOMPARE(f.panels.savesShown.size(), 1);
        QCOMPARE(f.panels.savesShown[0].suggestedName, u"Caderno nb-1.zozodadi"_s);
        QCOMPARE(folderContents(package), zipEntries(makeZip(bundle("1"))));
        QCOMPARE(model.selectedNotebookURL(), QUrl::fromLocalFile(package));
        QCOMPARE(f.recorded(), QStringList { u"notebook_saved"_s });

        f.routeBundle(u"nb-1"_s, bundle("2"));
        runTask(model.saveNotebook(false, f.panels));
        QCOMPARE(f.panels.savesShown.size(), 1);
        QCOMPARE(folderContents(package), zipEntries(makeZip(bundle("2"))));
        const QString saved = u"Salvo em Documentos/Leituras.zozodadi"_s;
        QCOMPARE(f.messages, (QStringList { saving, saved, saving, saved }));
    }

    // Saving as new asks again and remembers the new place; the old package
    // stays on disk untouched.
    void saveAsNewLeavesTheOldPackage()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        const QString first = f.saveAs(u"Primeiro"_s);
        const QString second = f.saveAs(u"Segundo"_s, "2", true);
        QCOMPARE(f.panels.savesShown.size(), 2);
        QCOMPARE(folderContents(first), zipEntries(makeZip(bundle("1"))));
        QCOMPARE(folderContents(second), zipEntries(makeZip(bundle("2"))));
        QCOMPARE(model.selectedNotebookURL(), QUrl::fromLocalFile(second));
        QCOMPARE(model.fileMessage(), u"Salvo em Documentos/Segundo.zozodadi"_s);
    }

    // A package moved away is no package: the next save asks where, and the
    // notebook has nothing to show.
    void vanishedPackageIsForgotten()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        const QString package = f.saveAs(u"Leituras"_s);
        QVERIFY(QDir().rename(package, f.package(u"Movido"_s)));
        QCOMPARE(model.selectedNotebookURL(), std::nullopt);
        f.panels.saveAnswers.append(std::nullopt);
        runTask(model.saveNotebook(false, f.panels));
        QCOMPARE(f.panels.savesShown.size(), 2);
        QCOMPARE(model.fileMessage(), u"Salvo em Documentos/Leituras.zozodadi"_s);
    }

    // Without a client, a selection or a confirmed panel a save does nothing
    // and says nothing.
    void saveDoesNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("panels");
        QTest::newRow("no client") << QString() << true << 0;
        QTest::newRow("no selection") << token << false << 0;
        QTest::newRow("panel cancelled") << token << true << 1;
    }
    void saveDoesNothing()
    {
        QFETCH(QString, token);
        QFETCH(bool, listed);
        QFETCH(int, panels);
        FilesFixture f;
        f.routeCheck(listed ? QList { notebook(u"nb-1"_s) } : QList<Notebook>());
        f.archive.scoped(f.address(), u""_s).saveNotebooks({ notebook(u"nb-1"_s) });
        f.tokens = std::make_shared<CountingTokenStore>(token.isEmpty() ? std::nullopt : std::optional(token));
        AppModel& model = f.make();
        runTask(model.refresh());
        f.follow();
        f.service.clearRequests();
        for (const bool asNew : { false, true })
            runTask(model.saveNotebook(asNew, f.panels));
        QCOMPARE(f.panels.savesShown.size(), panels * 2);
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(f.messages, QStringList());
    }

    // A failed save says why and keeps the package and its place.
    void failedSaveSaysWhy_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("export refused") << FakeResponse::json(404, R"({"detail":"sem caderno"})")
                                        << ServiceError::notFound(u"O serviço não encontrou o que foi pedido."_s).description();
        QTest::newRow("hostile bundle")
            << FakeResponse::text(200, makeZip({ Item::makeLink("senha", "/etc/passwd") }), "application/zip")
            << u"Não foi possível gravar o caderno no disco: o arquivo traz um atalho que sai da pasta do caderno: "
               u"senha"_s;
    }
    void failedSaveSaysWhy()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        FilesFixture f;
        AppModel& model = f.ready();
        const QString package = f.saveAs(u"Leituras"_s);
        f.service.route("GET", "/v1/notebooks/nb-1/bundle", answer);
        runTask(model.saveNotebook(false, f.panels));
        QCOMPARE(f.messages.mid(2), (QStringList { saving, message }));
        QCOMPARE(folderContents(package), zipEntries(makeZip(bundle("1"))));
        QCOMPARE(model.selectedNotebookURL(), QUrl::fromLocalFile(package));
        QCOMPARE(f.recorded(), QStringList { u"notebook_saved"_s });
    }

    // A place inside a package, as the panel may give it, is refused with
    // the reason; the package it lies in stays as it was.
    void saveRefusesAPlaceInsideAPackage()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        const QString package = f.saveAs(u"Leituras"_s);
        const int requests = f.service.requestCount();
        f.panels.saveAnswers.append(package + u"/Novo"_s);
        runTask(model.saveNotebook(true, f.panels));
        QCOMPARE(f.messages.mid(2),
            (QStringList { saving,
                u"Não é possível salvar um caderno dentro de outro caderno (Leituras.zozodadi). "
                "Escolha uma pasta fora dele."_s }));
        QCOMPARE(f.service.requestCount(), requests);
        QCOMPARE(folderContents(package), zipEntries(makeZip(bundle("1"))));
        QCOMPARE(model.selectedNotebookURL(), QUrl::fromLocalFile(package));
    }

    // The icon's badge is the format of the open session's first
    // production; none without one, or for a format the catalogue lacks.
    void badgeFromTheFirstProduction_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("icon");
        QTest::newRow("no production") << QStringList() << u"Caderno.png"_s;
        QTest::newRow("podcast") << QStringList { u"podcast"_s } << u"Caderno-podcast.png"_s;
        QTest::newRow("the first counts") << QStringList { u"aula"_s, u"podcast"_s } << u"Caderno-aula.png"_s;
        QTest::newRow("unknown format") << QStringList { u"novo-formato"_s, u"aula"_s } << u"Caderno.png"_s;
    }
    void badgeFromTheFirstProduction()
    {
        QFETCH(QStringList, formats);
        QFETCH(QString, icon);
        FilesFixture f;
        QList<Production> productions;
        for (const QString& format : formats)
            productions << production(u"pr-"_s + format, format);
        f.account().saveProductions(productions, u"nb-1"_s);
        AppModel& model = f.ready();
        f.saveAs(u"Leituras"_s, "1", true);
        QCOMPARE(model.fileMessage(), u"Salvo em Documentos/Leituras.zozodadi"_s);
        QCOMPARE(QDir(FilesFixture::icons()).entryList(QDir::Files), QStringList { icon });
    }

    // Only exactly "zozodadi" is opened, in order. A new notebook goes first
    // in the list; the last one imported ends up selected, and the message
    // is the last file's.
    void openImportsThePackagesInOrder()
    {
        FilesFixture f;
        AppModel& model = f.ready({ notebook(u"nb-1"_s), notebook(u"nb-2"_s) });
        f.routeImports({ imported(notebook(u"nb-7"_s, u"Novo"_s), true), imported(notebook(u"nb-2"_s), false) });
        const QString first = f.makePackage(u"b"_s, "b");
        const QString second = f.makePackage(u"d"_s, "d");
        writeFile(f.documents + u"/a.txt"_s, "texto");
        f.makePackage(u"c"_s, "c");
        QVERIFY(QDir().rename(f.package(u"c"_s), f.documents + u"/c.ZOZODADI"_s));
        runTask(model.open({ f.documents + u"/a.txt"_s, first, f.documents + u"/c.ZOZODADI"_s, second + u'/' }));

        QCOMPARE(f.uploaded(), (QList<QByteArray> { "b", "d" }));
        QCOMPARE(idsOf(model.notebooks()), (QStringList { u"nb-7"_s, u"nb-1"_s, u"nb-2"_s }));
        QCOMPARE(idsOf(f.account().loadNotebooks()), (QStringList { u"nb-7"_s, u"nb-1"_s, u"nb-2"_s }));
        QCOMPARE(model.selectedNotebookID(), u"nb-2"_s);
        QCOMPARE(f.messages,
            (QStringList { u"Caderno aberto: Novo"_s, u"Caderno aberto: Caderno nb-2 (já estava no serviço)"_s }));
        QCOMPARE(model.files().paths(), (QHash<QString, QString> { { u"nb-7"_s, first }, { u"nb-2"_s, second } }));
        QCOMPARE(model.selectedNotebookURL(), QUrl::fromLocalFile(second));
    }

    // A failure names its file and the next file is still opened; whatever
    // comes last stands.
    void lastMessageWins_data()
    {
        QTest::addColumn<QList<FakeResponse>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("selected");
        const FakeResponse refused = refusal(422, "pacote ruim");
        const QString failedB = u"Não foi possível abrir b.zozodadi: "_s + refusalText(422, u"pacote ruim"_s);
        const QString failedD = u"Não foi possível abrir d.zozodadi: "_s + refusalText(422, u"pacote ruim"_s);
        const QString opened = u"Caderno aberto: Novo"_s;
        const FakeResponse created = imported(notebook(u"nb-7"_s, u"Novo"_s), true);
        const FakeResponse known = imported(notebook(u"nb-1"_s), false);
        QTest::newRow("failure, then new")
            << QList { refused, created } << QStringList { failedB, opened } << u"nb-7"_s;
        QTest::newRow("new, then failure")
            << QList { created, refused } << QStringList { opened, failedD } << u"nb-7"_s;
        QTest::newRow("failure, then known")
            << QList { refused, known }
            << QStringList { failedB, u"Caderno aberto: Caderno nb-1 (já estava no serviço)"_s } << u"nb-1"_s;
        QTest::newRow("both fail") << QList { refused, refused } << QStringList { failedB, failedD } << u"nb-2"_s;
    }
    void lastMessageWins()
    {
        QFETCH(QList<FakeResponse>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QString, selected);
        FilesFixture f;
        AppModel& model = f.ready();
        model.setSelectedNotebookID(u"nb-2"_s);
        f.routeImports(answers);
        runTask(model.open({ f.makePackage(u"b"_s, "b"), f.makePackage(u"d"_s, "d") }));
        QCOMPARE(f.messages, messages);
        QCOMPARE(model.selectedNotebookID(), selected);
    }

    // A package that cannot be read is told as such: opening reads it, it
    // writes nothing. Nothing is sent for it.
    void aPackageThatCannotBeReadSaysSo_data()
    {
        QTest::addColumn<QString>("made"); // "link", "gone" or "file"
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link to a folder") << u"link"_s << u"é um atalho, não uma pasta de caderno"_s;
        QTest::newRow("gone meanwhile") << u"gone"_s << u"não é uma pasta de caderno"_s;
        QTest::newRow("a file, not a folder") << u"file"_s << u"não é uma pasta de caderno"_s;
    }
    void aPackageThatCannotBeReadSaysSo()
    {
        QFETCH(QString, made);
        QFETCH(QString, reason);
        FilesFixture f;
        AppModel& model = f.ready();
        f.routeImports({ imported(notebook(u"nb-7"_s), true) });
        const QString package = f.package(u"Leituras"_s);
        if (made == u"link"_s) {
            writeFile(f.disk.filePath(u"longe/manifesto.json"_s), "{}");
            QVERIFY(QFile::link(f.disk.filePath(u"longe"_s), package));
        } else if (made == u"file"_s) {
            writeFile(package, "{}");
        }
        runTask(model.open({ package }));
        QCOMPARE(f.messages.size(), 1);
        const QString lead = u"Não foi possível abrir Leituras.zozodadi: Não foi possível ler o caderno no disco: "_s;
        QVERIFY2(f.messages.first().startsWith(lead) && f.messages.first().endsWith(reason),
            qPrintable(f.messages.first()));
        QVERIFY(f.uploaded().isEmpty());
    }

    // Without a client only the message changes, even for an empty list;
    // with one, a list without packages changes nothing at all.
    void openWithNothingToOpen()
    {
        FilesFixture f;
        f.tokens = std::make_shared<CountingTokenStore>(std::nullopt);
        AppModel& offline = f.make();
        f.follow();
        runTask(offline.open({}));
        QCOMPARE(f.messages, QStringList { connectFirst });
        runTask(offline.open({ f.makePackage(u"b"_s, "b") }));
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(offline.files().paths(), (QHash<QString, QString>()));

        FilesFixture g;
        AppModel& online = g.ready();
        g.routeImports({ refusal(422, "pacote ruim") });
        runTask(online.open({ g.makePackage(u"b"_s, "b") }));
        g.service.clearRequests();
        const QStringList before = g.messages;
        runTask(online.open({}));
        runTask(online.open({ g.documents + u"/a.txt"_s, g.documents + u"/zozodadi"_s }));
        QCOMPARE(g.messages, before);
        QCOMPARE(g.service.requestCount(), 0);
    }

    // The open panel takes several packages, each whole; cancelled, nothing
    // happens.
    void openPanelPicksPackages()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        f.routeImports({ imported(notebook(u"nb-7"_s, u"Novo"_s), true) });
        f.panels.openAnswers = { {}, { f.makePackage(u"b"_s, "b") } };
        runTask(model.openPanel(f.panels));
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(f.messages, QStringList());
        runTask(model.openPanel(f.panels));
        QCOMPARE(f.messages, QStringList { u"Caderno aberto: Novo"_s });
        QCOMPARE(f.panels.opensShown.size(), 2);
        const OpenPanelOptions shown = f.panels.opensShown.constLast();
        QCOMPARE(shown.title, QString());
        QCOMPARE(shown.contentTypes, QStringList { NotebookFiles::contentType });
        QVERIFY(shown.allowsMultipleSelection);
        QVERIFY(shown.packagesAsFiles);
    }

    // After a production, the session's own notebook is written again in its
    // place, with that session's badge, though another notebook is selected
    // by then, and no panel is shown. What the save says is that notebook's:
    // nothing under the one selected, said once it is selected again.
    void productionRewritesTheSessionsPackage()
    {
        FilesFixture f;
        AppModel& model = f.ready();
        const QString package = f.saveAs(u"Leituras"_s);
        const std::shared_ptr<NotebookSession> session = model.session();
        model.setSelectedNotebookID(u"nb-2"_s);
        settle();
        QDir(FilesFixture::icons()).removeRecursively();

        f.routeBundle(u"nb-1"_s, bundle("2"));
        f.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-1"_s)));
        f.service.route("GET", "/v1/jobs/job-1/events",
            feed({ jobEvent(1, JobEventType::started), jobEvent(2, JobEventType::completed) }));
        f.service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList { production(u"pr-1"_s, u"aula"_s) }));
        runTask(session->startMission(mission()));
        QTRY_COMPARE(folderContents(package), zipEntries(makeZip(bundle("2"))));
        QTRY_COMPARE(QDir(FilesFixture::icons()).entryList(QDir::Files), QStringList { u"Caderno-aula.png"_s });
        settle();
        const QString saved = u"Salvo em Documentos/Leituras.zozodadi"_s;
        QCOMPARE(f.messages, (QStringList { saving, saved, none }));
        QCOMPARE(f.panels.savesShown.size(), 1);
        QCOMPARE(model.selectedNotebookID(), u"nb-2"_s);
        model.setSelectedNotebookID(u"nb-1"_s);
        QCOMPARE(model.fileMessage(), saved);
    }

    // A notebook without a package (never saved, or its package gone) stays
    // off the disk after a production: nothing is asked or written.
    void productionWithoutPackageWritesNothing_data()
    {
        QTest::addColumn<bool>("savedThenMoved");
        QTest::newRow("never saved") << false;
        QTest::newRow("package moved away") << true;
    }
    void productionWithoutPackageWritesNothing()
    {
        QFETCH(bool, savedThenMoved);
        FilesFixture f;
        AppModel& model = f.ready();
        if (savedThenMoved) {
            QVERIFY(QDir().rename(f.saveAs(u"Leituras"_s), f.package(u"Movido"_s)));
        }
        const QStringList before = f.messages;
        f.service.clearRequests();
        model.session()->onProductionCreated()();
        settle();
        QCOMPARE(f.service.requestCount(), 0);
        QCOMPARE(f.panels.savesShown.size(), savedThenMoved ? 1 : 0);
        QCOMPARE(f.messages, before);
    }

    // The package shown selected by the session's file manager; when there
    // is none, or it refuses, its folder opened by the desktop's application
    // for folders; when that fails too, the file message says so. Nothing
    // without a package.
    void revealShowsThePackage_data()
    {
        QTest::addColumn<int>("fileManager"); // 0: none, 1: answers, 2: refuses
        QTest::addColumn<bool>("folderApplication");
        QTest::addColumn<QString>("shown"); // "pacote", "pasta" or ""
        QTest::newRow("file manager") << 1 << true << u"pacote"_s;
        QTest::newRow("file manager refuses") << 2 << true << u"pasta"_s;
        QTest::newRow("no file manager") << 0 << true << u"pasta"_s;
        QTest::newRow("nothing opens folders") << 0 << false << QString();
        QTest::newRow("file manager refuses, nothing opens folders") << 2 << false << QString();
    }
    void revealShowsThePackage()
    {
        QFETCH(int, fileManager);
        QFETCH(bool, folderApplication);
        QFETCH(QString, shown);
        // The test's CTest registration runs it on a bus of its own, with
        // no file manager on it and none to start.
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(),
            "No session bus: run the test through CTest, whose registration gives it a bus of its own.");
        QVERIFY2(!sessionHasFileManager(bus),
            "The session bus has a file manager of its own: run the test through CTest, whose registration gives "
            "it a bus without one.");
        // The user's choice of the application that opens folders.
        const QString entry = u"pastas.desktop"_s;
        QFile choice(m_desktop.dataHome() + u"/applications/mimeapps.list"_s);
        if (folderApplication) {
            m_desktop.install(entry, "MimeType=inode/directory;\n");
            QVERIFY(choice.open(QIODevice::WriteOnly | QIODevice::Truncate));
            choice.write("[Default Applications]\ninode/directory=pastas.desktop\n");
            choice.close();
        } else {
            m_desktop.uninstall(entry);
            choice.remove();
        }
        // The desktop notices its folders change on its own time.
        QTRY_COMPARE(desktopOpensFolders(), folderApplication);

        FilesFixture f;
        AppModel& model = f.ready();
        const qsizetype launched = m_desktop.launches().size();
        model.revealNotebook();
        QCOMPARE(model.fileMessage(), std::nullopt);
        const QString package = f.saveAs(u"Leituras"_s);
        const std::optional<QString> saved = model.fileMessage();

        FakeFileManager manager;
        manager.refuses = fileManager == 2;
        const QString path = u"/org/freedesktop/FileManager1"_s;
        if (fileManager != 0) {
            QVERIFY(bus.registerObject(path, &manager, QDBusConnection::ExportScriptableSlots));
            QVERIFY(bus.registerService(fileManagerName));
        }
        const auto unregister = qScopeGuard([&] {
            bus.unregisterService(fileManagerName);
            bus.unregisterObject(path);
        });

        model.revealNotebook();
        if (shown == u"pacote") {
            QTRY_COMPARE(manager.shown, QStringList { QUrl::fromLocalFile(package).toString() });
        } else if (shown == u"pasta") {
            QVERIFY(m_desktop.waitForLaunches(launched + 1));
            QCOMPARE(m_desktop.launches().mid(launched), QStringList { f.documents });
        } else {
            QTRY_COMPARE(model.fileMessage(),
                u"Não foi possível mostrar o caderno: nenhum gerenciador de arquivos está disponível."_s);
        }
        settle();
        if (!shown.isEmpty())
            QCOMPARE(model.fileMessage(), saved);
        QCOMPARE(manager.shown.size(), shown == u"pacote" ? 1 : 0);
        QCOMPARE(m_desktop.launches().size(), launched + (shown == u"pasta" ? 1 : 0));

        // A package gone since shows nothing, and says nothing.
        QVERIFY(QDir(package).removeRecursively());
        const std::optional<QString> before = model.fileMessage();
        model.revealNotebook();
        settle();
        QCOMPARE(manager.shown.size(), shown == u"pacote" ? 1 : 0);
        QCOMPARE(m_desktop.launches().size(), launched + (shown == u"pasta" ? 1 : 0));
        QCOMPARE(model.fileMessage(), before);
    }
};

QTEST_MAIN(AppModelFilesTest)
#include "AppModelFilesTest.moc"
