/*
 * Checks SafeSvg::load, which turns the bytes of a service-drawn diagram into a QSvgRenderer or
 * refuses them with a null pointer. Rows built by diagram() show what passes: links, in-document
 * references, gradients, inline data pictures and text that only looks like CSS. Other rows show
 * what is refused: empty or non-SVG bytes; anything that points at a file, another document or an
 * outside address; imported or outside style references; external entities; and documents wider,
 * taller or longer than the caps. Each document that passes is then painted, to show the renderer
 * really draws it.
 */
#include "Support/SafeSvg.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Zozodadi;

namespace {

// A small diagram as the service draws it, with `inside` in its body.
QByteArray diagram(const QByteArray& inside, const QByteArray& size = "width=\"240pt\" height=\"120pt\"",
    const QByteArray& prologue = {})
{
    // Every diagram starts with a white rect over the whole 240 by 120 view box, which is what the
    // pixel check after rendering looks for.
    return prologue + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + size
        + " viewBox=\"0 0 240 120\"><rect width=\"240\" height=\"120\" fill=\"#ffffff\"/>" + inside + "</svg>";
}

// The prologue of the diagrams a graph layout tool writes.
const QByteArray doctype = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                           "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";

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

        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not SVG") << QByteArray("<html><body>erro</body></html>") << false;
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n") << false;
        // Valid SVG placed after four leading bytes that are not XML is still refused.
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
        // A side of 20000 or 16385 is refused, while capsLeaveRoomForRealDiagrams accepts a width
        // of 16384.
        QTest::newRow("drawn wider than the cap") << diagram(box, "width=\"20000\" height=\"100\"") << false;
        QTest::newRow("drawn taller than the cap") << diagram(box, "width=\"100\" height=\"16385\"") << false;
        QByteArray padded = diagram(box);
        // The comment alone holds maxBytes bytes, so the whole document is longer than maxBytes
        // even though what it draws is unchanged.
        padded.insert(padded.indexOf("<rect"), "<!--" + QByteArray(SafeSvg::maxBytes, 'x') + "-->");
        QTest::newRow("more bytes than the cap") << padded << false;
    }
    void drawable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        const std::unique_ptr<QSvgRenderer> renderer = SafeSvg::load(bytes);
        QCOMPARE(renderer != nullptr, drawn);
        if (!renderer)
            return;
        // What passes is drawn by the renderer itself, here into a small
        // picture.
        QImage image(renderer->defaultSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer->render(&painter);
        painter.end();
        // Pixel (2, 2) lies inside the white background rect, so white there shows the document
        // was really painted rather than left transparent.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    }

    // The cap itself is a size a real diagram stays far below.
    void capsLeaveRoomForRealDiagrams()
    {
        // An empty diagram 16384 wide and 4000 tall still loads, and maxBytes leaves room for at
        // least a mebibyte.
        QVERIFY(SafeSvg::load(diagram({}, "width=\"16384\" height=\"4000\"")));
        QVERIFY(SafeSvg::maxBytes >= 1024 * 1024);
    }
};

QTEST_MAIN(SafeSvgTest)
#include "SafeSvgTest.moc"
