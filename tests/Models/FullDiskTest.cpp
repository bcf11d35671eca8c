// What a full disk does to every kind of file the program writes, on a real
// file system that fills: a 1 MiB tmpfs of the test's own
// (tests/Testing/small-disk.sh), with about 100 KiB left free. Each write
// must fail, say that the disk is full, leave whatever was at its place as
// it was and leave nothing of its own behind.

#include "Models/NotebookFiles.h"
#include "Models/SettingsFile.h"
#include "PackageTesting.h"
#include "Services/LocalArchive.h"
#include "Services/ProductionExport.h"
#include "Services/TransferError.h"
#include "Testing/FakeService.h"
#include "Testing/ScriptedFilePanels.h"
#include "Testing/TaskRunner.h"
#include "Testing/TelemetryTestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace PackageTesting;

namespace {

constexpr qint64 leftFree = 100 * 1024;
const QString diskFull = u"não há espaço no disco"_s;

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything below `folder`, by path, as the disk holds it.
QMap<QString, QByteArray> tree(const QString& folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isFile() ? contents(path) : QByteArray());
    }
    return found;
}

template <class Step> QString failureText(Step step)
{
    try {
        step();
    } catch (const NotebookFileError& error) {
        return error.description();
    } catch (const ExportError& error) {
        return error.description();
    } catch (const ArchiveError& error) {
        return error.description();
    } catch (const TransferError& error) {
        return error.description();
    } catch (const ServiceError& error) {
        return error.description();
    }
    return {};
}

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT

    QString m_disk;
    QString m_documents;
    // Outside the small disk: the system's temporary folder, where a save
    // fetches the bundle first, and what the exports copy from.
    QTemporaryDir m_outside;

    // Fills the disk but for about `free` bytes: a file that grows until the
    // disk refuses, cut back by that much.
    void fillLeaving(qint64 free)
    {
        const QByteArray path = QFile::encodeName(m_disk + u"/enchimento"_s);
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        const QByteArray block(4096, 'x');
        qint64 size = 0;
        for (;;) {
            const ssize_t written = ::write(file, block.constData(), size_t(block.size()));
            if (written <= 0)
                break;
            size += written;
        }
        QCOMPARE(errno, ENOSPC);
        QCOMPARE(::ftruncate(file, std::max<qint64>(0, size - free)), 0);
        ::close(file);
    }

    QMap<QString, QByteArray> documents() const { return tree(m_documents); }

private Q_SLOTS:
    void initTestCase()
    {
        m_disk = qEnvironmentVariable("ZOZODADI_SMALL_DISK");
        if (m_disk.isEmpty())
            QFAIL(qPrintable(u"No small file system of the test's own could be made: "_s
                + qEnvironmentVariable("ZOZODADI_SMALL_DISK_FAILURE", u"run through small-disk.sh"_s)));
        m_documents = m_disk + u"/Documentos"_s;
        QVERIFY(m_outside.isValid());
    }

    void init()
    {
        QDir(m_disk).removeRecursively();
        QDir(m_disk).mkpath(m_documents);
    }

    // A notebook saved as a new package and over an old one: the unpacked
    // bundle does not fit. The archiver took a refused write for a warning
    // and filled the files with zeros, which then stood in the old
    // package's place as "Salvo".
    void aPackageThatDoesNotFitIsNotSaved_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new") << false;
        QTest::newRow("over an old one") << true;
    }
    void aPackageThatDoesNotFitIsNotSaved()
    {
        QFETCH(bool, replacing);
        FakeService service;
        TelemetryTesting::TemporarySettings stored;
        const QString temporary = m_outside.filePath(u"tmp"_s);
        QDir().mkpath(temporary);
        NotebookFiles files(stored.settings, { temporary, m_outside.filePath(u"Icones"_s) });
        const ServiceClient client(ServiceConfiguration { service.url(), u"token"_s });
        const Notebook notebook { .id = u"n1"_s, .title = u"Leituras"_s };
        const QString package = m_documents + u"/Leituras.zozodadi"_s;

        if (replacing) {
            service.route("GET", "/v1/notebooks/n1/bundle",
                FakeResponse::text(
                    200, makeZip({ Item::makeFile("manifesto.json", R"({"versao":1})") }), "application/zip"));
            runTask(files.write(notebook, package, client, std::nullopt));
        }
        const QMap<QString, QByteArray> before = documents();
        const auto remembered = files.paths();

        service.route("GET", "/v1/notebooks/n1/bundle",
            FakeResponse::text(200,
                makeZip({ Item::makeFile("manifesto.json", R"({"versao":2})"), Item::makeFolder("audio/"),
                    Item::makeFile("audio/audio.m4a", noise(1024 * 1024)) }),
                "application/zip"));
        fillLeaving(leftFree);
        const QString failure = failureText([&] { runTask(files.write(notebook, package, client, std::nullopt)); });

        QVERIFY2(failure.contains(diskFull), qPrintable(failure));
        QVERIFY2(failure.startsWith(u"Não foi possível gravar o caderno no disco"_s), qPrintable(failure));
        QCOMPARE(documents(), before);
        QCOMPARE(files.paths(), remembered);
    }

    // An export over a file of the same name: the old one stays whole.
    void anExportThatDoesNotFitLeavesTheOldFile_data()
    {
        QTest::addColumn<ProductionExport::Kind>("kind");
        QTest::newRow("audio") << ProductionExport::Kind::audio;
        QTest::newRow("script") << ProductionExport::Kind::script;
    }
    void anExportThatDoesNotFitLeavesTheOldFile()
    {
        QFETCH(ProductionExport::Kind, kind);
        const QString audio = m_outside.filePath(u"audio.m4a"_s);
        writeFile(audio, noise(1024 * 1024));
        ProductionDetail detail;
        detail.id = u"p1"_s;
        detail.title = u"Resumo"_s;
        detail.deck = ProductionDeck { .markdown = QString::fromLatin1(noise(1024 * 1024).toBase64()) };
        const QString destination = m_documents + u"/Resumo.out"_s;
        writeFile(destination, "antigo");
        const QMap<QString, QByteArray> before = documents();
        ScriptedFilePanels panels;
        panels.saveAnswers = { destination };

        fillLeaving(leftFree);
        const QString failure = failureText([&] { ProductionExport::save(detail, kind, audio, panels); });

        QCOMPARE(failure, u"Não foi possível gravar %1: %2"_s.arg(destination, diskFull));
        QCOMPARE(documents(), before);
    }

    // The local copies and a download into them.
    void aLocalCopyThatDoesNotFitLeavesTheOldOne()
    {
        const QString path = m_documents + u"/notebooks.json"_s;
        writeFile(path, "[]");
        fillLeaving(leftFree);
        const QString failure = failureText([&] { LocalArchive::writeAtomically(path, noise(512 * 1024).toBase64()); });
        QCOMPARE(failure, u"Não foi possível gravar %1: %2"_s.arg(path, diskFull));
        QCOMPARE(documents(), (QMap<QString, QByteArray> { { u"notebooks.json"_s, "[]" } }));
    }

    // The settings: the file stays as it was, and the failure says why.
    void settingsThatDoNotFitAreSaid()
    {
        const QString path = m_documents + u"/zozodadi.conf"_s;
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(u"serviceURL"_s, u"https://antigo.exemplo"_s);
        QCOMPARE(SettingsFile::writeProblem(settings), std::nullopt);
        const QByteArray before = contents(path);
        fillLeaving(0);
        settings.setValue(u"serviceURL"_s, QString::fromLatin1(noise(64 * 1024).toBase64()));
        QCOMPARE(SettingsFile::writeProblem(settings),
            std::optional(u"Não foi possível gravar os ajustes em %1: %2."_s.arg(path, diskFull)));
        QCOMPARE(contents(path), before);
    }

    void aDownloadThatDoesNotFitLeavesTheOldFile()
    {
        FakeService service;
        service.route("GET", "/v1/productions/p1/audio", FakeResponse::text(200, noise(1024 * 1024), "audio/mp4"));
        const ServiceClient client(ServiceConfiguration { service.url(), u"token"_s });
        const QString path = m_documents + u"/p1.m4a"_s;
        writeFile(path, "antigo");
        fillLeaving(leftFree);
        const QString failure = failureText([&] { runTask(client.downloadAudio(u"p1"_s, path)); });
        QCOMPARE(failure, u"Não foi possível gravar o arquivo %1. Não há espaço no disco."_s.arg(path));
        QCOMPARE(documents(), (QMap<QString, QByteArray> { { u"p1.m4a"_s, "antigo" } }));
    }
};

QTEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
