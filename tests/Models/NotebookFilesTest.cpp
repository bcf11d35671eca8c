#include "Models/NotebookFiles.h"

#include "Look/Icons/IconArt.h"
#include "Models/Contracts/ContractCoding.h"
#include "Models/NotebookFileError.h"
#include "Models/PackageArchive.h"
#include "PackageTesting.h"
#include "Services/ServiceError.h"
#include "Testing/FakeService.h"
#include "Testing/ScriptedFilePanels.h"
#include "Testing/TaskRunner.h"
#include "Testing/TelemetryTestSupport.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace PackageTesting;

namespace {

const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::UTC);

Notebook notebook(const QString& id)
{
    return { .id = id, .title = u"Caderno "_s + id, .externalProcessing = false, .createdAt = may1, .updatedAt = may1 };
}

const QList<Item> firstBundle { Item::makeFile("manifesto.json", R"({"versao":1})"), Item::makeFolder("fontes/"),
    Item::makeFile("fontes/a.txt", "primeira") };
const QList<Item> secondBundle { Item::makeFile("manifesto.json", R"({"versao":2})"), Item::makeFolder("conversas/"),
    Item::makeFile("conversas/c.json", "[]") };

template <class T> Failure taskFailure(QCoro::Task<T> task)
{
    return failureOf([&] { runTask(std::move(task)); });
}

// The user's disk: a documents folder to save into, the temporary folder the
// registry works in, and its icons folder, all in one temporary folder.
struct Fixture {
    FakeService service;
    QTemporaryDir disk;
    QString documents = disk.filePath(u"Documentos"_s);
    QString temporary = disk.filePath(u"tmp"_s);
    QString icons = disk.filePath(u"cache/Icones"_s);
    TelemetryTesting::TemporarySettings stored;
    NotebookFiles files { stored.settings, { temporary, icons } };
    ServiceClient client { ServiceConfiguration { service.url(), u"token"_s } };

    Fixture()
    {
        QDir().mkpath(documents);
        QDir().mkpath(temporary);
    }

    QString package(const QString& name = u"Meu caderno"_s) const { return documents + u'/' + name + u".zozodadi"_s; }

    void routeBundle(const QString& id, FakeResponse response)
    {
        service.route("GET", "/v1/notebooks/" + id.toUtf8() + "/bundle", std::move(response));
    }
    void routeBundle(const QString& id, const QList<Item>& items)
    {
        routeBundle(id, FakeResponse::text(200, makeZip(items), "application/zip"));
    }

    QMap<QString, QByteArray> expected(const QList<Item>& items) const { return zipEntries(makeZip(items)); }

    // Nothing of a save or open is left behind: no working folder, nothing
    // beside the packages.
    bool clean(const QStringList& packages) const
    {
        return entries(temporary).isEmpty() && entries(documents) == packages;
    }
};

} // namespace

class NotebookFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The bundle unpacked where asked, remembered, and nothing left behind.
    void writeUnpacksTheBundleAndRemembersIt()
    {
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        const QString package = fixture.package();
        runTask(fixture.files.write(notebook(u"nb-1"_s), package, fixture.client, std::nullopt));

        QCOMPARE(folderContents(package), fixture.expected(firstBundle));
        QCOMPARE(fixture.files.paths(), (QHash<QString, QString> { { u"nb-1"_s, package } }));
        QCOMPARE(fixture.files.url(u"nb-1"_s), QUrl::fromLocalFile(package));
        QVERIFY(fixture.clean({ u"Meu caderno.zozodadi"_s }));
    }

    // Nothing of the old contents survives a write over a package, not even
    // a folder its owner made read-only (the case runs as a plain user, whom
    // modes bind).
    void writeReplacesTheWholePackage()
    {
        const AsPlainUser user;
        QVERIFY2(user.acting(), "a process run as root could not act as a plain user");
        Fixture fixture;
        const QString package = fixture.package();
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), package, fixture.client, std::nullopt));
        writeFile(package + u"/fontes/do usuário.txt"_s, "algo meu");
        QCOMPARE(::chmod(QFile::encodeName(package + u"/fontes"_s).constData(), 0500), 0);

        fixture.routeBundle(u"nb-1"_s, secondBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), package, fixture.client, std::nullopt));
        QCOMPARE(folderContents(package), fixture.expected(secondBundle));
        QVERIFY(fixture.clean({ u"Meu caderno.zozodadi"_s }));
    }

    // A save that fails before the package is in place leaves the old
    // package, the remembered place and the icons as they were, and nothing
    // of its own: also when the old package holds a read-only folder, and
    // when it stopped half-way after it had written one. The case runs as a
    // plain user, whom modes bind, even when the tests run as root.
    void failedWriteKeepsTheOldPackage_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("export refused") << FakeResponse::json(500, R"({"detail":"falhou"})") << int(Failure::service)
                                        << QString();
        QTest::newRow("export cut") << FakeResponse::cutHalfway(200, makeZip(secondBundle)) << int(Failure::other)
                                    << QString();
        QTest::newRow("not a zip") << FakeResponse::text(200, "isto não é um zip", "application/zip")
                                   << int(Failure::tool) << toolLead;
        QTest::newRow("hostile zip") << FakeResponse::text(200,
            makeZip({ Item::makeFile("manifesto.json", "{}"), Item::makeFile("../../fora.txt", "x") }),
            "application/zip") << int(Failure::tool)
                                     << toolLead + u"o arquivo traz um item fora da pasta do caderno: ../../fora.txt"_s;
        // Stopped half-way, after a read-only folder and a file were written.
        QTest::newRow("bomb") << FakeResponse::text(200,
            makeZip({ Item::makeFolder("fontes/", 0555), Item::makeFile("fontes/a.txt", "a", 0444),
                Item::makeFile("zeros", QByteArray(8 * 1024 * 1024, '\0')) }),
            "application/zip") << int(Failure::tool)
                              << toolLead + QString::fromUtf16(PackageArchive::tooLargeText);
    }
    void failedWriteKeepsTheOldPackage()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const AsPlainUser user;
        QVERIFY2(user.acting(), "a process run as root could not act as a plain user");
        Fixture fixture;
        const QString package = fixture.package();
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), package, fixture.client, std::nullopt));
        QDir(fixture.icons).removeRecursively();
        const QByteArray readOnly = QFile::encodeName(package + u"/fontes"_s);
        QCOMPARE(::chmod(readOnly.constData(), 0500), 0);
        const auto openUp = qScopeGuard([&] { ::chmod(readOnly.constData(), 0700); });

        fixture.routeBundle(u"nb-1"_s, answer);
        for (const QString& destination : { package, fixture.package(u"Outro"_s) }) {
            const Failure failure
                = taskFailure(fixture.files.write(notebook(u"nb-1"_s), destination, fixture.client, FormatKind::aula));
            QCOMPARE(int(failure.kind), kind);
            QVERIFY2(failure.text.startsWith(text), qPrintable(failure.text));
            QCOMPARE(folderContents(package), fixture.expected(firstBundle));
            QCOMPARE(fixture.files.paths(), (QHash<QString, QString> { { u"nb-1"_s, package } }));
            QVERIFY(fixture.clean({ u"Meu caderno.zozodadi"_s }));
            QVERIFY(!QFileInfo::exists(fixture.icons));
            QVERIFY(!QFileInfo::exists(fixture.disk.filePath(u"fora.txt"_s)));
        }
    }

    // What a save or an open killed half-way left: its working folder in the
    // temporary folder and its staging folder beside the package. At the
    // next start both go, beside every remembered package; nothing else
    // does: not a name we never give (however alike), not a folder open to
    // others, not a link, not one holding anything we do not put there, not
    // one a save under way holds, and never the one copy of a package.
    void leftoversGoAtTheNextStart_data()
    {
        QTest::addColumn<QString>("place"); // "documentos", "tmp" or "outra"
        QTest::addColumn<QString>("name"); // "{id}" stands for a new UUID
        QTest::addColumn<QStringList>("contents"); // files, and folders ending in "/"
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("special"); // "link", "locked" or ""
        QTest::addColumn<bool>("removed");
        const QString staging = u".zozodadi-{id}"_s;
        const QString working = u"zozodadi-{id}"_s;
        const QStringList unpacking { u"Meu caderno.zozodadi/fontes/"_s, u"Meu caderno.zozodadi/fontes/a.txt"_s };
        QTest::newRow("staging of a save cut while unpacking")
            << u"documentos"_s << staging << unpacking << 0700 << QString() << true;
        QTest::newRow("staging of another package, same folder")
            << u"documentos"_s << staging << QStringList { u"Outro.zozodadi/manifesto.json"_s } << 0700 << QString()
            << true;
        QTest::newRow("staging left empty") << u"documentos"_s << staging << QStringList() << 0700 << QString() << true;
        QTest::newRow("the old package set aside, the new one in place")
            << u"documentos"_s << staging
            << QStringList { u"anterior/manifesto.json"_s, u"Meu caderno.zozodadi/manifesto.json"_s } << 0700
            << QString() << true;
        QTest::newRow("the old package set aside, none in its place")
            << u"documentos"_s << staging
            << QStringList { u"anterior/manifesto.json"_s, u"Sumiu.zozodadi/manifesto.json"_s } << 0700 << QString()
            << false;
        QTest::newRow("a package set aside, which one unknown")
            << u"documentos"_s << staging << QStringList { u"anterior/manifesto.json"_s } << 0700 << QString() << false;
        QTest::newRow("a file of the user's inside")
            << u"documentos"_s << staging << unpacking + QStringList { u"notas.txt"_s } << 0700 << QString() << false;
        QTest::newRow("open to others") << u"documentos"_s << staging << unpacking << 0755 << QString() << false;
        QTest::newRow("a link") << u"documentos"_s << staging << unpacking << 0700 << u"link"_s << false;
        QTest::newRow("a save under way") << u"documentos"_s << staging << unpacking << 0700 << u"locked"_s << false;
        QTest::newRow("a name like ours") << u"documentos"_s << u".zozodadi-{id}-velho"_s << unpacking << 0700
                                          << QString() << false;
        QTest::newRow("a UUID in capitals") << u"documentos"_s << u".zozodadi-{ID}"_s << unpacking << 0700 << QString()
                                            << false;
        QTest::newRow("a working name beside a package")
            << u"documentos"_s << working << QStringList { u"caderno.zip"_s } << 0700 << QString() << false;
        QTest::newRow("beside no remembered package")
            << u"outra"_s << staging << unpacking << 0700 << QString() << false;
        QTest::newRow("working folder of a cut save")
            << u"tmp"_s << working << QStringList { u"caderno.zip"_s } << 0700 << QString() << true;
        QTest::newRow("working folder left empty") << u"tmp"_s << working << QStringList() << 0700 << QString() << true;
        QTest::newRow("working folder holding something else")
            << u"tmp"_s << working << QStringList { u"caderno.zip"_s, u"outro.zip"_s } << 0700 << QString() << false;
        QTest::newRow("a staging name in the temporary folder")
            << u"tmp"_s << staging << unpacking << 0700 << QString() << false;
        QTest::newRow("a working folder under way")
            << u"tmp"_s << working << QStringList { u"caderno.zip"_s } << 0700 << u"locked"_s << false;
    }
    void leftoversGoAtTheNextStart()
    {
        QFETCH(QString, place);
        QFETCH(QString, name);
        QFETCH(QStringList, contents);
        QFETCH(int, mode);
        QFETCH(QString, special);
        QFETCH(bool, removed);
        // As a plain user, whom the read-only folders inside bind.
        const AsPlainUser user;
        QVERIFY2(user.acting(), "a process run as root could not act as a plain user");
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), fixture.package(), fixture.client, std::nullopt));
        const QString other = fixture.disk.filePath(u"outra"_s);
        QVERIFY(QDir().mkpath(other));
        const QString folder = place == u"tmp"_s ? fixture.temporary : place == u"outra"_s ? other : fixture.documents;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = folder + u'/' + QString(name).replace(u"{id}"_s, uuid).replace(u"{ID}"_s, uuid.toUpper());
        // A link leads to a folder of the same looks elsewhere, which stays.
        const QString made = special == u"link"_s ? fixture.disk.filePath(u"alvo"_s) : path;
        QVERIFY(QDir().mkdir(made));
        for (const QString& item : contents) {
            if (item.endsWith(u'/'))
                QVERIFY(QDir().mkpath(made + u'/' + item));
            else
                writeFile(made + u'/' + item, "x");
        }
        // Whatever modes were left inside: a folder unpacked half-way may be
        // read-only.
        if (contents.contains(u"Meu caderno.zozodadi/fontes/"_s))
            QVERIFY(QFile::setPermissions(made + u"/Meu caderno.zozodadi/fontes"_s, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(::chmod(QFile::encodeName(made).constData(), mode_t(mode)), 0);
        if (special == u"link"_s)
            QVERIFY(QFile::link(made, path));
        int lock = -1;
        if (special == u"locked"_s) {
            lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
            QCOMPARE(::flock(lock, LOCK_EX), 0);
        }
        const QStringList decoys = entries(folder);

        QFuture<void> removing = fixture.files.removeLeftovers();
        removing.waitForFinished();
        if (lock >= 0)
            ::close(lock);

        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QStringList expected = decoys;
        if (removed)
            expected.removeAll(QFileInfo(path).fileName());
        QCOMPARE(entries(folder), expected);
        QCOMPARE(folderContents(fixture.package()), fixture.expected(firstBundle));
        if (special == u"link"_s)
            QCOMPARE(entries(made).size(), qsizetype(contents.isEmpty() ? 0 : 1));
        PackageArchive::removeAll(made);
    }

    // A save also clears what earlier saves of a package in its folder left,
    // before it makes its own folders, and whether it succeeds or not;
    // elsewhere it touches nothing.
    void aSaveClearsWhatEarlierSavesLeftBesideIt_data()
    {
        QTest::addColumn<FakeResponse>("bundle");
        QTest::newRow("the save succeeds") << FakeResponse::text(200, makeZip(firstBundle), "application/zip");
        QTest::newRow("the save fails") << FakeResponse::json(500, R"({"detail":"falhou"})");
    }
    void aSaveClearsWhatEarlierSavesLeftBesideIt()
    {
        QFETCH(FakeResponse, bundle);
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, bundle);
        const QString other = fixture.disk.filePath(u"outra"_s);
        QStringList left;
        for (const QString& folder : { fixture.documents, other }) {
            const QString path = folder + u"/.zozodadi-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
            writeFile(path + u"/Meu caderno.zozodadi/manifesto.json"_s, "{}");
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            left << path;
        }

        const Failure failure
            = taskFailure(fixture.files.write(notebook(u"nb-1"_s), fixture.package(), fixture.client, std::nullopt));
        QCOMPARE(failure.kind == Failure::none, bundle.status == 200);
        QVERIFY(!QFileInfo::exists(left.at(0)));
        QVERIFY(QFileInfo::exists(left.at(1)));
        QVERIFY(entries(fixture.temporary).isEmpty());
    }

    // A package is one item: nothing is saved inside one, however the place
    // is named, and the service is not even asked. A folder whose name only
    // resembles a package's is an ordinary folder.
    void writeRefusesAPlaceInsideAPackage_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("refusal");
        const QString inside = u"Não é possível salvar um caderno dentro de outro caderno (Antigo.zozodadi). "
                               "Escolha uma pasta fora dele."_s;
        QTest::newRow("in the package") << u"Antigo.zozodadi/Novo.zozodadi"_s << inside;
        QTest::newRow("in a folder of it") << u"Antigo.zozodadi/fontes/Novo.zozodadi"_s << inside;
        QTest::newRow("in a folder yet to be made") << u"Antigo.zozodadi/nova/Novo.zozodadi"_s << inside;
        QTest::newRow("through a link to it") << u"atalho/Novo.zozodadi"_s << inside;
        QTest::newRow("climbing back into it") << u"Outra/../Antigo.zozodadi/Novo.zozodadi"_s << inside;
        QTest::newRow("a look-alike folder") << u"Antigo.zozodadi.velho/Novo.zozodadi"_s << QString();
    }
    void writeRefusesAPlaceInsideAPackage()
    {
        QFETCH(QString, destination);
        QFETCH(QString, refusal);
        Fixture fixture;
        const QString old = fixture.package(u"Antigo"_s);
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), old, fixture.client, std::nullopt));
        QVERIFY(QFile::link(old, fixture.documents + u"/atalho"_s));
        QDir().mkpath(fixture.documents + u"/Outra"_s);
        QDir().mkpath(fixture.documents + u"/Antigo.zozodadi.velho"_s);
        fixture.routeBundle(u"nb-2"_s, secondBundle);
        fixture.service.clearRequests();

        const Failure failure = taskFailure(fixture.files.write(
            notebook(u"nb-2"_s), fixture.documents + u'/' + destination, fixture.client, std::nullopt));
        QCOMPARE(failure.text, refusal);
        QCOMPARE(fixture.service.requestCount(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(folderContents(old), fixture.expected(firstBundle));
        QCOMPARE(fixture.files.paths().contains(u"nb-2"_s), refusal.isEmpty());
    }

    // Folders that cannot be made fail the save before the service is asked.
    void unmakeableFoldersFail()
    {
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        const QString missing = fixture.disk.filePath(u"sumiu/Caderno.zozodadi"_s);
        Failure failure = taskFailure(fixture.files.write(notebook(u"nb-1"_s), missing, fixture.client, std::nullopt));
        QCOMPARE(int(failure.kind), int(Failure::file));
        QVERIFY2(failure.text.startsWith(u"Não foi possível criar a pasta "_s), qPrintable(failure.text));

        QVERIFY(QDir(fixture.temporary).removeRecursively());
        failure
            = taskFailure(fixture.files.write(notebook(u"nb-1"_s), fixture.package(), fixture.client, std::nullopt));
        QCOMPARE(int(failure.kind), int(Failure::file));
        QCOMPARE(fixture.service.requestCount(), 1);
        QVERIFY(fixture.files.paths().isEmpty());
    }

    // Writing a package (saving) and reading one (opening) each have their
    // lead; the archiver's text follows it, trimmed.
    void toolFailureWording_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("description");
        QTest::newRow("empty") << false << QString() << toolLead;
        QTest::newRow("blank") << false << u" \n\t"_s << toolLead;
        QTest::newRow("trimmed") << false << u"\n  Truncated ZIP file data\n"_s
                                 << toolLead + u"Truncated ZIP file data"_s;
        QTest::newRow("reading, empty") << true << QString() << readLead;
        QTest::newRow("reading, trimmed") << true << u" Permission denied\n"_s << readLead + u"Permission denied"_s;
    }
    void toolFailureWording()
    {
        QFETCH(bool, reading);
        QFETCH(QString, output);
        QFETCH(QString, description);
        const NotebookFileError error
            = reading ? NotebookFileError::readFailed(output) : NotebookFileError::toolFailed(output);
        QCOMPARE(error.kind(), NotebookFileError::Kind::toolFailed);
        QCOMPARE(error.description(), description);
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }

    // The service gets the package's contents at the top level of the zip
    // (links as links); the package is remembered for the notebook it names.
    void importUploadsTheContents()
    {
        Fixture fixture;
        const QString package = fixture.package();
        writeFile(package + u"/manifesto.json"_s, "{}");
        writeFile(package + u"/fontes/ação.pdf"_s, QByteArray(70 * 1024, 'p'));
        QVERIFY(QFile::link(u"ação.pdf"_s, package + u"/fontes/atalho"_s));
        QByteArray uploaded;
        const BundleImport answer { notebook(u"nb-9"_s), true };
        fixture.service.route("POST", "/v1/bundles", [&](const RecordedRequest& request) {
            uploaded = uploadedFile(request.body);
            return FakeResponse::json(200, ContractCoding::encoder().encode(answer));
        });

        QCOMPARE(runTask(fixture.files.importPackage(package + u'/', fixture.client)), answer);
        QCOMPARE(zipEntries(uploaded), folderContents(package));
        QCOMPARE(fixture.files.paths(), (QHash<QString, QString> { { u"nb-9"_s, package } }));
        QVERIFY(fixture.clean({ u"Meu caderno.zozodadi"_s }));
    }

    void failedImportRemembersNothing()
    {
        Fixture fixture;
        writeFile(fixture.package() + u"/manifesto.json"_s, "{}");
        fixture.service.route("POST", "/v1/bundles", FakeResponse::json(422, R"({"detail":"pacote inválido"})"));
        Failure failure = taskFailure(fixture.files.importPackage(fixture.package(), fixture.client));
        QCOMPARE(int(failure.kind), int(Failure::service));
        QVERIFY2(failure.text.contains(u"pacote inválido"_s), qPrintable(failure.text));

        failure = taskFailure(fixture.files.importPackage(fixture.package(u"Sumiu"_s), fixture.client));
        QCOMPARE(int(failure.kind), int(Failure::tool));
        QVERIFY2(failure.text.startsWith(readLead), qPrintable(failure.text));
        // A package that is a link to a folder elsewhere is not sent.
        writeFile(fixture.disk.filePath(u"longe/segredo.txt"_s), "segredo");
        QVERIFY(QFile::link(fixture.disk.filePath(u"longe"_s), fixture.package(u"Atalho"_s)));
        failure = taskFailure(fixture.files.importPackage(fixture.package(u"Atalho"_s), fixture.client));
        QCOMPARE(int(failure.kind), int(Failure::tool));
        QVERIFY2(failure.text.startsWith(readLead), qPrintable(failure.text));
        QVERIFY(QFile::remove(fixture.package(u"Atalho"_s)));
        // Nor one holding a link out of it: where it leads is the user's.
        writeFile(fixture.disk.filePath(u"segredo.txt"_s), "de fora");
        const QString leaking = fixture.package(u"Vazando"_s);
        writeFile(leaking + u"/manifesto.json"_s, "{}");
        QVERIFY(QFile::link(fixture.disk.filePath(u"segredo.txt"_s), leaking + u"/segredo"_s));
        failure = taskFailure(fixture.files.importPackage(leaking, fixture.client));
        QCOMPARE(int(failure.kind), int(Failure::tool));
        QCOMPARE(failure.text, readLead + u"o caderno traz um atalho que sai da pasta dele: segredo"_s);
        PackageArchive::removeAll(leaking);
        QVERIFY(QFile::remove(fixture.disk.filePath(u"segredo.txt"_s)));
        QCOMPARE(fixture.service.requestCount(), 1);
        QVERIFY(fixture.files.paths().isEmpty());
        QVERIFY(fixture.clean({ u"Meu caderno.zozodadi"_s }));
    }

    // Anything but a map of texts reads as nothing remembered.
    void rememberedPlacesRead_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("remembered");
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("a text") << QVariant(u"/x.zozodadi"_s) << 0;
        QTest::newRow("a list") << QVariant(QStringList { u"/x.zozodadi"_s }) << 0;
        QTest::newRow("a map with a number") << QVariant(QVariantMap { { u"a"_s, u"/a"_s }, { u"b"_s, 2 } }) << 0;
        QTest::newRow("a map of texts") << QVariant(QVariantMap { { u"a"_s, u"/a"_s }, { u"b"_s, u"/b"_s } }) << 2;
    }
    void rememberedPlacesRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, remembered);
        Fixture fixture;
        if (stored.isValid())
            fixture.stored.settings->setValue(NotebookFiles::key, stored);
        // As read back from the disk by the next run.
        fixture.stored.settings->sync();
        const NotebookFiles reread(
            std::make_shared<QSettings>(fixture.stored.settings->fileName(), QSettings::IniFormat), {});
        QCOMPARE(reread.paths().size(), remembered);
    }

    // A remembered package that was moved or deleted is not remembered.
    void urlOnlyWhileThePackageExists()
    {
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        const QString package = fixture.package();
        runTask(fixture.files.write(notebook(u"nb-1"_s), package, fixture.client, std::nullopt));
        QVERIFY(fixture.files.url(u"nb-1"_s));
        QVERIFY(!fixture.files.url(u"nb-2"_s));
        QVERIFY(QDir().rename(package, fixture.package(u"Movido"_s)));
        QVERIFY(!fixture.files.url(u"nb-1"_s));
        // The entry itself stays.
        QCOMPARE(fixture.files.paths().value(u"nb-1"_s), package);
    }

    void chooseLocationAsksForAPackage_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<std::optional<QString>>("location");
        QTest::newRow("cancelled") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("empty") << std::optional(QString()) << std::optional<QString>();
        QTest::newRow("package") << std::optional(u"/d/Nome.zozodadi"_s) << std::optional(u"/d/Nome.zozodadi"_s);
        QTest::newRow("no extension") << std::optional(u"/d/Nome"_s) << std::optional(u"/d/Nome.zozodadi"_s);
        QTest::newRow("other case") << std::optional(u"/d/Nome.ZOZODADI"_s)
                                    << std::optional(u"/d/Nome.ZOZODADI.zozodadi"_s);
    }
    void chooseLocationAsksForAPackage()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(std::optional<QString>, location);
        Fixture fixture;
        ScriptedFilePanels panels;
        panels.saveAnswers = { answer };
        Notebook named = notebook(u"nb-1"_s);
        // What would make the name read otherwise is dropped from it.
        named.title = u"Leituras\u202E 1/2\u200B\n"_s;
        QCOMPARE(fixture.files.chooseLocation(named, panels), location);
        QCOMPARE(panels.savesShown.size(), 1);
        const SavePanelOptions shown = panels.savesShown.constFirst();
        QCOMPARE(shown.title, u"Salvar caderno"_s);
        QCOMPARE(shown.contentTypes, QStringList { NotebookFiles::contentType });
        QCOMPARE(shown.suggestedName, u"Leituras 1-2.zozodadi"_s);
        QVERIFY(shown.canCreateFolders);
    }

    // The file manager's picture of a package is the document icon, with the
    // badge of the format it is given: at 512 pixels an accent disc centred
    // at (256, 364) with the format's symbol in the page's dark colour on it;
    // without a format the page is bare there.
    void iconCarriesTheFormatBadge_data()
    {
        QTest::addColumn<std::optional<FormatKind>>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("no format") << std::optional<FormatKind>() << u"Caderno.png"_s;
        QTest::newRow("podcast") << std::optional<FormatKind>(FormatKind::podcast) << u"Caderno-podcast.png"_s;
        QTest::newRow("radedavu") << std::optional<FormatKind>(FormatKind::radedavu) << u"Caderno-radedavu.png"_s;
    }
    void iconCarriesTheFormatBadge()
    {
        QFETCH(std::optional<FormatKind>, format);
        QFETCH(QString, file);
        Fixture fixture;
        fixture.routeBundle(u"nb-1"_s, firstBundle);
        runTask(fixture.files.write(notebook(u"nb-1"_s), fixture.package(), fixture.client, format));
        QCOMPARE(entries(fixture.icons), QStringList { file });
        QCOMPARE(fixture.files.iconFile(format), fixture.icons + u'/' + file);
        const QImage drawn(fixture.icons + u'/' + file);
        QCOMPARE(drawn.size(), QSize(512, 512));
        // On the disc, clear of the symbol.
        const QColor disc = drawn.pixelColor(196, 364);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
        };
        QVERIFY2(near(disc, IconArt::accent) == format.has_value(), qPrintable(disc.name()));
        if (!format) {
            QVERIFY2(disc.red() < 60 && disc.green() < 60 && disc.blue() < 60, qPrintable(disc.name()));
            return;
        }
        // The symbol: dark strokes inside the disc's middle.
        int dark = 0;
        for (int y = 330; y < 400; ++y) {
            for (int x = 221; x < 291; ++x)
                dark += near(drawn.pixelColor(x, y), IconArt::background);
        }
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    }

    // Each format has a symbol of its own on the badge.
    void badgesDifferByFormat()
    {
        const QImage podcast = QImage::fromData(IconArt::png(IconArt::documentIcon(512, FormatKind::podcast), 512));
        const QImage deck = QImage::fromData(IconArt::png(IconArt::documentIcon(512, FormatKind::radedavu), 512));
        QCOMPARE(podcast.size(), QSize(512, 512));
        QVERIFY(podcast.copy(221, 330, 70, 70) != deck.copy(221, 330, 70, 70));
        QCOMPARE(podcast.copy(0, 0, 512, 300), deck.copy(0, 0, 512, 300));
    }
};

QTEST_MAIN(NotebookFilesTest)
#include "NotebookFilesTest.moc"
