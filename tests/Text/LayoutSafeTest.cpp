/*
 * Checks LayoutSafe::text, which bounds runs of combining marks and the nesting of bidirectional
 * controls and leaves the rest of the text as written. Each row gives an input and its expected
 * output. text() compares them, uses longestMarkRun to check that no run of marks passes
 * LayoutSafe::nonStarters, and checks that a second pass changes nothing. The two times() helpers
 * build the repeated characters or strings the rows need.
 */
#include "Text/LayoutSafe.h"

#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

namespace {

const QChar acute(0x0301);
const QChar rle(0x202B), pdf(0x202C), rlo(0x202E);
const QChar lri(0x2066), rli(0x2067), fsi(0x2068), pdi(0x2069);

QString times(int count, QChar c)
{
    return QString(count, c);
}

QString times(int count, const QString& text)
{
    return text.repeated(count);
}

// The longest run of characters of a combining class other than 0.
int longestMarkRun(const QString& text)
{
    // Counts code points, not UTF-16 units, so a mark beyond the basic plane adds one to the run;
    // any character of class 0 resets it.
    int longest = 0, run = 0;
    for (const char32_t c : text.toUcs4()) {
        run = QChar::combiningClass(c) == 0 ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

class LayoutSafeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Marks past the thirtieth in a row go, counted as the text decomposes;
    // controls left open are closed where their paragraph ends, those
    // closing nothing go, and those past the deepest level go with their
    // closers. Everything else stays as written.
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");

        QTest::newRow("plain text") << u"Olá, mundo! 한국어 עברית"_s << u"Olá, mundo! 한국어 עברית"_s;
        QTest::newRow("thirty marks after a letter") << u"a"_s + times(30, acute) << u"a"_s + times(30, acute);
        QTest::newRow("the thirty-first mark goes")
            << u"a"_s + times(31, acute) + u'b' << u"a"_s + times(30, acute) + u'b';
        QTest::newRow("each letter starts its count again")
            << times(3, u"a"_s + times(20, acute)) << times(3, u"a"_s + times(20, acute));
        QTest::newRow("marks with no letter before them") << times(40, acute) << times(30, acute);
        // The é decomposes into e plus an acute, so it takes one of the thirty places and only 29
        // of the added marks fit.
        QTest::newRow("a precomposed letter counts its own mark")
            << u"é"_s + times(30, acute) << u"é"_s + times(29, acute);
        // 29 places are taken, so the two-mark character would make 31; it goes whole rather than
        // in half, and the b stays.
        QTest::newRow("a mark that decomposes in two counts two")
            << u"a"_s + times(29, acute) + QChar(0x0344) + u'b' << u"a"_s + times(29, acute) + u'b';
        QTest::newRow("a mark decomposing in two fits the last two places")
            << u"a"_s + times(28, acute) + QChar(0x0344) << u"a"_s + times(28, acute) + QChar(0x0344);
        const QString stem = QString::fromUcs4(U"\U0001D165");
        QTest::newRow("marks beyond the basic plane")
            << u"\U0001D158"_s + times(35, stem) << u"\U0001D158"_s + times(30, stem);
        // The PDF closes nothing, so it is dropped, and its two runs of 20 meet as one run of 40,
        // which is cut to 30.
        QTest::newRow("a control dropped between marks joins their runs")
            << u"a"_s + times(20, acute) + pdf + times(20, acute) << u"a"_s + times(30, acute);
        QTest::newRow("a lone surrogate stays") << u"a"_s + QChar(0xD800) + u'b' << u"a"_s + QChar(0xD800) + u'b';

        QTest::newRow("balanced controls") << u"a"_s + rle + u'b' + pdf + u'c' + rli + u'd' + pdi
                                           << u"a"_s + rle + u'b' + pdf + u'c' + rli + u'd' + pdi;
        QTest::newRow("an override left open closes at its paragraph's end")
            << u"a"_s + rlo + u"b\nc"_s << u"a"_s + rlo + u'b' + pdf + u"\nc"_s;
        QTest::newRow("every paragraph separator ends a paragraph")
            << lri + u"a\r"_s + rle + u'b' + QChar(0x2029) + fsi + u'c' + QChar(0x0085) + u'd'
            << lri + u'a' + pdi + u'\r' + rle + u'b' + pdf + QChar(0x2029) + fsi + u'c' + pdi + QChar(0x0085) + u'd';
        QTest::newRow("a line separator does not end its paragraph")
            << rle + u'a' + QChar(0x2028) + u'b' << rle + u'a' + QChar(0x2028) + u'b' + pdf;
        QTest::newRow("innermost closed first at the text's end")
            << rle + u'a' + fsi + u'b' << rle + u'a' + fsi + u'b' + pdi + pdf;
        QTest::newRow("closers matching nothing go") << u"a"_s + pdf + u'b' + pdi + u'c' << u"abc"_s;
        // The PDF inside the isolate cannot reach the RLE outside it, so it is dropped, and the
        // RLE is closed at the text's end after d.
        QTest::newRow("a pop inside an isolate does not reach the embedding outside it")
            << rle + u'a' + lri + u'b' + pdf + u'c' + pdi + u'd' << rle + u'a' + lri + u"bc"_s + pdi + u'd' + pdf;
        QTest::newRow("an isolate's end closes the embeddings inside it")
            << lri + u'a' + rlo + u'b' + pdi + u'c' << lri + u'a' + rlo + u'b' + pdi + u'c';
        QTest::newRow("openers past the deepest level go with their closers")
            << times(130, lri) + u'x' + times(130, pdi) << times(125, lri) + u'x' + times(125, pdi);
        // The 125 RLEs fill every level, so the LRI goes with its PDI, and the PDF inside it goes
        // too instead of closing the 125th RLE.
        QTest::newRow("a pop inside an isolate past the deepest level goes with it") << times(125, rle) + u'x' + lri
                + u'y' + pdf + u'z' + pdi + times(125, pdf) << times(125, rle) + u"xyz"_s + times(125, pdf);

        // The answer of the report that froze the window: three marks and two
        // openers on every letter pair, none closed.
        const QString hostile = times(40'000, u"a"_s + acute + QChar(0x0302) + QChar(0x0303) + rlo + u"ב"_s + lri);
        // Builds the expected text: the three marks stay on every letter, and only the first 63
        // RLOs and 62 LRIs, 125 openers in all, fit before the deepest level.
        QString safe;
        for (int i = 0; i < 40'000; ++i) {
            safe += u"a"_s + acute + QChar(0x0302) + QChar(0x0303);
            if (i < 63)
                safe += rlo;
            safe += u"ב"_s;
            if (i < 62)
                safe += lri;
        }
        // At the text's end the innermost opener, the 63rd RLO, closes first with a PDF, then 62
        // pairs close each LRI with a PDI and the RLO outside it with a PDF.
        safe += u" [1]"_s + pdf + times(62, QString(pdi) + pdf);
        QTest::newRow("the hostile answer") << hostile + u" [1]"_s << safe;
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        const QString made = LayoutSafe::text(text);
        QCOMPARE(made, safe);
        // Checked apart from the expected text, so a row whose expected text is written wrong
        // cannot hide a run that is too long.
        QVERIFY(longestMarkRun(made) <= LayoutSafe::nonStarters);
        // Made safe already, it is left alone.
        QCOMPARE(LayoutSafe::text(made), made);
    }
};

QTEST_APPLESS_MAIN(LayoutSafeTest)
#include "LayoutSafeTest.moc"
