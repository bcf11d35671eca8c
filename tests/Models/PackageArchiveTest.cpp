#include "Models/PackageArchive.h"

#include "Models/NotebookFileError.h"
#include "PackageTesting.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace PackageTesting;

namespace {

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

    // Nothing was added or changed anywhere but inside the destination.
    bool untouchedOutside() const
    {
        return entries(top.path()) == QStringList({ u"fora"_s, u"pasta"_s })
            && entries(top.filePath(u"pasta"_s)) == QStringList({ u"destino"_s })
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
        QVERIFY(!QFileInfo::exists(u"/tmp/zozodadi-evil"_s));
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
    // Portuguese, after the one lead of the archiver's failures.
    void archiverFailuresAreWorded_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unpacking what is no zip") << 0 << u"o pacote recebido não é um arquivo zip válido"_s;
        QTest::newRow("unpacking a zip that is gone") << 1 << u"arquivo ou pasta inexistente"_s;
        QTest::newRow("packing into a folder that is gone") << 2 << u"arquivo ou pasta inexistente"_s;
    }
    void archiverFailuresAreWorded()
    {
        QFETCH(int, step);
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
        QCOMPARE(failure, toolLead + reason);
    }

    // The contents at the top level; links stored as links, never as the
    // file they point to; a pipe left out (reading it would wait forever).
    void packStoresTheContentsAsTheyAre()
    {
        QTemporaryDir temporary;
        const QString package = temporary.filePath(u"Caderno.zozodadi"_s);
        writeFile(temporary.filePath(u"segredo.txt"_s), "segredo de fora");
        writeFile(package + u"/manifesto.json"_s, "{}");
        writeFile(package + u"/Fontes/ação.pdf"_s, QByteArray(300 * 1024, 'p'));
        QDir().mkpath(package + u"/vazia"_s);
        QVERIFY(QFile::link(u"Fontes/ação.pdf"_s, package + u"/atalho"_s));
        QVERIFY(QFile::link(temporary.filePath(u"segredo.txt"_s), package + u"/segredo"_s));
        QVERIFY(QFile::link(temporary.path(), package + u"/Fontes/acima"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(package + u"/cano"_s).constData(), 0600), 0);

        const QString zip = temporary.filePath(u"caderno.zip"_s);
        PackageArchive::pack(package, zip);
        QFile written(zip);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QMap<QString, QByteArray> stored = zipEntries(written.readAll());
        QMap<QString, QByteArray> expected = folderContents(package);
        expected.remove(u"cano"_s);
        QCOMPARE(stored, expected);
        QCOMPARE(stored.value(u"segredo"_s), "->" + QFile::encodeName(temporary.filePath(u"segredo.txt"_s)));

        // Packed and unpacked again, a folder comes back the same.
        const QString again = temporary.filePath(u"de volta"_s);
        QVERIFY(QFile::remove(package + u"/Fontes/acima"_s));
        PackageArchive::pack(package + u"/Fontes"_s, zip);
        PackageArchive::unpack(zip, again);
        QCOMPARE(folderContents(again), folderContents(package + u"/Fontes"_s));
    }

    void packRefusesWhatIsNoFolder()
    {
        QTemporaryDir temporary;
        writeFile(temporary.filePath(u"arquivo.zozodadi"_s), "x");
        for (const QString& name : { u"arquivo.zozodadi"_s, u"sumiu.zozodadi"_s }) {
            const QString failure = toolFailure(
                [&] { PackageArchive::pack(temporary.filePath(name), temporary.filePath(u"caderno.zip"_s)); });
            QVERIFY2(failure.startsWith(toolLead) && failure.contains(name), qPrintable(failure));
        }
    }
};

QTEST_GUILESS_MAIN(PackageArchiveTest)
#include "PackageArchiveTest.moc"
