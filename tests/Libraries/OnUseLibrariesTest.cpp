/*
 * Checks that the archive, GIO and GObject libraries load only when an action first needs them.
 * None is loaded at start; packing a folder loads the archive library, and the packed file unpacks
 * back to the same bytes. Setting a file icon loads GIO and GObject. Qt Test runs the slots in the
 * order they are declared, and a loaded library stays loaded, so the start check must come first.
 */
#include "Libraries/OnUseLibraries.h"

#include "Desktop/FileManager.h"
#include "Models/PackageArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Zozodadi;
using Zozodadi::OnUseLibraries::Library;

// The core alone, as the program links it: libarchive, GIO and GObject are
// not loaded until an action needs them, and then work through the
// stand-ins.
class OnUseLibrariesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notLoadedAtStart()
    {
        // This only holds while no earlier test has packed a file or set an icon.
        QVERIFY(!OnUseLibraries::isLoaded(Library::archive));
        QVERIFY(!OnUseLibraries::isLoaded(Library::gio));
        QVERIFY(!OnUseLibraries::isLoaded(Library::gobject));
    }

    void packageLoadsArchive()
    {
        QTemporaryDir folder;
        const QString notebook = folder.filePath(QStringLiteral("caderno"));
        QVERIFY(QDir().mkpath(notebook));
        QFile note(notebook + QStringLiteral("/nota.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("olá");
        note.close();

        const QString zip = folder.filePath(QStringLiteral("caderno.zip"));
        // Packing is the first use, so it must load the archive library.
        PackageArchive::pack(notebook, zip);
        QVERIFY(OnUseLibraries::isLoaded(Library::archive));
        const QString unpacked = folder.filePath(QStringLiteral("aberto"));
        PackageArchive::unpack(zip, unpacked);
        QFile back(unpacked + QStringLiteral("/nota.txt"));
        // On failure, the message lists what the unpack produced.
        QVERIFY2(back.open(QIODevice::ReadOnly), qPrintable(QDir(unpacked).entryList().join(u' ')));
        QCOMPARE(back.readAll(), QByteArray("olá"));
    }

    void fileIconLoadsGio()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("caderno.zozodadi"));
        // The target is a folder, and the icon image is never created; only the loading is
        // checked, not the result.
        QVERIFY(QDir().mkpath(file));
        FileManager::setIcon(file, folder.filePath(QStringLiteral("icone.png")));
        QVERIFY(OnUseLibraries::isLoaded(Library::gio));
        QVERIFY(OnUseLibraries::isLoaded(Library::gobject));
    }
};

QTEST_GUILESS_MAIN(OnUseLibrariesTest)
#include "OnUseLibrariesTest.moc"
