#include "Models/Audio/MediaModule.h"
#include "Models/Audio/MediaPlatformPlayer.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

namespace {

// Whether the process has loaded the library `file`, without loading it.
bool loaded(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

const char soundLibrary[] = "libpulse.so.0";

} // namespace

// The media module against the core alone, which this test links like the
// program does: nothing of the sound library is loaded until the first player
// is made, and the player the module makes then opens real audio.
class MediaModuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadedWithTheFirstPlayer()
    {
        QVERIFY(!MediaModule::isLoaded());
        QVERIFY(!loaded(soundLibrary));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Produções/prod_1.m4a"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Produções"))));
        QVERIFY(TestMedia::makeAac(path, 2, 0.5));
        MediaPlatformPlayer player;
        QVERIFY(MediaModule::isLoaded());
        QVERIFY(loaded(soundLibrary));

        QSignalSpy changed(&player, &PlatformPlayer::statusChanged);
        player.open(path);
        QTRY_COMPARE_WITH_TIMEOUT(player.status(), PlatformPlayer::Status::Ready, 10000);
        QVERIFY(!changed.isEmpty());
        QVERIFY2(std::abs(player.duration() - 2) < 0.1, qPrintable(QString::number(player.duration())));
        QCOMPARE(player.position(), 0.0);
        QVERIFY(!player.isPlaying());
    }

    // Where the module is looked for: a program inside an application
    // folder (installed, or the build's) looks in that folder only; the
    // tests' programs, outside one, in the build tree's too.
    void places_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("installed") << u"opt/Zozodadi.app/bin"_s << QStringList { u"opt/Zozodadi.app/lib"_s };
        QTest::newRow("the build's") << u"build/Zozodadi.app/bin"_s << QStringList { u"build/Zozodadi.app/lib"_s };
        QTest::newRow("a test's program") << u"build/tests/Models/Audio"_s
                                          << QStringList { u"build/tests/Models/lib"_s, u"built"_s };
        QTest::newRow("a bin outside an application folder")
            << u"usr/bin"_s << QStringList { u"usr/lib"_s, u"built"_s };
    }
    void places()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, places);
        // Real folders: the application folder is what the disk holds.
        QTemporaryDir disk;
        QVERIFY(QDir(disk.path()).mkpath(program));
        const QStringList found = MediaModule::places(disk.filePath(program));
        QCOMPARE(found.size(), places.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (places.at(i) == u"built"_s)
                QVERIFY2(found.at(i).endsWith(u"/Zozodadi.app/lib"_s) && !found.at(i).startsWith(disk.path()),
                    qPrintable(found.at(i)));
            else
                QCOMPARE(found.at(i), disk.filePath(places.at(i)));
        }
    }

    // What the module's player says of a file it cannot reach or read.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<PlatformPlayer::Status>("status");
        QTest::newRow("missing") << QByteArray() << PlatformPlayer::Status::Failed;
        QTest::newRow("noise") << QByteArray(5000, '\x11') << PlatformPlayer::Status::Invalid;
    }
    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(PlatformPlayer::Status, status);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prod_2.m4a"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MediaPlatformPlayer player;
        player.open(path);
        QTRY_COMPARE_WITH_TIMEOUT(player.status(), status, 10000);
    }
};

ZOZODADI_SOUND_TEST_GUILESS_MAIN(MediaModuleTest)
#include "MediaModuleTest.moc"
