#include "Models/Audio/MediaModule.h"
#include "Testing/EndsLikeTheProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

namespace {

// What the module brings: the sound library and FFmpeg's.
const char* const libraries[] = { "libpulse.so.0", "libavcodec.so", "libavformat.so", "libavutil.so",
    "libswresample.so" };

// Whether the process has mapped a library whose file name starts with
// `name`, whatever its version.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("/proc/self/maps cannot be read");
    return maps.readAll().contains(QByteArray("/") + name);
}

} // namespace

// The media module against the core alone, which this test links like the
// program does: neither the sound library nor FFmpeg is loaded until the
// first player is made, and then both are.
class MediaModuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadedWithTheFirstPlayer()
    {
        QVERIFY(!MediaModule::isLoaded());
        for (const char* library : libraries)
            QVERIFY2(!mapped(library), library);

        const std::unique_ptr<SoundPlayer> player = MediaModule::makePlayer();
        QVERIFY(player);
        QVERIFY(MediaModule::isLoaded());
        for (const char* library : libraries)
            QVERIFY2(mapped(library), library);
        QCOMPARE(player->status(), SoundPlayer::Status::Opening);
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
};

ZOZODADI_SOUND_TEST_GUILESS_MAIN(MediaModuleTest)
#include "MediaModuleTest.moc"
