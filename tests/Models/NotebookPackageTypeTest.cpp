#include "Desktop/FilePanels.h"
#include "Models/NotebookFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

// The package type installed with the application, as the desktop's MIME
// database reads it: the type the panels are asked for, given to exactly the
// "zozodadi" folders.
class NotebookPackageTypeTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        const QString packages = m_data.filePath(u"mime/packages"_s);
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QFile::copy(
            QStringLiteral(ZOZODADI_NOTEBOOK_TYPE_FILE), packages + u"/studio.daziziv.zozodadi.caderno.xml"_s));
        // Read before the database is first used.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    void theInstalledTypeIsTheOneAskedFor()
    {
        const QMimeType type = QMimeDatabase().mimeTypeForName(NotebookFiles::contentType);
        QVERIFY(type.isValid());
        QCOMPARE(type.globPatterns(), QStringList { u"*."_s + NotebookFiles::extension });
        QVERIFY(type.inherits(u"inode/directory"_s));
        QCOMPARE(type.comment(), u"Caderno Zozodadi"_s);
    }

    void onlyTheExactExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("package");
        QTest::newRow("zozodadi") << u"zozodadi"_s << true;
        QTest::newRow("upper case") << u"ZOZODADI"_s << false;
        QTest::newRow("longer") << u"zozodadix"_s << false;
    }
    void onlyTheExactExtension()
    {
        QFETCH(QString, extension);
        QFETCH(bool, package);
        QCOMPARE(FilePanels::contentType(extension) == NotebookFiles::contentType, package);
    }
};

QTEST_GUILESS_MAIN(NotebookPackageTypeTest)
#include "NotebookPackageTypeTest.moc"
