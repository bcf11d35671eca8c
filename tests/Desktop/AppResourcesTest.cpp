/*
 * Checks how AppResources::locateBundle chooses a resource bundle folder, given an executable's
 * folder and a fallback path in the build tree. Each data row lays out a folder tree under a
 * QTemporaryDir and names the folder it expects back, or none. The single call returns either the
 * chosen path with an empty failure text, or an empty path with a failure message. A second test
 * checks that a plain file in the best-ranked place is not taken for a bundle.
 */
#include "Desktop/AppResources.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Zozodadi;

class AppResourcesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row lays out folders (relative to a temporary root), starts the
    // lookup from an executable folder and expects one of them, or none.
    void locateBundle_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("executableDir");
        QTest::addColumn<QString>("expected");
        // Every row builds its folders from bundleName, so no row depends on that name's value.
        const QString bundle = QString::fromLatin1(AppResources::bundleName);
        // All three candidates exist, and the Resources folder inside Z.app wins, so it ranks
        // first.
        QTest::newRow("application-resources")
            << QStringList { QStringLiteral("Z.app/bin"), QStringLiteral("Z.app/Resources/") + bundle,
                   QStringLiteral("Z.app/") + bundle, QStringLiteral("build/") + bundle }
            << QStringLiteral("Z.app/bin") << QStringLiteral("Z.app/Resources/") + bundle;
        // With no Resources folder, the copy directly in Z.app beats the build tree's copy.
        QTest::newRow("application-folder") << QStringList { QStringLiteral("Z.app/bin"),
            QStringLiteral("Z.app/") + bundle, QStringLiteral("build/") + bundle }
                                            << QStringLiteral("Z.app/bin") << QStringLiteral("Z.app/") + bundle;
        // An executable folder not named bin finds the bundle right beside it.
        QTest::newRow("bare-executable") << QStringList { QStringLiteral("tools"), QStringLiteral("tools/") + bundle,
            QStringLiteral("build/") + bundle }
                                         << QStringLiteral("tools") << QStringLiteral("tools/") + bundle;
        // A Resources folder next to a bin outside Z.app is passed over, and the build path is
        // used.
        QTest::newRow("bin-outside-an-app") << QStringList { QStringLiteral("opt/bin"),
            QStringLiteral("opt/Resources/") + bundle, QStringLiteral("build/") + bundle }
                                            << QStringLiteral("opt/bin") << QStringLiteral("build/") + bundle;
        QTest::newRow("build-tree") << QStringList { QStringLiteral("tests"), QStringLiteral("build/") + bundle }
                                    << QStringLiteral("tests") << QStringLiteral("build/") + bundle;
        // Only the executable folder exists; the empty expected value sends this row to the
        // failure branch.
        QTest::newRow("nowhere") << QStringList { QStringLiteral("Z.app/bin") } << QStringLiteral("Z.app/bin")
                                 << QString();
    }
    void locateBundle()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, executableDir);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString& folder : folders)
            QVERIFY(QDir(root.path()).mkpath(folder));
        // The build path is passed in every row, whether or not that row created it.
        const QString built = root.filePath(QStringLiteral("build/") + QString::fromLatin1(AppResources::bundleName));
        QString failure;
        const QString found = AppResources::locateBundle(root.filePath(executableDir), built, &failure);
        if (expected.isEmpty()) {
            QVERIFY(found.isEmpty());
            // The message names the Z.app candidate and the build path, both under the temporary
            // root.
            QCOMPARE(failure,
                QStringLiteral("could not load resource bundle: from %1/Z.app/%2 or %3")
                    .arg(root.path(), QString::fromLatin1(AppResources::bundleName), built));
        } else {
            // A found bundle comes back as the full path under the root, and the failure text
            // stays untouched.
            QCOMPARE(found, root.filePath(expected));
            QVERIFY(failure.isEmpty());
        }
    }

    // Only a folder opens as a bundle.
    void fileIsNoBundle()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Z.app/bin")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Z.app/Resources")));
        // An empty file sits where the top-ranked bundle folder would be.
        QFile plain(root.filePath(QStringLiteral("Z.app/Resources/") + QString::fromLatin1(AppResources::bundleName)));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString failure;
        // The fallback path "none" is never created, so nothing else can match.
        QVERIFY(AppResources::locateBundle(
            root.filePath(QStringLiteral("Z.app/bin")), root.filePath(QStringLiteral("none")), &failure)
                    .isEmpty());
        QVERIFY(!failure.isEmpty());
    }
};

QTEST_APPLESS_MAIN(AppResourcesTest)
#include "AppResourcesTest.moc"
