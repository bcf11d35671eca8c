/*
 * Checks how a production detail is exported, either as a Markdown script or as a copy of its
 * downloaded audio, through a file panel scripted by the test. Fixtures are decoded from JSON
 * under the test data folder, and script output is compared byte for byte with expected Markdown
 * files. The tests cover script text for spoken productions, slide decks and details without
 * chapters, and the suggested file names. They also cover what save writes for each kind, a
 * cancelled panel, and failures that throw ExportError while leaving the destination as it was.
 */
#include "Services/ProductionExport.h"

#include "Testing/ScriptedFilePanels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

QByteArray fixture(const QString& name)
{
    // ZOZODADI_TEST_DATA is a string literal macro joined with the literal after it; a missing
    // fixture ends the whole process through qFatal.
    QFile file(QStringLiteral(ZOZODADI_TEST_DATA "/export/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("export fixture missing");
    return file.readAll();
}

ProductionDetail detail(const QString& name)
{
    return ContractCoding::decoder().decode<ProductionDetail>(fixture(name));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opens and every byte is written, so a short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class ProductionExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Speakers by their voice's name, or by the turn's own voice when no
    // voice has that role; start times as minutes and seconds; cited passages
    // only under the turns that have them.
    void scriptOfASpokenProduction()
    {
        QCOMPARE(ProductionExport::script(detail(u"spoken-detail.json"_s)).toUtf8(), fixture(u"spoken-script.md"_s));
    }

    void scriptOfASlideDeckIsItsMarkdown()
    {
        const ProductionDetail deck = detail(u"deck-detail.json"_s);
        QVERIFY(!deck.chapters.isEmpty());
        // A deck that has chapters still exports its own markdown, not text built from its
        // chapters.
        QCOMPARE(ProductionExport::script(deck), deck.deck->markdown);
    }

    void scriptWithoutChapters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("script");
        QTest::newRow("titled") << u"Só o título"_s << u"# Só o título\n"_s;
        // An empty title still gets the heading marker and its space.
        QTest::newRow("untitled") << QString() << u"# \n"_s;
    }
    void scriptWithoutChapters()
    {
        QFETCH(QString, title);
        QFETCH(QString, script);
        ProductionDetail empty = detail(u"spoken-detail.json"_s);
        empty.title = title;
        // Clearing the chapters leaves only the title heading in the script.
        empty.chapters.clear();
        QCOMPARE(ProductionExport::script(empty), script);
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("audio");
        // Both "/" and ":" become "-", while the space after the colon stays.
        QTest::newRow("slash and colon") << u"Aula 1/2: revisão"_s << u"Aula 1-2- revisão.md"_s
                                         << u"Aula 1-2- revisão.m4a"_s;
        // The backslash and inner blanks stay, and only the blanks at the ends are trimmed, so
        // "fim." plus ".md" gives "fim..md".
        QTest::newRow("everything else stays, but the blanks at the ends")
            << u"  Ação \\ fim.  "_s << u"Ação \\ fim..md"_s << u"Ação \\ fim..m4a"_s;
        // Nothing that would make the name read otherwise than it is.
        QTest::newRow("right-to-left override, zero-width, control")
            << u"relat\u202Eoidua\u200B\t"_s << u"relatoidua.md"_s << u"relatoidua.m4a"_s;
        // Never a hidden name, never none.
        QTest::newRow("empty title") << QString() << u"Produção.md"_s << u"Produção.m4a"_s;
        // A Hangul filler and a braille blank count as blanks, so nothing is left and the name
        // falls back to Produção.
        QTest::newRow("only fillers and blanks") << u"\u3164 \u2800"_s << u"Produção.md"_s << u"Produção.m4a"_s;
        // The leading dot is dropped so the exported file is not hidden.
        QTest::newRow("a dot first") << u".oculto"_s << u"oculto.md"_s << u"oculto.m4a"_s;
        // Each slash becomes a dash, so the whole title stays one name component, with its dots
        // and inner blanks kept.
        QTest::newRow("a path")
            << u"../../../etc/passwd  /tmp/x"_s << u"-..-..-etc-passwd  -tmp-x.md"_s << u"-..-..-etc-passwd  -tmp-x.m4a"_s;
        // 336 two-byte characters: cut to what fits 255 bytes with the
        // extension.
        QTest::newRow("336 characters")
            << QString(336, u'á') << QString(126, u'á') + u".md"_s << QString(125, u'á') + u".m4a"_s;
    }
    void suggestedNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, script);
        QFETCH(QString, audio);
        ProductionDetail named = detail(u"spoken-detail.json"_s);
        named.title = title;
        QCOMPARE(ProductionExport::suggestedName(named, ProductionExport::Kind::script), script);
        QCOMPARE(ProductionExport::suggestedName(named, ProductionExport::Kind::audio), audio);
        // The expectations themselves are checked against the 255-byte limit.
        QVERIFY(audio.toUtf8().size() <= 255 && script.toUtf8().size() <= 255);
    }

    void savesTheChosenKind_data()
    {
        QTest::addColumn<ProductionExport::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("script") << ProductionExport::Kind::script << u"Exportar roteiro"_s << u"text/markdown"_s;
        QTest::newRow("audio") << ProductionExport::Kind::audio << u"Exportar áudio"_s << u"audio/mp4"_s;
    }
    void savesTheChosenKind()
    {
        QFETCH(ProductionExport::Kind, kind);
        QFETCH(QString, title);
        QFETCH(QString, contentType);
        QTemporaryDir folder;
        const QString audio = folder.filePath(u"pr_42.m4a"_s);
        // The explicit length keeps the leading NUL bytes, at which a constructor taking only a
        // char pointer would stop.
        const QByteArray sound("\x00\x01\x02 not really audio \xff", 23);
        QVERIFY(write(audio, sound));
        // An earlier export in the chosen place is replaced whole.
        const QString chosen = folder.filePath(u"escolhido"_s);
        // The earlier file is 4096 bytes, so any of its bytes left past the new content would make
        // the comparison fail.
        QVERIFY(write(chosen, QByteArray(4096, 'x')));
        ScriptedFilePanels panels;
        // The one save panel shown is answered with chosen.
        panels.saveAnswers << chosen;
        const ProductionDetail spoken = detail(u"spoken-detail.json"_s);

        ProductionExport::save(spoken, kind, audio, panels);
        QCOMPARE(contents(chosen), kind == ProductionExport::Kind::audio ? sound : fixture(u"spoken-script.md"_s));
        QCOMPARE(panels.savesShown.size(), 1);
        QCOMPARE(panels.savesShown.first().title, title);
        QCOMPARE(panels.savesShown.first().suggestedName, ProductionExport::suggestedName(spoken, kind));
        QCOMPARE(panels.savesShown.first().contentTypes, QStringList { contentType });
        // Hidden is included so a leftover dot file would count; only the audio source and the
        // chosen file may remain.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void aCancelledPanelWritesNothing()
    {
        QTemporaryDir folder;
        ScriptedFilePanels panels;
        // With saveAnswers left empty, both panels are shown and nothing is written. The audio
        // kind throws no error even though its source file does not exist.
        for (const auto kind : { ProductionExport::Kind::script, ProductionExport::Kind::audio })
            ProductionExport::save(detail(u"spoken-detail.json"_s), kind, folder.filePath(u"absent.m4a"_s), panels);
        QCOMPARE(panels.savesShown.size(), 2);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void failuresThrowAndLeaveTheDestination_data()
    {
        QTest::addColumn<ProductionExport::Kind>("kind");
        QTest::addColumn<bool>("intoMissingFolder");
        QTest::addColumn<ExportError::Kind>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("audio never downloaded")
            << ProductionExport::Kind::audio << false << ExportError::Kind::Read << u"o arquivo não existe"_s;
        // A destination whose folder does not exist fails as a Write error.
        QTest::newRow("script into a missing folder")
            << ProductionExport::Kind::script << true << ExportError::Kind::Write << u"a pasta não existe"_s;
    }
    void failuresThrowAndLeaveTheDestination()
    {
        QFETCH(ProductionExport::Kind, kind);
        QFETCH(bool, intoMissingFolder);
        QFETCH(ExportError::Kind, error);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString chosen
            = intoMissingFolder ? folder.filePath(u"falta/roteiro.md"_s) : folder.filePath(u"existente.m4a"_s);
        // The destination already holds "antes", so the last checks show that a failed read leaves
        // it as it was.
        if (!intoMissingFolder)
            QVERIFY(write(chosen, "antes"));
        ScriptedFilePanels panels;
        panels.saveAnswers << chosen;
        try {
            ProductionExport::save(
                detail(u"spoken-detail.json"_s), kind, folder.filePath(u"nunca-baixado.m4a"_s), panels);
            QFAIL("no error");
        } catch (const ExportError& thrown) {
            QCOMPARE(thrown.kind(), error);
            // In the user's words, never the system's English.
            QVERIFY2(thrown.description().endsWith(u": "_s + reason), qPrintable(thrown.description()));
            // The description names the file that failed: the source audio for the audio kind, the
            // chosen destination for the script.
            QVERIFY(thrown.description().contains(
                QFileInfo(kind == ProductionExport::Kind::audio ? u"nunca-baixado.m4a"_s : chosen).fileName()));
        }
        QCOMPARE(contents(chosen), intoMissingFolder ? QByteArray() : QByteArray("antes"));
        // A count of 0 also shows that no file appeared in the top folder when the write failed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), intoMissingFolder ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(ProductionExportTest)
#include "ProductionExportTest.moc"
