#include "Models/StagingFolders.h"

#include "Models/NotebookFiles.h"
#include "PackageTesting.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"
#include "Testing/TelemetryTestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace PackageTesting;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::UTC);

const QList<Item> bundle { Item::makeFile("manifesto.json", R"({"versao":1})"), Item::makeFolder("fontes/"),
    Item::makeFile("fontes/a.txt", "primeira") };

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The user's disk: a new folder to save into, which holds no package anyone
// remembers, the temporary folder and the application's data folder.
struct Disk {
    FakeService service;
    QTemporaryDir root;
    QString folder = root.filePath(u"Novos"_s);
    QString temporary = root.filePath(u"tmp"_s);
    QString list = root.filePath(u"dados/salvamentos-em-curso.json"_s);
    TelemetryTesting::TemporarySettings stored;
    ServiceClient client { ServiceConfiguration { service.url(), u"token"_s } };

    Disk()
    {
        QDir().mkpath(folder);
        QDir().mkpath(temporary);
    }

    // The files of one start of the application.
    NotebookFiles files() const
    {
        return NotebookFiles(stored.settings, { temporary, root.filePath(u"Icones"_s), list });
    }
    QString package() const { return folder + u"/Meu caderno.zozodadi"_s; }
    QStringList listed() const { return StagingFolders(list).paths(); }
};

// What a save killed while unpacking leaves: its staging folder, closed to
// everyone else, holding part of the package.
void leaveStaging(const QString& path, const QStringList& inside)
{
    QVERIFY(QDir().mkdir(path));
    for (const QString& item : inside)
        writeFile(path + u'/' + item, "x");
    QVERIFY(QFile::setPermissions(path, ownerOnly));
}

} // namespace

// Where saves make their staging folders is listed before they begin, so
// that a save killed half-way into a folder nobody remembers leaves nothing
// behind past the next start.
class StagingFoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While the service is still sending the bundle, the list already names
    // the staging folder the save will make beside the package (readable by
    // the user alone); once the save is over, well or not, it names nothing.
    void aSaveIsListedUntilItEnds_data()
    {
        QTest::addColumn<FakeResponse>("bundle");
        QTest::newRow("the save succeeds") << FakeResponse::text(200, makeZip(bundle), "application/zip");
        QTest::newRow("the save fails") << FakeResponse::json(500, R"({"detail":"falhou"})");
    }
    void aSaveIsListedUntilItEnds()
    {
        QFETCH(FakeResponse, bundle);
        Disk disk;
        disk.service.route("GET", "/v1/notebooks/nb-1/bundle", FakeResponse::held(bundle));
        NotebookFiles files = disk.files();
        const Notebook notebook { .id = u"nb-1"_s,
            .title = u"Meu caderno"_s,
            .externalProcessing = false,
            .createdAt = may1,
            .updatedAt = may1 };
        QCoro::Task<void> saving = files.write(notebook, disk.package(), disk.client, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(disk.service.heldCount(), 1, 15000);
        const QStringList listed = disk.listed();
        QCOMPARE(listed.size(), 1);
        const QFileInfo staging(listed.first());
        QCOMPARE(staging.absolutePath(), disk.folder);
        QVERIFY2(staging.fileName().startsWith(u".zozodadi-"_s), qPrintable(staging.fileName()));
        QVERIFY(!QUuid::fromString(staging.fileName().mid(10)).isNull());
        QCOMPARE(QFile::permissions(disk.list) & 0x0077, QFile::Permissions());

        QCOMPARE(disk.service.releaseHeld(), 1);
        try {
            runTask(std::move(saving));
        } catch (...) {
        }
        QCOMPARE(QFileInfo::exists(disk.package()), bundle.status == 200);
        QCOMPARE(disk.listed(), QStringList());
        QCOMPARE(
            entries(disk.folder), bundle.status == 200 ? QStringList { u"Meu caderno.zozodadi"_s } : QStringList());
    }

    // The next start clears every staging folder listed, in whatever folder,
    // and the list then keeps only those that stay: a folder beyond doubt of
    // ours goes, anything else is left as it is.
    void theNextStartClearsEveryListedFolder_data()
    {
        QTest::addColumn<QString>("name"); // {id}: a new UUID
        QTest::addColumn<bool>("made");
        QTest::addColumn<QStringList>("inside");
        QTest::addColumn<bool>("stays");
        const QString ours = u".zozodadi-{id}"_s;
        QTest::newRow("killed while unpacking")
            << ours << true << QStringList { u"Meu caderno.zozodadi/manifesto.json"_s } << false;
        QTest::newRow("killed before unpacking") << ours << true << QStringList() << false;
        QTest::newRow("killed before making it") << ours << false << QStringList() << false;
        QTest::newRow("a file of the user's inside") << ours << true << QStringList { u"notas.txt"_s } << true;
        QTest::newRow("not named as ours") << u"Meu caderno"_s << true << QStringList() << true;
    }
    void theNextStartClearsEveryListedFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, made);
        QFETCH(QStringList, inside);
        QFETCH(bool, stays);
        Disk disk;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = disk.folder + u'/' + QString(name).replace(u"{id}"_s, uuid);
        // A second save killed in another folder, at another time.
        const QString other
            = disk.root.filePath(u"outra/.zozodadi-"_s) + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(QDir().mkpath(QFileInfo(other).path()));
        QVERIFY(StagingFolders(disk.list).add(path));
        QVERIFY(StagingFolders(disk.list).add(other));
        if (made)
            leaveStaging(path, inside);
        leaveStaging(other, { u"Outro.zozodadi/manifesto.json"_s });

        QFuture<void> clearing = disk.files().removeLeftovers();
        clearing.waitForFinished();
        QCOMPARE(QFileInfo::exists(path), stays);
        QVERIFY(!QFileInfo::exists(other));
        QCOMPARE(disk.listed(), stays ? QStringList { path } : QStringList());
        QCOMPARE(QFileInfo::exists(disk.list), stays);
    }

    // The list is read with care: a file that is no list, or too large to
    // be one, reads as empty and is replaced by the next save's; at most
    // maximumPaths are kept, the newest.
    void theListIsBounded_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("a list") << QByteArray(R"(["/a/.zozodadi-1","/b/.zozodadi-2"])")
                                << QStringList { u"/a/.zozodadi-1"_s, u"/b/.zozodadi-2"_s };
        QTest::newRow("not JSON") << QByteArray("[\"/a") << QStringList();
        QTest::newRow("not a list") << QByteArray(R"({"a":"/a"})") << QStringList();
        QTest::newRow("a number among the paths") << QByteArray(R"(["/a",2])") << QStringList();
        QTest::newRow("an empty path") << QByteArray(R"(["/a",""])") << QStringList();
        QTest::newRow("too large") << QByteArray("[\"/a\"" + QByteArray(StagingFolders::maximumBytes, ' ') + "]")
                                   << QStringList();
    }
    void theListIsBounded()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, read);
        Disk disk;
        writeFile(disk.list, stored);
        QCOMPARE(disk.listed(), read);
        QVERIFY(StagingFolders(disk.list).add(u"/c/.zozodadi-3"_s));
        QCOMPARE(disk.listed(), read + QStringList { u"/c/.zozodadi-3"_s });

        QStringList many;
        for (qsizetype i = 0; i <= StagingFolders::maximumPaths; ++i) {
            many << u"/n/.zozodadi-%1"_s.arg(i);
            QVERIFY(StagingFolders(disk.list).add(many.constLast()));
        }
        QCOMPARE(disk.listed(), many.mid(many.size() - StagingFolders::maximumPaths));
    }
};

QTEST_MAIN(StagingFoldersTest)
#include "StagingFoldersTest.moc"
