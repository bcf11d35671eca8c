/*
 * Checks which names isSafeFileName accepts as a single file name, and that safeFilePath joins
 * only those names to a folder. Dots are allowed anywhere except as the whole name "." or "..". An
 * empty name, or a slash, a backslash or a NUL anywhere in it, is refused.
 */
#include "Support/SafeFileName.h"

#include <QTest>

class SafeFileNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain id") << QStringLiteral("prod-1") << true;
        QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
        QTest::newRow("leading dot") << QStringLiteral(".hidden") << true;
        QTest::newRow("three dots") << QStringLiteral("...") << true;
        QTest::newRow("accents") << QStringLiteral("produção") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("climbing") << QStringLiteral("../evil") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFileName(name), safe);
        // For each row, safeFilePath gives an empty string exactly when the name is refused above.
        QCOMPARE(safeFilePath(QStringLiteral("/x"), name, QStringLiteral(".m4a")).isEmpty(), !safe);
    }

    void paths()
    {
        QCOMPARE(safeFilePath(QStringLiteral("/x/Produções"), QStringLiteral("p1"), QStringLiteral(".m4a")),
                 QStringLiteral("/x/Produções/p1.m4a"));
        // A folder that ends in a slash gets no doubled separator, and with no suffix argument the
        // name is used as it stands.
        QCOMPARE(safeFilePath(QStringLiteral("/x/"), QStringLiteral("p1")), QStringLiteral("/x/p1"));
    }
};

QTEST_APPLESS_MAIN(SafeFileNameTest)
#include "SafeFileNameTest.moc"
