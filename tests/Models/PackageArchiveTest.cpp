#include "Models/PackageArchive.h"

#include "Models/NotebookFileError.h"
#include "PackageTesting.h"

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace PackageTesting;

Q_DECLARE_METATYPE(PackageArchive::Limits)

namespace {

// The mode bits of `path`, its link not followed.
int modeOf(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// A user other than root, for what root's rights would hide.
struct OtherUser {
    uid_t uid;
    gid_t gid;
};

OtherUser nobody()
{
    if (const passwd* entry = ::getpwnam("nobody"))
        return { entry->pw_uid, entry->pw_gid };
    return { 65534, 65534 };
}

// Sets the process's umask for the time of a scope.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask)
        : previous(::umask(mask))
    {
    }
    ~Umask() { ::umask(previous); }
};

// The archiver's failure text of `step`; a null text when it did not fail
// that way.
template <class Step> QString toolFailure(Step step)
{
    const Failure failure = failureOf(step);
    return failure.kind == Failure::tool ? failure.text : QString();
}

// A place to unpack into, with a neighbour holding a secret: whatever
// escapes the destination lands in or beside them.
struct Ground {
    QTemporaryDir top;
    QTemporaryDir elsewhere;
    QString outside = top.filePath(u"fora"_s);
    QString destination = top.filePath(u"pasta/destino"_s);
    QString zip = elsewhere.filePath(u"caderno.zip"_s);

    Ground()
    {
        writeFile(outside + u"/segredo.txt"_s, "segredo");
        QDir().mkpath(top.filePath(u"pasta"_s));
    }

    void unpack(const QList<Item>& items) const
    {
        writeFile(zip, makeZip(items));
        PackageArchive::unpack(zip, destination);
    }

    // Nothing was added or changed anywhere but inside the destination
    // (which a failed unpacking removes).
    bool untouchedOutside() const
    {
        QStringList beside = entries(top.filePath(u"pasta"_s));
        beside.removeAll(u"destino"_s);
        return entries(top.path()) == QStringList({ u"fora"_s, u"pasta"_s }) && beside.isEmpty()
            && folderContents(outside) == QMap<QString, QByteArray>({ { u"segredo.txt"_s, "segredo" } });
    }
};

} // namespace

class PackageArchiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Files, folders (empty ones too), names outside ASCII and links that
    // stay inside come out as they went in.
    void unpackTakesTheArchiveWhole()
    {
        Ground ground;
        ground.unpack({ Item::makeFolder("Fontes/"), Item::makeFile("Fontes/ação.txt", "trecho"),
            Item::makeFile("manifesto.json", R"({"v":1})"), Item::makeFile("vazio", ""), Item::makeFolder("nada/"),
            Item::makeLink("atalho", "Fontes/ação.txt"), Item::makeLink("nada/acima", "../Fontes"),
            Item::makeFile("./solto/arquivo", "x") });
        const QMap<QString, QByteArray> expected { { u"Fontes"_s, "/" }, { u"Fontes/ação.txt"_s, "trecho" },
            { u"manifesto.json"_s, R"({"v":1})" }, { u"vazio"_s, "" }, { u"nada"_s, "/" },
            { u"atalho"_s, "->Fontes/ação.txt" }, { u"nada/acima"_s, "->../Fontes" }, { u"solto"_s, "/" },
            { u"solto/arquivo"_s, "x" } };
        QCOMPARE(folderContents(ground.destination), expected);
        QVERIFY(ground.untouchedOutside());
    }

    // A hostile archive fails whole, and nothing lands or points outside.
    void unpackRefusesEscapes_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QString>("named");
        QTest::newRow("../evil") << QList { Item::makeFile("../evil", "x") } << u"../evil"_s;
        QTest::newRow("climbs from a folder") << QList { Item::makeFile("a/../../evil", "x") } << u"a/../../evil"_s;
        QTest::newRow("climbs and comes back")
            << QList { Item::makeFile("../destino/evil", "x") } << u"../destino/evil"_s;
        QTest::newRow("absolute path") << QList { Item::makeFile("/tmp/zozodadi-evil", "x") }
                                       << u"/tmp/zozodadi-evil"_s;
        QTest::newRow("link to an absolute path") << QList { Item::makeLink("senha", "/etc/passwd") } << u"senha"_s;
        QTest::newRow("link climbing out") << QList { Item::makeLink("fora", "../../fora") } << u"fora"_s;
        QTest::newRow("link climbing out of a folder")
            << QList { Item::makeLink("a/b", "../../fora/segredo.txt") } << u"a/b"_s;
        QTest::newRow("link then a file through it")
            << QList { Item::makeLink("saida", "../.."), Item::makeFile("saida/evil", "x") } << u"saida"_s;
        // Each link alone stays inside; together the last leads out.
        QTest::newRow("links chained out")
            << QList { Item::makeLink("c", "a/.."), Item::makeLink("a", "x"), Item::makeLink("x", ".") } << u"c"_s;
        QTest::newRow("link looping") << QList { Item::makeLink("p", "p") } << u"p"_s;
        // A link that stays inside is kept, but nothing is written through it.
        QTest::newRow("file through an inner link")
            << QList { Item::makeFolder("sub/"), Item::makeLink("d", "sub"), Item::makeFile("d/f", "x") } << u""_s;
    }
    void unpackRefusesEscapes()
    {
        QFETCH(QList<Item>, items);
        QFETCH(QString, named);
        Ground ground;
        const QString failure = toolFailure([&] { ground.unpack(items); });
        QVERIFY2(failure.startsWith(toolLead), qPrintable(failure));
        QVERIFY2(failure.endsWith(named), qPrintable(failure));
        QVERIFY(ground.untouchedOutside());
        QVERIFY(!QFileInfo::exists(ground.destination));
        QVERIFY(!QFileInfo::exists(u"/tmp/zozodadi-evil"_s));
    }

    // A small archive that unpacks into far more than it holds stops at the
    // first limit it passes, and nothing of it stays; just at a limit it
    // unpacks. The one entry of zeros expands more than 1000:1 and stops
    // under the standard limits.
    void unpackStopsAtItsLimits_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<PackageArchive::Limits>("limits");
        QTest::addColumn<bool>("unpacks");
        const PackageArchive::Limits standard = PackageArchive::standardLimits;
        const QByteArray half(512 * 1024, '\0');
        QList<Item> fourHalves;
        for (const char* name : { "a", "b", "c", "d" })
            fourHalves.append(Item::makeFile(name, half));
        QList<Item> elevenEntries { Item::makeFolder("pasta/") };
        for (int i = 0; i < 10; ++i)
            elevenEntries.append(Item::makeFile("pasta/" + QByteArray::number(i), "x"));

        QTest::newRow("bomb of zeros") << QList { Item::makeFile("manifesto.json", "{}"),
            Item::makeFile("zeros", QByteArray(8 * 1024 * 1024, '\0')) }
                                       << standard << false;
        QTest::newRow("total past the cap")
            << fourHalves << PackageArchive::Limits { 2 * 1024 * 1024 - 1, 100, 1000, 1 << 20 } << false;
        QTest::newRow("total at the cap")
            << fourHalves << PackageArchive::Limits { 2 * 1024 * 1024, 100, 1000, 1 << 20 } << true;
        QTest::newRow("entries past the cap")
            << elevenEntries << PackageArchive::Limits { standard.bytes, 10, 1000, 1 << 20 } << false;
        QTest::newRow("entries at the cap")
            << elevenEntries << PackageArchive::Limits { standard.bytes, 11, 1000, 1 << 20 } << true;
        // Zeros of 512 KiB expand as much, but stay under where the ratio
        // is looked at.
        QTest::newRow("ratio not yet looked at") << fourHalves << standard << true;
    }
    void unpackStopsAtItsLimits()
    {
        QFETCH(QList<Item>, items);
        QFETCH(PackageArchive::Limits, limits);
        QFETCH(bool, unpacks);
        Ground ground;
        writeFile(ground.zip, makeZip(items));
        const QString failure = toolFailure([&] { PackageArchive::unpack(ground.zip, ground.destination, limits); });
        if (unpacks) {
            QCOMPARE(failure, QString());
            QCOMPARE(folderContents(ground.destination), zipEntries(makeZip(items)));
            return;
        }
        QCOMPARE(failure, toolLead + QString::fromUtf16(PackageArchive::tooLargeText));
        QVERIFY(!QFileInfo::exists(ground.destination));
        QCOMPARE(entries(ground.top.filePath(u"pasta"_s)), QStringList());
    }

    // The modes are ours whatever the archive stores and whatever the umask
    // lets through: folders 0700 (the destination, those the archive names
    // and those made on an entry's way), files 0600, no set-id or sticky
    // bit.
    void unpackGivesItsOwnModes_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("umask");
        QTest::newRow("usual") << 0755 << 0644 << 022;
        QTest::newRow("read-only") << 0555 << 0444 << 022;
        QTest::newRow("nothing allowed") << 0 << 0 << 022;
        QTest::newRow("set-id and sticky") << 07777 << 06777 << 022;
        QTest::newRow("umask denies the owner") << 0755 << 0644 << 0277;
    }
    void unpackGivesItsOwnModes()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, umask);
        Ground ground;
        writeFile(ground.zip,
            makeZip({ Item::makeFolder("fontes/", folderMode), Item::makeFile("fontes/a.txt", "a", fileMode),
                Item::makeFile("sem/pasta/propria.txt", "b", fileMode), Item::makeFolder("vazia/", folderMode),
                Item::makeLink("atalho", "fontes/a.txt") }));
        {
            const Umask mask { mode_t(umask) };
            PackageArchive::unpack(ground.zip, ground.destination);
        }
        const QMap<QString, int> expected { { u"."_s, 0700 }, { u"fontes"_s, 0700 }, { u"fontes/a.txt"_s, 0600 },
            { u"sem"_s, 0700 }, { u"sem/pasta"_s, 0700 }, { u"sem/pasta/propria.txt"_s, 0600 }, { u"vazia"_s, 0700 } };
        QMap<QString, int> modes;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            modes.insert(it.key(), modeOf(ground.destination + u'/' + it.key()));
        QCOMPARE(modes, expected);
        QCOMPARE(folderContents(ground.destination).value(u"atalho"_s), "->fontes/a.txt");
    }

    // What a failed save leaves must go, whatever its modes: as a user
    // other than root, whom no mode stops, a folder that denies its owner
    // writing or searching is opened up and removed with everything in
    // it; a link in it is removed, and what it points to stays.
    void removeAllTakesWhatModesWouldKeep()
    {
        QTemporaryDir top;
        const QString tree = top.filePath(u"arvore"_s);
        const QString outside = top.filePath(u"fora.txt"_s);
        writeFile(outside, "fora");
        writeFile(tree + u"/so-leitura/fechada/arquivo"_s, "x");
        writeFile(tree + u"/so-leitura/arquivo"_s, "y");
        QDir().mkpath(tree + u"/sem-busca/dentro"_s);
        QVERIFY(QFile::link(outside, tree + u"/so-leitura/atalho"_s));
        const OtherUser user = nobody();
        if (::getuid() == 0) {
            // The tree, and the folder that holds it, become the other
            // user's, as if that user had made them.
            for (const auto& entry :
                std::filesystem::recursive_directory_iterator(QFile::encodeName(tree).toStdString()))
                QCOMPARE(::lchown(entry.path().c_str(), user.uid, user.gid), 0);
            for (const QString& path : { tree, top.path() })
                QCOMPARE(::lchown(QFile::encodeName(path).constData(), user.uid, user.gid), 0);
        }
        for (const char* path : { "/so-leitura/fechada/arquivo", "/so-leitura/fechada", "/so-leitura/arquivo" })
            ::chmod(QFile::encodeName(tree + QString::fromLatin1(path)).constData(), 0);
        ::chmod(QFile::encodeName(tree + u"/so-leitura"_s).constData(), 0500);
        ::chmod(QFile::encodeName(tree + u"/sem-busca"_s).constData(), 0600);

        if (::getuid() == 0) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                    ::_exit(3);
                PackageArchive::removeAll(tree);
                struct stat status;
                ::_exit(::lstat(QFile::encodeName(tree).constData(), &status) == 0 ? 1 : 0);
            }
            int status = -1;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        } else {
            PackageArchive::removeAll(tree);
        }
        QVERIFY(!QFileInfo::exists(tree));
        QCOMPARE(entries(top.path()), QStringList { u"fora.txt"_s });
    }

    void unpackRefusesWhatIsNoZip()
    {
        Ground ground;
        writeFile(ground.zip, "isto não é um zip");
        const QString failure = toolFailure([&] { PackageArchive::unpack(ground.zip, ground.destination); });
        QVERIFY2(failure.size() > toolLead.size() && failure.startsWith(toolLead), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(ground.destination));
    }

    // The archiver words its failures in English; the user reads them in
    // Portuguese, after the lead of what it was doing: writing a package to
    // the disk, or reading one from it.
    void archiverFailuresAreWorded_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unpacking what is no zip") << 0 << toolLead << u"o pacote recebido não é um arquivo zip válido"_s;
        QTest::newRow("unpacking a zip that is gone") << 1 << toolLead << u"arquivo ou pasta inexistente"_s;
        QTest::newRow("packing into a folder that is gone") << 2 << readLead << u"arquivo ou pasta inexistente"_s;
    }
    void archiverFailuresAreWorded()
    {
        QFETCH(int, step);
        QFETCH(QString, lead);
        QFETCH(QString, reason);
        Ground ground;
        writeFile(ground.zip, "isto não é um zip");
        writeFile(ground.top.filePath(u"Caderno.zozodadi/manifesto.json"_s), "{}");
        const QString failure = toolFailure([&] {
            switch (step) {
            case 0:
                return PackageArchive::unpack(ground.zip, ground.destination);
            case 1:
                return PackageArchive::unpack(ground.elsewhere.filePath(u"sumiu.zip"_s), ground.destination);
            default:
                return PackageArchive::pack(
                    ground.top.filePath(u"Caderno.zozodadi"_s), ground.elsewhere.filePath(u"sumiu/caderno.zip"_s));
            }
        });
        QCOMPARE(failure, lead + reason);
    }

    // The contents at the top level; links within the package stored as
    // links, never as the file they point to; a pipe left out (reading it
    // would wait forever).
    void packStoresTheContentsAsTheyAre()
    {
        QTemporaryDir temporary;
        const QString package = temporary.filePath(u"Caderno.zozodadi"_s);
        writeFile(package + u"/manifesto.json"_s, "{}");
        writeFile(package + u"/Fontes/ação.pdf"_s, QByteArray(300 * 1024, 'p'));
        QDir().mkpath(package + u"/vazia"_s);
        QVERIFY(QFile::link(u"Fontes/ação.pdf"_s, package + u"/atalho"_s));
        QVERIFY(QFile::link(u"../vazia"_s, package + u"/Fontes/irmã"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(package + u"/cano"_s).constData(), 0600), 0);

        const QString zip = temporary.filePath(u"caderno.zip"_s);
        PackageArchive::pack(package, zip);
        QFile written(zip);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QMap<QString, QByteArray> stored = zipEntries(written.readAll());
        QMap<QString, QByteArray> expected = folderContents(package);
        expected.remove(u"cano"_s);
        QCOMPARE(stored, expected);
        QCOMPARE(stored.value(u"Fontes/irmã"_s), "->../vazia");

        // Packed and unpacked again, a folder comes back the same.
        const QString again = temporary.filePath(u"de volta"_s);
        QFile::remove(zip);
        QVERIFY(QFile::remove(package + u"/cano"_s));
        PackageArchive::pack(package, zip);
        PackageArchive::unpack(zip, again);
        QCOMPARE(folderContents(again), folderContents(package));
    }

    // A link that leads out of the package would send where it leads, a
    // place on the user's disk, to the service: the package is refused with
    // the link's name, as an unpacking refuses one, and no archive is left.
    void packRefusesLinksThatLeadOut_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::newRow("to an absolute path") << u"segredo"_s << u"@/segredo.txt"_s;
        QTest::newRow("climbing out") << u"Fontes/acima"_s << u"../../segredo.txt"_s;
        // Read by its letters it stays inside; the system goes up from where
        // the link "Fontes/ponte" (to the package itself) leads, and out.
        QTest::newRow("out through another link") << u"Fontes/fora"_s << u"ponte/../segredo.txt"_s;
        QTest::newRow("looping") << u"laço"_s << u"laço"_s;
    }
    void packRefusesLinksThatLeadOut()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QTemporaryDir temporary;
        const QString package = temporary.filePath(u"Caderno.zozodadi"_s);
        writeFile(temporary.filePath(u"segredo.txt"_s), "segredo de fora");
        writeFile(package + u"/manifesto.json"_s, "{}");
        QDir().mkpath(package + u"/Fontes"_s);
        QVERIFY(QFile::link(u".."_s, package + u"/Fontes/ponte"_s));
        const QString pointed = target.startsWith(u'@') ? temporary.path() + target.mid(1) : target;
        QVERIFY(QFile::link(pointed, package + u'/' + link));

        const QString zip = temporary.filePath(u"caderno.zip"_s);
        const QString failure = toolFailure([&] { PackageArchive::pack(package, zip); });
        QVERIFY2(failure.startsWith(readLead), qPrintable(failure));
        QVERIFY2(failure.endsWith(u"o caderno traz um atalho que sai da pasta dele: "_s + link), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(zip));
    }

    // A package that is itself a link is not packed: what it points to
    // would leave the machine under the package's name.
    void packRefusesAPackageThatIsALink_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("link to a folder") << u"atalho.zozodadi"_s;
        QTest::newRow("with a closing slash") << u"atalho.zozodadi/"_s;
        QTest::newRow("link to a link") << u"atalho2.zozodadi"_s;
        QTest::newRow("dangling link") << u"sumiu.zozodadi"_s;
    }
    void packRefusesAPackageThatIsALink()
    {
        QFETCH(QString, given);
        QTemporaryDir temporary;
        writeFile(temporary.filePath(u"longe/segredo.txt"_s), "segredo");
        QVERIFY(QFile::link(temporary.filePath(u"longe"_s), temporary.filePath(u"atalho.zozodadi"_s)));
        QVERIFY(QFile::link(temporary.filePath(u"atalho.zozodadi"_s), temporary.filePath(u"atalho2.zozodadi"_s)));
        QVERIFY(QFile::link(temporary.filePath(u"nada"_s), temporary.filePath(u"sumiu.zozodadi"_s)));
        const QString zip = temporary.filePath(u"caderno.zip"_s);
        const QString failure = toolFailure([&] { PackageArchive::pack(temporary.filePath(given), zip); });
        QVERIFY2(failure.startsWith(readLead) && failure.contains(u"é um atalho"_s), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(zip));
    }

    void packRefusesWhatIsNoFolder()
    {
        QTemporaryDir temporary;
        writeFile(temporary.filePath(u"arquivo.zozodadi"_s), "x");
        for (const QString& name : { u"arquivo.zozodadi"_s, u"sumiu.zozodadi"_s }) {
            const QString failure = toolFailure(
                [&] { PackageArchive::pack(temporary.filePath(name), temporary.filePath(u"caderno.zip"_s)); });
            QVERIFY2(failure.startsWith(readLead) && failure.contains(name), qPrintable(failure));
        }
    }
};

QTEST_GUILESS_MAIN(PackageArchiveTest)
#include "PackageArchiveTest.moc"
