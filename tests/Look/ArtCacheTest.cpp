#include "Look/ArtCache.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Zozodadi;

namespace {

QImage picture(QSize size, QImage::Format format, qreal ratio)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256, 128 + x % 128));
    image.setDevicePixelRatio(ratio);
    return image;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.art") }, QDir::Files, QDir::Name);
}

} // namespace

class ArtCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What is kept comes back pixel for pixel, with its format and ratio.
    void keepsAndFinds_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("opaque") << QSize(97, 31) << QImage::Format_RGB32 << 1.0;
        QTest::newRow("translucent at 2") << QSize(152, 128) << QImage::Format_ARGB32_Premultiplied << 2.0;
        QTest::newRow("odd ratio") << QSize(13, 17) << QImage::Format_ARGB32_Premultiplied << 0.52;
    }
    void keepsAndFinds()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(qreal, ratio);
        QTemporaryDir root;
        const ArtCache cache(root.filePath(QStringLiteral("art")));
        const QImage made = picture(size, format, ratio);
        QCOMPARE(cache.find(QStringLiteral("reel"), "k1"), std::nullopt);
        const std::optional<QImage> kept = cache.keep(QStringLiteral("reel"), "k1", made);
        QVERIFY(kept);
        QCOMPARE(*kept, made);
        QCOMPARE(kept->devicePixelRatio(), ratio);
        const std::optional<QImage> found = cache.find(QStringLiteral("reel"), "k1");
        QVERIFY(found);
        QCOMPARE(*found, made);
        QCOMPARE(found->format(), format);
        QCOMPARE(found->devicePixelRatio(), ratio);
        QCOMPARE(cache.find(QStringLiteral("reel"), "k2"), std::nullopt);
        QCOMPARE(cache.find(QStringLiteral("chassis"), "k1"), std::nullopt);
    }

    // An entry cut short, grown, or of another kind of file is no entry.
    void damagedEntriesAreNone_data()
    {
        // The entry's first `first` bytes (all of them at -1), less `chopped`
        // at the end, then `append`.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("chopped");
        QTest::addColumn<QByteArray>("append");
        QTest::newRow("empty") << 0 << 0 << QByteArray();
        QTest::newRow("header only") << 40 << 0 << QByteArray();
        QTest::newRow("pixels cut short") << -1 << 10 << QByteArray();
        QTest::newRow("bytes past the end") << -1 << 0 << QByteArray("x");
        QTest::newRow("not an entry") << 0 << 0 << QByteArray("\x89PNG\r\n\x1a\n nothing more");
    }
    void damagedEntriesAreNone()
    {
        QFETCH(int, first);
        QFETCH(int, chopped);
        QFETCH(QByteArray, append);
        QTemporaryDir root;
        const ArtCache cache(root.path());
        cache.keep(QStringLiteral("key"), "k", picture(QSize(20, 10), QImage::Format_ARGB32_Premultiplied, 2));
        QVERIFY(cache.find(QStringLiteral("key"), "k"));
        const QString path = root.filePath(entries(root.path()).value(0));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        if (first >= 0)
            bytes.truncate(first);
        bytes.chop(chopped);
        writeBytes(path, bytes + append);
        QCOMPARE(cache.find(QStringLiteral("key"), "k"), std::nullopt);
    }

    // The key follows what the picture is made from and how: another size,
    // recipe or source content (even of the same length) is another key.
    void keyFollowsItsSources()
    {
        QTemporaryDir root;
        const QString source = root.filePath(QStringLiteral("chassis.png"));
        writeBytes(source, QByteArray(10000, 'a'));
        const QByteArray key = ArtCache::key(QStringLiteral("chassis"), {}, { source }, QSize(1296, 864));
        QCOMPARE(ArtCache::key(QStringLiteral("chassis"), {}, { source }, QSize(1296, 864)), key);
        QVERIFY(ArtCache::key(QStringLiteral("chassis"), {}, { source }, QSize(1296, 865)) != key);
        QVERIFY(ArtCache::key(QStringLiteral("chassis"), QStringLiteral("cut"), { source }, QSize(1296, 864)) != key);
        QVERIFY(ArtCache::key(QStringLiteral("key"), {}, { source }, QSize(1296, 864)) != key);

        QByteArray changed(10000, 'a');
        changed[9990] = 'b';
        writeBytes(source, changed);
        QVERIFY(ArtCache::key(QStringLiteral("chassis"), {}, { source }, QSize(1296, 864)) != key);
        QFile::remove(source);
        QVERIFY(ArtCache::key(QStringLiteral("chassis"), {}, { source }, QSize(1296, 864)) != key);
    }

    // Each kind keeps its newest few sizes; the other kinds keep theirs.
    void keepsTheNewestOfEachKind()
    {
        QTemporaryDir root;
        const ArtCache cache(root.path());
        const QImage made = picture(QSize(4, 4), QImage::Format_RGB32, 1);
        cache.keep(QStringLiteral("reel"), "other", made);
        for (int i = 0; i < ArtCache::keptPerKind + 2; ++i) {
            cache.keep(QStringLiteral("chassis"), "size" + QByteArray::number(i), made);
            // Modification times in whole seconds on some file systems, and
            // two writes can share a tick: each entry is given its own age.
            // A file's times are set through an open file.
            QFile entry(root.filePath(QStringLiteral("chassis-size%1.art").arg(i)));
            QVERIFY(entry.open(QIODevice::ReadWrite));
            QVERIFY(entry.setFileTime(
                QDateTime::currentDateTime().addSecs(i - 100), QFileDevice::FileModificationTime));
        }
        cache.keep(QStringLiteral("chassis"), "last", made);
        QVERIFY(cache.find(QStringLiteral("chassis"), "last"));
        QVERIFY(cache.find(QStringLiteral("reel"), "other"));
        QVERIFY(!cache.find(QStringLiteral("chassis"), "size0"));
        QVERIFY(!cache.find(QStringLiteral("chassis"), "size2"));
        QVERIFY(cache.find(QStringLiteral("chassis"), "size5"));
        QCOMPARE(entries(root.path()).size(), ArtCache::keptPerKind + 1);
    }

    // Without a folder, or with one that cannot be made, nothing is kept and
    // nothing fails: keep() says so.
    void nowhereToKeep()
    {
        const QImage made = picture(QSize(4, 4), QImage::Format_RGB32, 1);
        const ArtCache none { QString() };
        QCOMPARE(none.keep(QStringLiteral("reel"), "k", made), std::nullopt);
        QCOMPARE(none.find(QStringLiteral("reel"), "k"), std::nullopt);

        QTemporaryDir root;
        writeBytes(root.filePath(QStringLiteral("file")), "x");
        const ArtCache blocked(root.filePath(QStringLiteral("file/art")));
        QCOMPARE(blocked.keep(QStringLiteral("reel"), "k", made), std::nullopt);
        QCOMPARE(blocked.find(QStringLiteral("reel"), "k"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ArtCacheTest)
#include "ArtCacheTest.moc"
