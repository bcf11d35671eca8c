/*
 * Checks the package name PackageName::suggested proposes for a notebook title, then saves a real
 * package under such a name. The data rows cover fallbacks to "Caderno" for titles with nothing
 * visible in them, a leading dot stripped, and cuts that keep the UTF-8 name within
 * PackageName::maximumBytes without splitting a character the reader sees. The last case goes
 * through NotebookFiles: the save panel must be shown the same name, and writing the downloaded
 * bundle there must succeed on disk.
 */
#include "Models/PackageName.h"

#include "Models/NotebookFiles.h"
#include "PackageTesting.h"
#include "Testing/FakeService.h"
#include "Testing/ScriptedFilePanels.h"
#include "Testing/TaskRunner.h"
#include "Testing/TelemetryTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace PackageTesting;

namespace {

// Joins `times` copies of `piece`; a count of zero or less gives an empty string. The long-title
// rows are built with it.
QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Builds the string from UTF-32 code points, so characters outside the Basic Multilingual Plane,
// such as the emoji and skin-tone modifier, arrive as surrogate pairs.
QString text(std::u32string_view codes)
{
    return QString::fromUcs4(codes.data(), qsizetype(codes.size()));
}

} // namespace

// The name a notebook's package is first proposed under: one a user sees,
// never empty nor hidden, and one the file system takes.
class PackageNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void suggested_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("a title") << u"Leituras de maio"_s << u"Leituras de maio.zozodadi"_s;
        QTest::newRow("a slash") << u"Aula 1/2"_s << u"Aula 1-2.zozodadi"_s;
        QTest::newRow("empty") << QString() << u"Caderno.zozodadi"_s;
        QTest::newRow("only Hangul fillers") << text(U"\u3164\u3164\u3164") << u"Caderno.zozodadi"_s;
        QTest::newRow("only blank Braille cells and spaces") << text(U"\u2800 \u2800\u3000") << u"Caderno.zozodadi"_s;
        QTest::newRow("only what hides itself") << text(U"\u200B\u202E\u2060") << u"Caderno.zozodadi"_s;
        QTest::newRow("fillers around a title") << text(U"\u3164 Notas\u2800") << u"Notas.zozodadi"_s;
        QTest::newRow("a dot first") << u".ocultas"_s << u"ocultas.zozodadi"_s;
        QTest::newRow("only dots") << u"..."_s << u"Caderno.zozodadi"_s;
        // 336 two-byte characters: 123 of them and the extension make 255 bytes.
        QTest::newRow("336 characters") << repeated(u"á"_s, 336) << repeated(u"á"_s, 123) + u".zozodadi"_s;
        // 245 bytes of "a" and the 9-byte extension make 254, and the emoji with its modifier
        // needs 8 more bytes, so the whole two-code-point cluster is dropped rather than split.
        QTest::newRow("an emoji that does not fit goes whole")
            << repeated(u"a"_s, 245) + text(U"\U0001F44D\U0001F3FD") << repeated(u"a"_s, 245) + u".zozodadi"_s;
        // "e" alone would fit at 255 bytes, but the combining acute needs 2 more bytes, so the
        // letter goes with its accent.
        QTest::newRow("an accent stays with its letter")
            << repeated(u"a"_s, 245) + u"e\u0301"_s << repeated(u"a"_s, 245) + u".zozodadi"_s;
        // There is room for 246 bytes before the extension, which ends the cut after the 6 spaces;
        // those spaces are then trimmed away.
        QTest::newRow("a cut leaves no space at the end")
            << repeated(u"a"_s, 240) + u"      bbbbbbbb"_s << repeated(u"a"_s, 240) + u".zozodadi"_s;
        // One character as the reader sees it, longer than the room: cut
        // where a code point ends.
        QTest::newRow("one endless character")
            << u"e"_s + repeated(u"\u0301"_s, 200) << u"e"_s + repeated(u"\u0301"_s, 122) + u".zozodadi"_s;
    }
    void suggested()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        const QString made = PackageName::suggested(title);
        QCOMPARE(made, name);
        // Beyond the exact name, every row must fit the byte limit in UTF-8.
        QVERIFY(made.toUtf8().size() <= PackageName::maximumBytes);
    }

    // A title far longer than a file name may be is saved under the name
    // the panel proposes, on a real file system that takes 255 bytes at most.
    void aLongTitleIsSaved()
    {
        FakeService service;
        service.route("GET", "/v1/notebooks/nb-1/bundle",
            FakeResponse::text(200, makeZip({ Item::makeFile("manifesto.json", "{}") }), "application/zip"));
        QTemporaryDir disk;
        TelemetryTesting::TemporarySettings stored;
        QVERIFY(QDir().mkpath(disk.filePath(u"tmp"_s)));
        NotebookFiles files(stored.settings,
            { disk.filePath(u"tmp"_s), disk.filePath(u"Icones"_s), disk.filePath(u"dados/salvando.json"_s) });
        const Notebook notebook { .id = u"nb-1"_s,
            .title = repeated(u"História do rádio "_s, 19) + u"no Brasil"_s,
            .externalProcessing = false,
            .createdAt = {},
            .updatedAt = {} };
        // "História do rádio " is 18 characters; 19 copies plus "no Brasil" give 351.
        QCOMPARE(notebook.title.size(), 351);
        ScriptedFilePanels panels;
        // The scripted panel answers with the suggested name inside the temporary folder.
        panels.saveAnswers = { disk.path() + u'/' + PackageName::suggested(notebook.title) };
        const std::optional<QString> place = files.chooseLocation(notebook, panels);
        QVERIFY(place);
        // The name the panel was first shown is the one the save ends up under.
        QCOMPARE(QFileInfo(*place).fileName(), panels.savesShown.constFirst().suggestedName);

        runTask(files.write(
            notebook, *place, ServiceClient(ServiceConfiguration { service.url(), u"token"_s }), std::nullopt));
        // The package is written as a folder; here it holds only the bundle's one file.
        QCOMPARE(folderContents(*place).keys(), QStringList { u"manifesto.json"_s });
    }
};

QTEST_MAIN(PackageNameTest)
#include "PackageNameTest.moc"
