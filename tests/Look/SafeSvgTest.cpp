/*
 * Tests the SafeSvg gate for the service's diagram SVG. `check` accepts or refuses raw bytes.
 * `drawnElements` counts elements with their references expanded. `picture` renders an accepted
 * document within a pixel cap. The `diagram` and `fanOut` helpers build the inputs. Rows for
 * `drawable` go through `check`, and only the ones that pass go on to `picture`. Rows for
 * `drawnElements` expect an exact count, `maxDrawnElements + 1` once the cap is passed, or nothing
 * for loops and malformed XML.
 */
#include "Look/SafeSvg.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace Zozodadi;

namespace {

// A small diagram as the service draws it, with `inside` in its body.
QByteArray diagram(const QByteArray& inside, const QByteArray& size = "width=\"240pt\" height=\"120pt\"",
    const QByteArray& prologue = {})
{
    // The viewBox is always 240 by 120, so the white background rect fills the whole picture
    // whatever size attributes a row passes. The default diagram already holds two elements, the
    // `<svg>` and that rect, before `inside`.
    return prologue + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + size
        + " viewBox=\"0 0 240 120\"><rect width=\"240\" height=\"120\" fill=\"#ffffff\"/>" + inside + "</svg>";
}

// The prologue of the diagrams a graph layout tool writes.
const QByteArray doctype = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                           "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";

// A diagram whose shapes are references to references: `levels` groups,
// each holding `fanOut` copies of the one before, the first a single box;
// the last group is drawn once. A few kilobytes that expand to fanOut^levels
// boxes.
QByteArray fanOut(int levels, int fanOut)
{
    // Level 0 is one 4 by 4 box. Each level after it holds `fanOut` uses of the level before. So
    // fanOut(2, 60) expands to 60^2 = 3600 boxes, while fanOut(4, 60) expands to 60^4 =
    // 12,960,000.
    QByteArray groups = "<defs><g id=\"l0\"><rect width=\"4\" height=\"4\" fill=\"#315e87\"/></g>";
    for (int level = 1; level <= levels; ++level) {
        groups += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int copy = 0; copy < fanOut; ++copy)
            groups += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        groups += "</g>";
    }
    // Only the top level is referenced outside `<defs>`, so the whole expansion happens through
    // that one `<use>`.
    return diagram(groups + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/>");
}

} // namespace

// What may be drawn of the service's SVG: only a document within the caps
// that names nothing outside itself.
class SafeSvgTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        const QByteArray box = "<g id=\"n1\"><ellipse cx=\"60\" cy=\"60\" rx=\"40\" ry=\"20\" fill=\"#315e87\"/></g>";
        // The accepted rows hold same-document references, a `data:` picture, or a link inside
        // `<a>`. The `url(` and `@import` words in the link's title and in the text content appear
        // where they reach nothing, so they must not cause a refusal.
        QTest::newRow("a diagram") << diagram(box) << true;
        QTest::newRow("with the layout tool's prologue") << diagram(box, "width=\"240pt\" height=\"120pt\"", doctype)
                                                         << true;
        QTest::newRow("a link a reader may follow")
            << diagram("<a xlink:href=\"https://exemplo.org/x\" xlink:title=\"url(x) @import\">" + box + "</a>") << true;
        QTest::newRow("a reference inside") << diagram("<defs>" + box + "</defs><use xlink:href=\"#n1\"/>") << true;
        QTest::newRow("a gradient inside")
            << diagram("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/></linearGradient></defs>"
                       "<rect width=\"10\" height=\"10\" style=\"fill: url( '#g' )\"/>")
            << true;
        QTest::newRow("an inline picture")
            << diagram("<image width=\"1\" height=\"1\" xlink:href=\"data:image/png;base64,iVBORw0KGgo=\"/>") << true;
        QTest::newRow("words that look like a style")
            << diagram("<text x=\"5\" y=\"20\">use url(/etc/passwd) and @import</text>") << true;

        // The rows below are refused, each for a single reason: not SVG, an outside reference, a
        // size or byte cap, or too many drawn elements.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not SVG") << QByteArray("<html><body>erro</body></html>") << false;
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n") << false;
        // A gzip header in front of an otherwise valid diagram is enough to refuse it.
        QTest::newRow("compressed") << QByteArray("\x1f\x8b\x08\x00", 4) + diagram(box) << false;
        QTest::newRow("a picture on the disk")
            << diagram("<image width=\"10\" height=\"10\" xlink:href=\"/etc/hostname\"/>") << false;
        QTest::newRow("a file address")
            << diagram("<image width=\"10\" height=\"10\" href=\"file:///home/x.png\"/>") << false;
        QTest::newRow("another document's part") << diagram("<use xlink:href=\"outro.svg#n1\"/>") << false;
        QTest::newRow("a paint from outside")
            << diagram("<rect width=\"10\" height=\"10\" fill=\"url(https://exemplo.org/p.svg#g)\"/>") << false;
        QTest::newRow("a style sheet imported")
            << diagram("<style>@import url(\"https://exemplo.org/a.css\");</style>") << false;
        QTest::newRow("a style reaching out")
            << diagram("<style>rect { fill: url(/tmp/g.svg#x) }</style>") << false;
        QTest::newRow("an external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>")
                + diagram("<text>&x;</text>")
            << false;
        // A width of 16384 passes (see `capsLeaveRoomForRealDiagrams`), while a height of 16385 is
        // refused here.
        QTest::newRow("drawn wider than the cap") << diagram(box, "width=\"20000\" height=\"100\"") << false;
        QTest::newRow("drawn taller than the cap") << diagram(box, "width=\"100\" height=\"16385\"") << false;
        QByteArray padded = diagram(box);
        // The comment draws nothing, so only the byte cap can refuse this document. Its `maxBytes`
        // filler plus the seven marker bytes and the diagram itself put the total past the cap.
        padded.insert(padded.indexOf("<rect"), "<!--" + QByteArray(SafeSvg::maxBytes, 'x') + "-->");
        QTest::newRow("more bytes than the cap") << padded << false;
        // 3600 boxes stay under the element cap, but four levels exceed it and are refused without
        // being drawn.
        QTest::newRow("references two levels deep") << fanOut(2, 60) << true;
        QTest::newRow("references fanned out four levels deep") << fanOut(4, 60) << false;
        // Group `a` contains a use of itself, so its expansion never ends and the document is
        // refused.
        QTest::newRow("a reference to itself")
            << diagram("<g id=\"a\"><rect width=\"4\" height=\"4\"/><use xlink:href=\"#a\"/></g>") << false;
    }
    void drawable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        const std::optional<SafeSvg::Document> document = SafeSvg::check(bytes);
        QCOMPARE(document.has_value(), drawn);
        // Only accepted documents are rendered.
        if (!document)
            return;
        // What passes is drawn into a picture of the size asked.
        const QImage image = SafeSvg::picture(*document, document->naturalSize);
        QCOMPARE(image.size(), document->naturalSize);
        // Pixel (200, 100) lies on the white background, and no accepted row draws over that
        // point.
        QCOMPARE(image.pixelColor(200, 100), QColor(Qt::white));
    }

    // Each element counts once, and each <use> once more for every element
    // of what it refers to, wherever that stands; loops count as nothing
    // drawable.
    void drawnElements_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<qint64>>("count");
        const QByteArray pair = "<g id=\"n\"><rect/><rect/></g>";
        // Every row's diagram has its <svg> and its white <rect>.
        QTest::newRow("no references") << diagram("<g><rect/><circle/></g>") << std::optional<qint64>(5);
        // 8 elements written, plus 3 for each use (the `g` and its two rects), gives 14.
        QTest::newRow("two copies of a group")
            << diagram("<defs>" + pair + "</defs><use xlink:href=\"#n\"/><use xlink:href=\"#n\"/>")
            << std::optional<qint64>(14);
        // A reference to an element further down still counts: 6 written + 3 = 9.
        QTest::newRow("a copy of what comes later")
            << diagram("<use xlink:href=\"#n\"/>" + pair) << std::optional<qint64>(9);
        // 8 written. Each use of `a` adds 2, giving 4. The use of `b` adds b's own expansion: 1 +
        // (1+2) + (1+2) = 7. Total 19.
        QTest::newRow("a copy of copies") << diagram(
            "<g id=\"a\"><rect/></g><g id=\"b\"><use href=\"#a\"/><use href=\"#a\"/></g>"
            "<use xlink:href=\"#b\"/>") << std::optional<qint64>(19);
        // A target that does not exist adds nothing.
        QTest::newRow("a reference to nothing") << diagram("<use xlink:href=\"#nada\"/>") << std::optional<qint64>(3);
        // 7 written plus 4, the elements of both groups named `n`, gives 11.
        QTest::newRow("an id given twice")
            << diagram("<g id=\"n\"><rect/></g><g id=\"n\"><rect/></g><use xlink:href=\"#n\"/>")
            << std::optional<qint64>(11);
        // Counting stops once the cap is passed and reports one more than the cap, whatever the
        // full expansion would be.
        QTest::newRow("fanned out past the cap") << fanOut(4, 60) << std::optional(SafeSvg::maxDrawnElements + 1);
        // `maxDrawnElements` rects plus `svg` and the background make cap + 2 written, still
        // reported as cap + 1.
        QTest::newRow("written out past the cap")
            << diagram(QByteArray("<rect/>").repeated(int(SafeSvg::maxDrawnElements)))
            << std::optional(SafeSvg::maxDrawnElements + 1);
        QTest::newRow("a group that copies itself")
            << diagram("<g id=\"a\"><use xlink:href=\"#a\"/></g>") << std::optional<qint64>();
        QTest::newRow("two groups that copy each other")
            << diagram("<g id=\"a\"><use xlink:href=\"#b\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g>")
            << std::optional<qint64>();
        // A use of the root `<svg>`, which contains that use, is a loop.
        QTest::newRow("a copy of the whole document")
            << diagram("<use xlink:href=\"#top\"/>").replace("<svg ", "<svg id=\"top\" ") << std::optional<qint64>();
        QTest::newRow("not XML") << QByteArray("<svg><g></svg>") << std::optional<qint64>();
    }
    void drawnElements()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<qint64>, count);
        QCOMPARE(SafeSvg::drawnElements(bytes), count);
    }

    // A document that expands to millions of shapes is refused by counting,
    // not by drawing: quickly, however deep the nesting.
    void countingIsQuick()
    {
        QByteArray deep = "<g>";
        // 50000 nested groups: with `svg` and the background rect, the count is 50002. This checks
        // that the nesting depth costs no stack or quadratic time.
        deep = diagram(deep.repeated(50000) + QByteArray("</g>").repeated(50000));
        QElapsedTimer clock;
        clock.start();
        // 12,960,000 boxes must be refused within the time limit, so the count has to stop at the
        // cap.
        QCOMPARE(SafeSvg::drawnElements(fanOut(4, 60)), SafeSvg::maxDrawnElements + 1);
        QCOMPARE(SafeSvg::drawnElements(deep), 50002);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A picture larger than the cap is drawn smaller, in proportion.
    void pictureStaysWithinItsCap()
    {
        const std::optional<SafeSvg::Document> document = SafeSvg::check(diagram({}));
        QVERIFY(document);
        // 16000 by 8000 asks for 128,000,000 pixels. The result is scaled down until it is within
        // `maxPicturePixels`, keeping the 2:1 ratio.
        const QImage image = SafeSvg::picture(*document, QSize(16000, 8000));
        QVERIFY(qint64(image.width()) * image.height() <= SafeSvg::maxPicturePixels);
        QCOMPARE(image.width(), 2 * image.height());
        // An empty size yields a null image.
        QVERIFY(SafeSvg::picture(*document, QSize()).isNull());
    }

    // The cap itself is a size a real diagram stays far below.
    void capsLeaveRoomForRealDiagrams()
    {
        QVERIFY(SafeSvg::check(diagram({}, "width=\"16384\" height=\"4000\"")));
        // The byte cap is at least 1 MiB.
        QVERIFY(SafeSvg::maxBytes >= 1024 * 1024);
    }
};

QTEST_MAIN(SafeSvgTest)
#include "SafeSvgTest.moc"
