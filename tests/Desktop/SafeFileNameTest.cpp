/*
 * Checks the file-name helpers. isSafeFileName refuses names that are empty, are "." or "..", or
 * contain a slash, backslash or NUL. safeFilePath returns an empty path for exactly those names
 * and otherwise joins folder, name and extension. visibleFileName drops characters that are
 * invisible or that reorder text, and keeps everything else untouched.
 */
#include "Desktop/SafeFileName.h"

#include <QTest>

#include <string_view>

using namespace Zozodadi;

class SafeFileNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain id") << QStringLiteral("prod-1") << true;
        // Dots are refused only when the whole name is "." or ".."; dots inside or at the start
        // pass.
        QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
        QTest::newRow("leading dot") << QStringLiteral(".hidden") << true;
        QTest::newRow("three dots") << QStringLiteral("...") << true;
        QTest::newRow("accents") << QStringLiteral("produção") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        // Both kinds of separator are refused, so a name cannot reach another folder.
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("climbing") << QStringLiteral("../evil") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        // A NUL in the middle is refused.
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFileName(name), safe);
        // safeFilePath returns an empty string exactly when the name is refused.
        QCOMPARE(safeFilePath(QStringLiteral("/x"), name, QStringLiteral(".m4a")).isEmpty(), !safe);
    }

    // A title offered as a file name keeps every character one can see and
    // loses those that change how the rest reads or hide themselves.
    void visibleNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // Builds the QString from UTF-32, so characters outside the basic plane become surrogate
        // pairs.
        const auto text = [](std::u32string_view codes) {
            return QString::fromUcs4(codes.data(), qsizetype(codes.size()));
        };
        // Only the override goes; the letters stay in their stored order.
        QTest::newRow("right-to-left override") << text(U"relat\u202Eoidua.m4a") << QStringLiteral("relatoidua.m4a");
        QTest::newRow("embeddings and the pop")
            << text(U"\u202Ade\u202Bfim\u202C\u202D") << QStringLiteral("defim");
        QTest::newRow("isolates and marks")
            << text(U"\u2066a\u2067b\u2068c\u2069\u200E\u200F\u061C") << QStringLiteral("abc");
        // Zero-width characters and the soft hyphen go, while the real space stays.
        QTest::newRow("zero-width characters")
            << text(U"Au\u200Bla\u200C \u200D1\u2060\uFEFF\u00AD") << QStringLiteral("Aula 1");
        // C0 controls, DEL and 0x85 are all removed, including the NUL and the line breaks.
        QTest::newRow("control characters")
            << QStringLiteral("Aula") + QChar(0) + QStringLiteral("\a\n\t\r\x7f") + QChar(0x85) + QStringLiteral(" 1")
            << QStringLiteral("Aula 1");
        QTest::newRow("line and paragraph separators") << text(U"a\u2028b\u2029c") << QStringLiteral("abc");
        // An unpaired surrogate is dropped rather than kept as a broken character.
        QTest::newRow("a lone half of a pair") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")
                                               << QStringLiteral("ab");
        QTest::newRow("a tag character") << text(U"a\U000E0041b") << QStringLiteral("ab");
        QTest::newRow("fillers drawn as nothing")
            << text(U"\u3164\u2800Au\u115Fla\u1160 \uFFA01\u17B4\u17B5") << QStringLiteral("Aula 1");
        // Visible text comes back unchanged: the variation selector after the emoji, the slash and
        // the two trailing spaces are kept, and nothing is trimmed.
        QTest::newRow("what one sees stays")
            << text(U"Ação \U0001F399\uFE0F 1/2: «fim»  ") << text(U"Ação \U0001F399\uFE0F 1/2: «fim»  ");
        QTest::newRow("right-to-left text stays") << text(U"\u05E9\u05DC\u05D5\u05DD") << text(U"\u05E9\u05DC\u05D5\u05DD");
        // An empty title gives an empty name.
        QTest::newRow("empty") << QString() << QString();
    }
    void visibleNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(visibleFileName(title), name);
    }

    void paths()
    {
        QCOMPARE(safeFilePath(QStringLiteral("/x/Produções"), QStringLiteral("p1"), QStringLiteral(".m4a")),
                 QStringLiteral("/x/Produções/p1.m4a"));
        // A folder ending in a slash gets no second slash, and the extension may be left out.
        QCOMPARE(safeFilePath(QStringLiteral("/x/"), QStringLiteral("p1")), QStringLiteral("/x/p1"));
    }
};

QTEST_APPLESS_MAIN(SafeFileNameTest)
#include "SafeFileNameTest.moc"
