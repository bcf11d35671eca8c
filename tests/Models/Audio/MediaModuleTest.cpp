#include "Models/Audio/MediaModule.h"
#include "Models/Audio/MediaPlatformPlayer.h"
#include "Testing/TestMedia.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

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

const char multimedia[] = "libQt6Multimedia.so.6";

} // namespace

// The media module against the core alone, which this test links like the
// program does: nothing of Qt Multimedia is loaded until the first player
// is made, and the player the module makes then opens real audio.
class MediaModuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadedWithTheFirstPlayer()
    {
        QVERIFY(!MediaModule::isLoaded());
        QVERIFY(!loaded(multimedia));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Produções/prod_1.m4a"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Produções"))));
        QVERIFY(TestMedia::makeAac(path, 2, 0.5));
        MediaPlatformPlayer player;
        QVERIFY(MediaModule::isLoaded());
        QVERIFY(loaded(multimedia));

        QSignalSpy changed(&player, &PlatformPlayer::statusChanged);
        player.open(path);
        QTRY_COMPARE_WITH_TIMEOUT(player.status(), PlatformPlayer::Status::Ready, 10000);
        QVERIFY(!changed.isEmpty());
        QVERIFY2(std::abs(player.duration() - 2) < 0.1, qPrintable(QString::number(player.duration())));
        QCOMPARE(player.position(), 0.0);
        QVERIFY(!player.isPlaying());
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

QTEST_GUILESS_MAIN(MediaModuleTest)
#include "MediaModuleTest.moc"
