/*
 * Tests CitationText in two ways: a table of strings is split by CitationText::runs and compared
 * with the expected plain and mark runs, and text inserted with CitationText::insert is painted
 * into an image whose ink rows are measured. The paint test runs at two scales and saves each
 * picture to ReviewGrab's folder. It then locates the plain baseline from the dark "V" and the
 * bottom of the accent-coloured digit "1", and checks that the gap is 4 units times the scale.
 */
#include "Views/Shared/CitationText.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"

#include <QPainter>
#include <QTest>
#include <QtMath>
#include <QTextCursor>
#include <QTextDocument>

using namespace Zozodadi;
using Run = CitationText::Run;

// Lets addColumn and QFETCH carry a list of runs in the data rows of runs_data.
Q_DECLARE_METATYPE(QList<CitationText::Run>)

namespace Zozodadi::CitationText {
// Failure messages name the runs: "[plain 'Veja ', mark '1']".
char* toString(const Run& run)
{
    const QString text
        = (run.mark ? QStringLiteral("mark '") : QStringLiteral("plain '")) + run.text + QLatin1Char('\'');
    return qstrdup(text.toUtf8().constData());
}
} // namespace Zozodadi::CitationText

namespace {

Run plain(const QString& text)
{
    return { text, false };
}

Run mark(const QString& digits)
{
    return { digits, true };
}

// The rows of pixels an area's ink of one colour spans: the top and the
// bottom row, or -1 when none.
std::pair<int, int> rowsOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& matches)
{
    // Either value stays -1 when no pixel in the area matches, which callers test through top >=
    // 0.
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (matches(image.pixelColor(x, y))) {
                // Rows are scanned top-down, so the first match fixes the top and each later match
                // moves the bottom down.
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    }
    return { top, bottom };
}

} // namespace

class CitationTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Run>>("expected");
        const auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
        QTest::newRow("no-marks") << s(u"Sem citações aqui.") << QList<Run> { plain(s(u"Sem citações aqui.")) };
        QTest::newRow("empty") << QString() << QList<Run> {};
        QTest::newRow("mark-mid-sentence")
            << s(u"Veja [1].") << QList<Run> { plain(s(u"Veja ")), mark(s(u"1")), plain(s(u".")) };
        // A mark that directly follows another mark carries a leading comma in its run text, so
        // "[1][2]" gives "1" then ",2".
        QTest::newRow("adjoining-marks") << s(u"[1][2]") << QList<Run> { mark(s(u"1")), mark(s(u",2")) };
        QTest::newRow("three-adjoining") << s(
            u"a[1][2][13]") << QList<Run> { plain(s(u"a")), mark(s(u"1")), mark(s(u",2")), mark(s(u",13")) };
        QTest::newRow("space-between") << s(u"[1] [2]") << QList<Run> { mark(s(u"1")), plain(s(u" ")), mark(s(u"2")) };
        // Only brackets holding nothing but digits form a mark; commas, spaces, letters, empty or
        // unclosed brackets leave the whole span as one plain run.
        QTest::newRow("comma-list-is-plain") << s(u"[1, 2]") << QList<Run> { plain(s(u"[1, 2]")) };
        QTest::newRow("space-inside-is-plain") << s(u"[ 1]") << QList<Run> { plain(s(u"[ 1]")) };
        QTest::newRow("letters-are-plain") << s(u"[a]") << QList<Run> { plain(s(u"[a]")) };
        QTest::newRow("empty-brackets") << s(u"[]") << QList<Run> { plain(s(u"[]")) };
        QTest::newRow("unclosed") << s(u"fim [12") << QList<Run> { plain(s(u"fim [12")) };
        QTest::newRow("mark-at-start") << s(u"[4] abre") << QList<Run> { mark(s(u"4")), plain(s(u" abre")) };
        QTest::newRow("leading-zeros") << s(u"[007]") << QList<Run> { mark(s(u"007")) };
        // With nested brackets only the inner pair that holds digits becomes a mark; the outer
        // brackets stay plain around it.
        QTest::newRow("nested-brackets") << s(u"[[1]]") << QList<Run> { plain(s(u"[")), mark(s(u"1")), plain(s(u"]")) };
        QTest::newRow("failed-mark-then-mark") << s(u"[x][2]") << QList<Run> { plain(s(u"[x]")), mark(s(u"2")) };
        // The comma only joins marks that touch: after plain text the next
        // mark starts afresh, even when the text before it is a failed mark.
        QTest::newRow("mark-plain-mark") << s(u"[1]e[2]")
                                         << QList<Run> { mark(s(u"1")), plain(s(u"e")), mark(s(u"2")) };
        QTest::newRow("line-break-between")
            << s(u"[1]\n[2]") << QList<Run> { mark(s(u"1")), plain(s(u"\n")), mark(s(u"2")) };
        QTest::newRow("markup-stays-text") << s(u"<b>x</b>[1]") << QList<Run> { plain(s(u"<b>x</b>")), mark(s(u"1")) };
        // Decimal digits of any script count, written as they came.
        QTest::newRow("arabic-indic-digits") << s(u"[\u0663]") << QList<Run> { mark(s(u"\u0663")) };
        // The digit lies above U+FFFF and takes two UTF-16 units, yet it is read as one decimal
        // digit and kept as written.
        QTest::newRow("digits-beyond-16-bits") << s(u"[\U0001D7D9]") << QList<Run> { mark(s(u"\U0001D7D9")) };
        // Only decimal digits count: U+00B2 has a numeric value but is no decimal digit.
        QTest::newRow("superscript-two-is-no-digit") << s(u"[\u00B2]") << QList<Run> { plain(s(u"[\u00B2]")) };
        // An unpaired high surrogate is no digit, so the brackets stay plain text.
        QTest::newRow("lone-surrogate") << s(u"[\xD835]") << QList<Run> { plain(s(u"[\xD835]")) };
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(QList<Run>, expected);
        QCOMPARE(CitationText::runs(text), expected);
    }

    // Marks stand in the accent colour, 4 units above the line's baseline,
    // at each scale of the design space.
    void raisedMarks_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.00") << 1.0;
        // The second scale is 1120/1536, about 0.729, named by its two-decimal form.
        QTest::newRow("0.73") << 1120.0 / 1536;
    }
    void raisedMarks()
    {
        QFETCH(qreal, scale);
        QTextDocument document;
        // Margin, text size and mark size all scale by the same factor, so the pixel positions
        // measured below scale with it.
        document.setDocumentMargin(8 * scale);
        document.setDefaultFont(Theme::text(13.5 * scale));
        QTextCursor cursor(&document);
        QTextCharFormat ink;
        ink.setForeground(Theme::ink);
        cursor.setCharFormat(ink);
        CitationText::insert(cursor, QStringLiteral("Veja [1][2] e também [13]."), scale);
        // The marks as written: copied and read out as the answer says them.
        QCOMPARE(document.toPlainText(), QStringLiteral("Veja [1][2] e também [13]."));

        const QSize size = document.size().toSize();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Theme::background);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        // The scale is written with two decimals, so the pictures are saved as
        // citation-text-1.00.png and citation-text-0.73.png.
        image.save(ReviewGrab::folder() + QStringLiteral("/citation-text-%1.png").arg(scale, 0, 'f', 2));

        const auto accent = [](QColor c) { return ReviewGrab::distance(c, Theme::accent) < 40; };
        // The second condition rejects pixels whose blue exceeds red by 20 or more, so tinted
        // pixels are not read as plain ink.
        const auto dark = [](QColor c) { return ReviewGrab::luminance(c.rgb()) < 90 && c.blue() < c.red() + 20; };
        // "V" of "Veja" stands on the baseline of the plain text.
        const int veeRight = qRound(QFontMetricsF(Theme::text(13.5 * scale)).horizontalAdvance(QLatin1Char('V')));
        const int left = qRound(8 * scale);
        // The V's lowest ink row is taken as the baseline and its highest as the top of a capital.
        const auto [veeTop, baseline] = rowsOf(image, QRect(left, 0, veeRight, size.height()), dark);
        // The digit "1" of the first mark, past its bracket: brackets reach
        // below the digits' baseline.
        const QFont markFont = Theme::text(10 * scale, QFont::DemiBold);
        // The first mark starts after the margin, the width of "Veja " in the text font and the
        // width of "[" in the mark font.
        const qreal markLeft = 8 * scale + QFontMetricsF(Theme::text(13.5 * scale)).horizontalAdvance(QStringLiteral("Veja "))
            + QFontMetricsF(markFont).horizontalAdvance(QLatin1Char('['));
        // The left edge is rounded up and the width rounded down less one, so the box lies inside
        // the digit's advance and catches no bracket ink.
        const QRect digit(qCeil(markLeft), 0, qFloor(QFontMetricsF(markFont).horizontalAdvance(QLatin1Char('1'))) - 1,
            size.height());
        const auto [markTop, markBottom] = rowsOf(image, digit, accent);
        QVERIFY(veeTop >= 0 && markTop >= 0);
        // At scale 0.73 the expected raise is 2.92 px, so any measured raise from 1.92 to 3.92
        // passes.
        const qreal raise = baseline - markBottom;
        QVERIFY2(std::abs(raise - 4 * scale) <= 1.0,
            qPrintable(QStringLiteral("marks raised %1 px, expected %2").arg(raise).arg(4 * scale)));
        // The mark's digits are smaller than the text's capitals.
        QVERIFY2(markBottom - markTop < baseline - veeTop,
            qPrintable(
                QStringLiteral("mark %1 px tall, capital %2 px").arg(markBottom - markTop).arg(baseline - veeTop)));
    }
};

// The moc include is needed because Q_OBJECT is declared in this .cpp rather than in a header.
QTEST_MAIN(CitationTextTest)
#include "CitationTextTest.moc"
