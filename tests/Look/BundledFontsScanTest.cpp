// The bundle's fonts handed to fontconfig as one folder, in a process of its
// own: the scan is taken in only before Qt fills its font database, which
// the other font tests have long done by the time they would call it.
#include "Look/BundledFonts.h"

#include "Desktop/AppResources.h"

#include <QDir>
#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

using namespace Zozodadi;

namespace {

// Each face of the bundle as the theme asks for it.
struct Face {
    QString file;
    QFont::Weight weight;
    bool italic;
};

const QList<Face> faces {
    { QStringLiteral("JetBrainsMono-Medium.ttf"), QFont::Medium, false },
    { QStringLiteral("JetBrainsMono-Regular.ttf"), QFont::Normal, false },
    { QStringLiteral("ZozodadiSerif-Bold.ttf"), QFont::Bold, false },
    { QStringLiteral("ZozodadiSerif-Regular.ttf"), QFont::Normal, false },
    { QStringLiteral("ZozodadiText-Bold.ttf"), QFont::Bold, false },
    { QStringLiteral("ZozodadiText-Medium.ttf"), QFont::Medium, false },
    { QStringLiteral("ZozodadiText-Regular.ttf"), QFont::Normal, false },
    { QStringLiteral("ZozodadiText-SemiBold.ttf"), QFont::DemiBold, false },
    { QStringLiteral("ZozodadiTitle-Italic.ttf"), QFont::Normal, true },
    { QStringLiteral("ZozodadiTitle-Regular.ttf"), QFont::Normal, false },
};

} // namespace

class BundledFontsScanTest : public QObject {
    Q_OBJECT
private:
    static QString bundledFonts() { return AppResources::resource(QStringLiteral("Fonts")); }

    static QStringList bundledFiles()
    {
        return QDir(bundledFonts())
            .entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDir(bundledFonts()).exists(),
            qPrintable(
                QStringLiteral("no Fonts folder in %1: build the resources first").arg(AppResources::bundle().path())));
        QStringList tabled;
        for (const Face& face : faces)
            tabled.append(face.file);
        QCOMPARE(bundledFiles(), tabled);
        // First of all: nothing in this process has asked for a font yet.
        QCOMPARE(BundledFonts::scanFolder(bundledFonts()), bundledFiles());
    }

    // Each face of the folder is what Qt draws for its family, weight and
    // style: that very file, not another face of the family nor an installed
    // copy of it (the title face, whose figures were reworked for the
    // bundle, would differ).
    void everyFaceResolvesToItsFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        for (const Face& face : faces)
            QTest::newRow(qPrintable(face.file)) << face.file << int(face.weight) << face.italic;
    }
    void everyFaceResolvesToItsFile()
    {
        QFETCH(QString, file);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        const QRawFont face(bundledFonts() + QLatin1Char('/') + file, 40);
        QVERIFY(face.isValid());
        QFont font(face.familyName());
        font.setPixelSize(40);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(italic);
        const QRawFont resolved = QRawFont::fromFont(font);
        QCOMPARE(resolved.familyName(), face.familyName());
        QCOMPARE(resolved.fontTable("head"), face.fontTable("head"));
        QCOMPARE(resolved.fontTable("cmap"), face.fontTable("cmap"));
    }

    // The start-up's registration after a scan, and a second scan, add no
    // second copy of any face and say nothing.
    void laterRegistrationsAddNothing()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        BundledFonts::registerFonts();
        QVERIFY(BundledFonts::scanFolder(bundledFonts()).isEmpty());
        QVERIFY(BundledFonts::registerFolder(bundledFonts()).isEmpty());
    }

    void missingFolderScansNothing()
    {
        QVERIFY(BundledFonts::scanFolder(QStringLiteral("/nonexistent/Fonts")).isEmpty());
    }
};

QTEST_MAIN(BundledFontsScanTest)
#include "BundledFontsScanTest.moc"
