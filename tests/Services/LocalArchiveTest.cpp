/*
 * Exercises a local archive that keeps notebooks, per-notebook production lists and production
 * details as compact JSON files under a root folder. Each account gets its own scoped archive, in
 * a folder named by a digest of the service address and token. The tests build fixtures with the
 * helpers below and save them through the archive. They then inspect the files with stat,
 * directory walks and raw reads before loading them back. They cover layout, permissions, round
 * trips, damaged or oversized copies that load as nothing, ids refused with ArchiveError, and save
 * failures that reach the caller.
 */
#include "Services/LocalArchive.h"

#include "Services/AnswerLimits.h"
#include "Testing/StallWatch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Zozodadi;

namespace {

// A fixed UTC instant with whole seconds, so encoded dates can be matched as literal text such as
// "2024-05-01T12:34:56Z".
const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC);

// updatedAt lands two days after may1; the "date that does not parse" row finds and replaces
// exactly that 2024-05-03 text.
Notebook notebook(const QString& id)
{
    return { .id = id,
        .title = QStringLiteral("Revolução Industrial"),
        .externalProcessing = true,
        .createdAt = may1,
        .updatedAt = may1.addDays(2) };
}

// The duration 734.5 is not whole, so a round trip of a list also compares a fractional double.
Production production(const QString& id)
{
    return { .id = id,
        .notebookId = QStringLiteral("nb_1"),
        .missionId = QStringLiteral("job_1"),
        .format = QStringLiteral("podcast"),
        .variant = QStringLiteral("entrevista"),
        .title = QStringLiteral("O vapor"),
        .duration = 734.5,
        .createdAt = may1 };
}

ProductionDetail detail(const QString& id)
{
    // A single turn whose end 2.5 is written next to its kind "fala" in the encoded text; the "a
    // turn without its end" row depends on those two keys sitting side by side.
    ProductionTurn turn { .voice = QStringLiteral("host"),
        .kind = QStringLiteral("fala"),
        .text = QStringLiteral("Bem-vindos."),
        .start = 0,
        .end = 2.5,
        .passageIds = {} };
    // One chapter holding that one turn; the detail's own id names its file, and unsafeIDs passes
    // the unsafe id through here.
    return { .id = id,
        .notebookId = QStringLiteral("nb_1"),
        .missionId = QStringLiteral("job_1"),
        .format = QStringLiteral("podcast"),
        .variant = QStringLiteral("conversa"),
        .title = QStringLiteral("O vapor"),
        .duration = 60,
        .createdAt = may1,
        .chapters = { { .unitId = QStringLiteral("u1"),
            .title = QStringLiteral("Abertura"),
            .start = 0,
            .end = 2.5,
            .turns = { turn } } } };
}

// The permission bits of a path, as stat reports them.
int mode(const QString& path)
{
    struct stat info { };
    // A path stat cannot reach reads as -1, which matches no expected mode, so a missing file
    // fails the comparison instead of passing as some mode.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
    // so a folder reads as 0700 rather than 040700.
    return int(info.st_mode & 07777);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so fixtures can be planted in folders the archive has not
    // created yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY inside a void helper only returns from the helper; the calling test is already
    // marked failed but keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, which tests compare against rather
    // than treating as an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below `root`, relative, sorted.
QStringList tree(const QString& root)
{
    QStringList entries;
    // Hidden is included so dot files count too; the walk's order depends on the filesystem, hence
    // the sort before returning.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// The productions folder's name, with its two accented letters written as precomposed escapes;
// layoutAndRoundTrip checks the archive's own path keeps this NFC form.
const QString productions = QStringLiteral("Produ\u00e7\u00f5es");

// `bytes` with `from` replaced; a fixture whose text lacks `from` is a broken test.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // qFatal ends the whole test process, so an edit that finds nothing to replace cannot quietly
    // leave the fixture intact and pass for the wrong reason.
    if (!bytes.contains(from))
        qFatal("fixture lacks %s", from.constData());
    return bytes.replace(from, to);
}

} // namespace

class LocalArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Digests computed with sha256sum over the text the key is made from.
    void accountKey_data()
    {
        QTest::addColumn<QString>("serviceURL");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("key");
        const QString api = QStringLiteral("https://api.daziziv.studio/zozodadi-api");
        const QString first = QStringLiteral("e2061317e9d95fa8d74a3bd28f2cf60fa9dc9d2b8a3bc37469112dd9acb2de3b");
        // The three rows sharing `first` show that slashes at either end of the address are
        // dropped before hashing, so those addresses share one account folder.
        QTest::newRow("address and token") << api << QStringLiteral("token-1") << first;
        QTest::newRow("one trailing slash") << api + u'/' << QStringLiteral("token-1") << first;
        QTest::newRow("slashes at both ends")
            << QStringLiteral("//") + api + QStringLiteral("///") << QStringLiteral("token-1") << first;
        QTest::newRow("other token") << api << QStringLiteral("token-2")
                                     << QStringLiteral(
                                            "69fde10160316e62ae873456aec16af1cae3c19c9790a97499699b5c411592a8");
        QTest::newRow("empty token: address and a line feed")
            << api + u'/' << QString()
            << QStringLiteral("69fed7eba87676fa8145eb46599ccb362a7116c7a680916d916dc6a03e0f9809");
        // A leading space and upper-case letters are not dropped, so each of these rows gets a
        // digest of its own.
        QTest::newRow("leading space kept")
            << u' ' + api << QStringLiteral("token-1")
            << QStringLiteral("6abfedadfde034c11c5b42025f6b37e84145eff98e56d08e1f83412f624a11a1");
        QTest::newRow("letter case kept")
            << QStringLiteral("HTTPS://api.daziziv.studio/zozodadi-api") << QStringLiteral("token-1")
            << QStringLiteral("a066142e083350bc2ec0b1416be3b943e01c1cf132361171f7f8b3967b447455");
        QTest::newRow("token not trimmed")
            << QStringLiteral("http://127.0.0.1:8080/api") << QStringLiteral("token with spaces ")
            << QStringLiteral("a2b1e9c8922a04a7f9438147d1fc56165c3cf8dcbab4137c26f469d8c965cfe0");
        QTest::newRow("UTF-8 of both texts")
            << QStringLiteral("https://exemplo.com.br/produção") << QStringLiteral("çãõ")
            << QStringLiteral("3c27f76101a5992a71560725ed2b66e77a07a5d0c9e69f38970847c862d4943c");
    }
    void accountKey()
    {
        QFETCH(QString, serviceURL);
        QFETCH(QString, token);
        QFETCH(QString, key);
        const LocalArchive base(QStringLiteral("/base/Zozodadi"));
        // Only the path is compared, so the base folder never has to exist; the key is the single
        // component under Contas.
        QCOMPARE(base.scoped(serviceURL, token).directory(), QStringLiteral("/base/Zozodadi/Contas/") + key);
    }

    // Loads create nothing; the first save of an account makes the whole
    // chain of folders owner-only and the file 0600, whatever the umask.
    void freshTree()
    {
        QTemporaryDir home;
        const QString root = home.filePath(QStringLiteral("data/Zozodadi"));
        const LocalArchive account = LocalArchive(root).scoped(QStringLiteral("https://a"), QStringLiteral("t"));

        // Loading from a tree that does not exist gives empty results and no copy, and the empty
        // walk that follows shows the loads created nothing on disk.
        QVERIFY(account.loadNotebooks().isEmpty());
        QVERIFY(account.loadProductions(QStringLiteral("nb_1")).isEmpty());
        QVERIFY(!account.loadProduction(QStringLiteral("prod_1")));
        QVERIFY(tree(home.path()).isEmpty());

        // data is created ahead as 0755 so it can be told apart from the folders the save creates
        // beneath it.
        QDir().mkpath(home.filePath(QStringLiteral("data")));
        QFile::setPermissions(home.filePath(QStringLiteral("data")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // With the umask at 0, anything the archive did not set itself would come out wide open,
        // so 0700 folders and a 0600 file prove it sets the modes. The mask is restored at once so
        // later steps use the usual one.
        const mode_t previous = ::umask(0);
        account.saveNotebooks({ notebook(QStringLiteral("nb_1")) });
        ::umask(previous);

        QCOMPARE(mode(root), 0700);
        QCOMPARE(mode(root + QStringLiteral("/Contas")), 0700);
        QCOMPARE(mode(account.directory()), 0700);
        QCOMPARE(mode(account.directory() + QStringLiteral("/notebooks.json")), 0600);
        // A folder that already existed keeps its own permissions.
        QCOMPARE(mode(home.filePath(QStringLiteral("data"))), 0755);

        // The productions folder first appears with the first detail save and gets the same
        // owner-only mode as the account folders.
        account.saveProduction(detail(QStringLiteral("prod_1")));
        QCOMPARE(mode(account.productionsDirectory()), 0700);
        QCOMPARE(mode(account.productionsDirectory() + QStringLiteral("/prod_1.json")), 0600);
    }

    void layoutAndRoundTrip()
    {
        QTemporaryDir home;
        // An unscoped archive writes straight into home, so the tree below can be compared with
        // bare relative names.
        const LocalArchive archive(home.path());
        const QList<Notebook> notebooks { notebook(QStringLiteral("nb_1")), notebook(QStringLiteral("nb_2")) };
        const QList<Production> list { production(QStringLiteral("prod_1")) };

        archive.saveNotebooks(notebooks);
        archive.saveProductions(list, QStringLiteral("nb_1"));
        archive.saveProduction(detail(QStringLiteral("prod_1")));

        // Notebooks sit at the root, each notebook's list sits under Cadernos as
        // <id>-producoes.json, and details sit in the productions folder as <id>.json. nb_2 has no
        // list file because only nb_1's list was saved.
        QCOMPARE(tree(home.path()),
            (QStringList { QStringLiteral("Cadernos"), QStringLiteral("Cadernos/nb_1-producoes.json"), productions,
                productions + QStringLiteral("/prod_1.json"), QStringLiteral("notebooks.json") }));
        QVERIFY(archive.productionsDirectory().endsWith(productions));
        const QString folder = archive.productionsDirectory();
        // Comparing with the NFC form catches a decomposed spelling, which on filesystems that do
        // not normalize would name a different folder.
        QCOMPARE(folder, folder.normalized(QString::NormalizationForm_C));
        // Exactly the coding's compact text: no pretty printing, whole seconds.
        QCOMPARE(
            readFile(home.filePath(QStringLiteral("notebooks.json"))), ContractCoding::encoder().encode(notebooks));
        QVERIFY(readFile(home.filePath(QStringLiteral("notebooks.json"))).contains("\"2024-05-01T12:34:56Z\""));

        QCOMPARE(archive.loadNotebooks(), notebooks);
        QCOMPARE(archive.loadProductions(QStringLiteral("nb_1")), list);
        QCOMPARE(archive.loadProduction(QStringLiteral("prod_1")), detail(QStringLiteral("prod_1")));
        // A notebook whose list was never saved loads as an empty list, not as an error.
        QVERIFY(archive.loadProductions(QStringLiteral("nb_2")).isEmpty());
    }

    // A replaced file is a new file: 0600 again after every write.
    void permissionsSetAfterEveryWrite()
    {
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        archive.saveNotebooks({});
        const QString path = home.filePath(QStringLiteral("notebooks.json"));
        // A copy loosened to 0604 from outside the archive; the next save must bring it back to
        // 0600.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QCOMPARE(mode(path), 0604);
        archive.saveNotebooks({ notebook(QStringLiteral("nb_1")) });
        QCOMPARE(mode(path), 0600);
    }

    // The file is named after the detail's own id, whatever id it was read by.
    void detailNamedAfterItsOwnID()
    {
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        // The file is planted under the name old while its content carries the id prod_9;
        // writeFile creates the productions folder on the way.
        writeFile(archive.productionsDirectory() + QStringLiteral("/old.json"),
            ContractCoding::encoder().encode(detail(QStringLiteral("prod_9"))));
        const std::optional<ProductionDetail> read = archive.loadProduction(QStringLiteral("old"));
        QVERIFY(read);
        // Saving what was read writes prod_9.json, so the saved copy is found by its content's id
        // from then on.
        archive.saveProduction(*read);
        QVERIFY(QFile::exists(archive.productionsDirectory() + QStringLiteral("/prod_9.json")));
        QCOMPARE(archive.loadProduction(QStringLiteral("prod_9")), read);
    }

    void unreadableCopiesReadAsNone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray notebooks = ContractCoding::encoder().encode(
            QList<Notebook> { notebook(QStringLiteral("nb_1")), notebook(QStringLiteral("nb_2")) });
        const QByteArray list = ContractCoding::encoder().encode(
            QList<Production> { production(QStringLiteral("p1")), production(QStringLiteral("p2")) });
        const QByteArray one = ContractCoding::encoder().encode(detail(QStringLiteral("prod_1")));
        const QString listFile = QStringLiteral("Cadernos/nb_1-producoes.json");
        const QString detailFile = productions + QStringLiteral("/prod_1.json");

        // Half the encoded text leaves the JSON unclosed.
        QTest::newRow("notebooks cut short")
            << QStringLiteral("notebooks.json") << notebooks.left(notebooks.size() / 2);
        QTest::newRow("notebooks not JSON") << QStringLiteral("notebooks.json") << QByteArray("\x89PNG\r\n");
        QTest::newRow("notebooks empty") << QStringLiteral("notebooks.json") << QByteArray();
        QTest::newRow("notebooks: a date that does not parse")
            << QStringLiteral("notebooks.json") << replaced(notebooks, "2024-05-03T12:34:56Z", "ontem");
        // Only the second element loses its id, yet the whole list is expected to load empty, not
        // as the one surviving element.
        QTest::newRow("list: one element without its id") << listFile << replaced(list, "\"id\":\"p2\",", "");
        // A single object where a list is expected.
        QTest::newRow("list: an object, not a list")
            << listFile << ContractCoding::encoder().encode(production(QStringLiteral("p1")));
        QTest::newRow("detail: a turn without its end")
            << detailFile << replaced(one, "\"end\":2.5,\"kind\":\"fala\",", "\"kind\":\"fala\",");
        // A stray "]" after an otherwise valid document.
        QTest::newRow("detail: trailing garbage") << detailFile << one + "]";
        // The same detail, spaced out past what the service may send for one.
        QTest::newRow("detail: larger than any answer")
            << detailFile
            << one.left(one.size() - 1) + QByteArray(AnswerLimits::production + 1 - one.size(), ' ') + one.right(1);
    }
    void unreadableCopiesReadAsNone()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        writeFile(home.filePath(file), bytes);

        // Each row damages only one of the three files and leaves the other two absent, so all
        // three loads are expected to come back empty.
        QVERIFY(archive.loadNotebooks().isEmpty());
        QVERIFY(archive.loadProductions(QStringLiteral("nb_1")).isEmpty());
        QVERIFY(!archive.loadProduction(QStringLiteral("prod_1")));

        // The next save replaces the bad copy.
        archive.saveNotebooks({ notebook(QStringLiteral("nb_1")) });
        archive.saveProductions({ production(QStringLiteral("p1")) }, QStringLiteral("nb_1"));
        archive.saveProduction(detail(QStringLiteral("prod_1")));
        // After the saves each copy loads again, so a bad copy does not block later writes to the
        // same path.
        QCOMPARE(archive.loadNotebooks().size(), 1);
        QCOMPARE(archive.loadProductions(QStringLiteral("nb_1")).size(), 1);
        QVERIFY(archive.loadProduction(QStringLiteral("prod_1")));
    }

    // A title as long as a hostile service once sent, stored whole by an
    // earlier start: read back cut, at once, and stored small again.
    void longTextsInACopyAreCut()
    {
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        Notebook huge = notebook(QStringLiteral("nb_1"));
        // The phrase is 15 characters and 16 UTF-8 bytes, because ã takes two. Repeated 1,433,600
        // times it makes 22,937,600 bytes of title, which is why the file exceeds 20 MB.
        huge.title = QStringLiteral("Ata da reunião ").repeated(1400 * 1024);
        const QString path = home.filePath(QStringLiteral("notebooks.json"));
        writeFile(path, ContractCoding::encoder().encode(QList<Notebook> { huge }));
        QVERIFY(QFileInfo(path).size() > 20 * 1000 * 1000);

        // The reading's own time on the processor: on a busy machine the
        // clock also runs while others have it.
        const qint64 before = StallWatch::threadMs();
        const QList<Notebook> read = archive.loadNotebooks();
        const qint64 spent = StallWatch::threadMs() - before;
        // The load may spend under a second of this thread's processor time on the 20 MB copy; on
        // failure the time spent is printed.
        QVERIFY2(spent < 1000, qPrintable(QString::number(spent)));
        QCOMPARE(read.size(), 1);
        // A cut title keeps maximumTextLength - 1 characters of the original plus an ellipsis, so
        // it is exactly maximumTextLength characters long.
        QCOMPARE(read.first().title, huge.title.left(ContractCoding::maximumTextLength - 1) + QStringLiteral("…"));
        // Saving the cut copy shrinks the file below 64 KiB. Reloading gives the same notebooks,
        // so a title already cut is not cut again.
        archive.saveNotebooks(read);
        QVERIFY(QFileInfo(path).size() < 64 * 1024);
        QCOMPARE(archive.loadNotebooks(), read);
    }

    void removeProduction()
    {
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        archive.saveProduction(detail(QStringLiteral("prod_1")));
        // A file with the same stem but another extension, which removal has to leave alone.
        writeFile(archive.productionsDirectory() + QStringLiteral("/prod_1.m4a"), "audio");

        archive.removeProduction(QStringLiteral("prod_1"));
        QVERIFY(!archive.loadProduction(QStringLiteral("prod_1")));
        QVERIFY(!QFile::exists(archive.productionsDirectory() + QStringLiteral("/prod_1.json")));
        // Its audio stays; a second removal finds nothing and says nothing.
        QVERIFY(QFile::exists(archive.productionsDirectory() + QStringLiteral("/prod_1.m4a")));
        archive.removeProduction(QStringLiteral("prod_1"));
        archive.removeProduction(QStringLiteral("never-saved"));
    }

    // An id that is not one safe path component reads as no copy, even when
    // the file it would name exists, and saving or removing with it touches
    // no file.
    void unsafeIDs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("bait"); // where the id would reach without the check
        QTest::newRow("climbs out") << QStringLiteral("../bait") << QStringLiteral("bait");
        QTest::newRow("into another folder") << QStringLiteral("../Cadernos/bait") << QStringLiteral("Cadernos/bait");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QString();
        QTest::newRow("dot") << QStringLiteral(".") << QString();
        QTest::newRow("dot dot") << QStringLiteral("..") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("NUL") << QString(QStringLiteral("prod") + QChar(0) + QStringLiteral("1")) << QString();
    }
    void unsafeIDs()
    {
        QFETCH(QString, id);
        QFETCH(QString, bait);
        QTemporaryDir home;
        const LocalArchive archive(home.path());
        // For ids that climb out, readable detail and list copies are planted where an unchecked
        // path would land, so a load that followed the id would find something.
        if (!bait.isEmpty()) {
            writeFile(home.filePath(bait + QStringLiteral(".json")),
                ContractCoding::encoder().encode(detail(QStringLiteral("prod_1"))));
            writeFile(home.filePath(bait + QStringLiteral("-producoes.json")),
                ContractCoding::encoder().encode(QList<Production> { production(QStringLiteral("p1")) }));
            // Both folders exist so that a climb such as "../bait" from either of them resolves to
            // a real path.
            QDir().mkpath(archive.productionsDirectory());
            QDir().mkpath(home.filePath(QStringLiteral("Cadernos")));
        }
        // A snapshot of the whole tree, compared at the end to show that refused saves and
        // removals changed nothing.
        const QStringList before = tree(home.path());

        QVERIFY(!archive.loadProduction(id));
        QVERIFY(archive.loadProductions(id).isEmpty());

        // True only when an ArchiveError of kind UnsafeName with a description is thrown.
        // Returning normally, or an ArchiveError of another kind, gives false. Any other exception
        // type escapes the lambda and fails the test.
        const auto refused = [&](auto&& operation) {
            try {
                operation();
            } catch (const ArchiveError& error) {
                return error.kind() == ArchiveError::Kind::UnsafeName && !error.description().isEmpty();
            }
            return false;
        };
        // detail(id) puts the unsafe id into the detail itself, which is what names its file.
        QVERIFY(refused([&] { archive.saveProduction(detail(id)); }));
        QVERIFY(refused([&] { archive.saveProductions({ production(QStringLiteral("p1")) }, id); }));
        QVERIFY(refused([&] { archive.removeProduction(id); }));
        QCOMPARE(tree(home.path()), before);
    }

    // Each step's failure reaches the caller, and a value JSON cannot carry
    // touches no folder.
    void saveFailures()
    {
        QTemporaryDir home;
        // A regular file named blocked, so creating blocked/Zozodadi must fail at the folder step.
        writeFile(home.filePath(QStringLiteral("blocked")), "a file where a folder should be");
        try {
            LocalArchive(home.filePath(QStringLiteral("blocked/Zozodadi"))).saveNotebooks({});
            QFAIL("saved under a file");
        } catch (const ArchiveError& error) {
            QCOMPARE(error.kind(), ArchiveError::Kind::Folder);
            QVERIFY(error.description().contains(QStringLiteral("blocked")));
        }

        const LocalArchive archive(home.filePath(QStringLiteral("Zozodadi")));
        // A folder at the notebooks.json path lets every folder step succeed and makes only the
        // write fail, which must report Kind::Write rather than Folder.
        QDir().mkpath(home.filePath(QStringLiteral("Zozodadi/notebooks.json")));
        try {
            archive.saveNotebooks({});
            QFAIL("saved over a folder");
        } catch (const ArchiveError& error) {
            QCOMPARE(error.kind(), ArchiveError::Kind::Write);
        }

        Production endless = production(QStringLiteral("p1"));
        // Infinity has no JSON number form, so the encoder throws EncodingError. Cadernos still
        // being absent afterwards shows encoding happens before any folder is made.
        endless.duration = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(
            ContractCoding::EncodingError, archive.saveProductions({ endless }, QStringLiteral("nb_1")));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Zozodadi/Cadernos"))));
    }

    void standardArchive()
    {
        QVERIFY(LocalArchive::standard().directory().endsWith(QStringLiteral("/Zozodadi")));
        // The same address on both calls shows standard() hands out one shared instance.
        QCOMPARE(&LocalArchive::standard(), &LocalArchive::standard());
    }
};

QTEST_GUILESS_MAIN(LocalArchiveTest)
#include "LocalArchiveTest.moc"
