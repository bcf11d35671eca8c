#include "Look/Icons/IconArt.h"

#include "Desktop/AppResources.h"
#include "Look/BundledFonts.h"
#include "Look/Icons/IcnsWriter.h"
#include "Views/Shared/ReviewGrab.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <optional>
#include <sys/resource.h>

using namespace Zozodadi;

namespace {

const QStringList containerTypes { QStringLiteral("icp4"), QStringLiteral("ic11"), QStringLiteral("icp5"),
    QStringLiteral("ic12"), QStringLiteral("ic07"), QStringLiteral("ic13"), QStringLiteral("ic08"),
    QStringLiteral("ic14"), QStringLiteral("ic09"), QStringLiteral("ic10") };
const QList<int> containerPixels { 16, 32, 32, 64, 128, 256, 256, 512, 512, 1024 };

const QStringList formatSymbols { QStringLiteral("mic"), QStringLiteral("person.wave.2"),
    QStringLiteral("theatermasks"), QStringLiteral("graduationcap"), QStringLiteral("leaf"),
    QStringLiteral("megaphone"), QStringLiteral("book.closed"), QStringLiteral("rectangle.on.rectangle") };

struct Element {
    QString type;
    QByteArray data;
};

// Reads an ICNS container: "icns", the file's big-endian length, then
// elements of a four-letter type and a big-endian length that counts the
// element's own eight-byte header. None when anything does not add up.
std::optional<QList<Element>> parseContainer(const QByteArray& file)
{
    if (file.size() < 8 || !file.startsWith("icns") || qFromBigEndian<quint32>(file.constData() + 4) != file.size())
        return std::nullopt;
    QList<Element> elements;
    qsizetype at = 8;
    while (at < file.size()) {
        if (file.size() - at < 8)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at + 4);
        if (length < 8 || length > file.size() - at)
            return std::nullopt;
        elements.append({ QString::fromLatin1(file.mid(at, 4)), file.mid(at + 8, length - 8) });
        at += length;
    }
    return elements;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage decode(const QByteArray& png)
{
    return QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage render(const IconArt::Image& image, int pixels)
{
    return decode(IconArt::png(image, pixels));
}

// The page of a `side`-pixel document icon, measured as its artist does:
// from the left and up from the bottom edge.
struct Page {
    double left, bottom, width, height;

    explicit Page(int side)
        : left(0.16 * side)
        , bottom(0.06 * side)
        , width(0.68 * side)
        , height(0.86 * side)
    {
    }
};

// The image pixel that covers the point (x, y up) of a `side`-pixel icon.
QPoint pixelAt(int side, double x, double yUp)
{
    return QPoint(int(std::floor(x)), int(std::floor(side - yUp)));
}

// Luminance of a premultiplied pixel: the pixel as laid over black.
double overBlack(const QImage& image, QPoint at)
{
    return ReviewGrab::luminance(image.pixel(at));
}

// The brightest pixel of a rectangle laid over black, and where the bright
// pixels (above `bright`) start and end horizontally.
struct Brightest {
    double luminance = 0;
    int firstBright = -1;
    int lastBright = -1;
};

Brightest brightest(const QImage& image, const QRect& area, double bright)
{
    Brightest found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double value = overBlack(image, QPoint(x, y));
            found.luminance = std::max(found.luminance, value);
            if (value > bright) {
                found.firstBright = found.firstBright < 0 ? x : std::min(found.firstBright, x);
                found.lastBright = std::max(found.lastBright, x);
            }
        }
    }
    return found;
}

// The caption's band: from its bottom line up by its font size, across the
// middle of the page.
QRect captionBand(int side)
{
    const Page page(side);
    const double bottom = page.bottom + 0.18 * page.height;
    const QPoint topLeft = pixelAt(side, page.left + 0.05 * page.width, bottom + 0.1 * page.width);
    const QPoint bottomRight = pixelAt(side, page.left + 0.95 * page.width, bottom);
    return QRect(topLeft, bottomRight);
}

bool hasCaption(const QImage& image)
{
    return brightest(image, captionBand(image.width()), 55).luminance > 55;
}

// The largest channel difference over two images of one size, and the share
// of pixels that differ by more than `tolerance`.
double shareDiffering(const QImage& a, const QImage& b, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            differing += most > tolerance ? 1 : 0;
        }
    }
    return double(differing) / (a.width() * a.height());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// An icon set of plain squares, each of its picture's pixel size.
void writePlainIconSet(const QString& folder)
{
    QDir().mkpath(folder);
    for (const IcnsWriter::Picture& picture : IcnsWriter::pictures()) {
        QImage square(picture.pixels(), picture.pixels(), QImage::Format_ARGB32);
        square.fill(QColor(40, 80, 120));
        QVERIFY(square.save(folder + QLatin1Char('/') + picture.fileName(), "png"));
    }
}

} // namespace

class IconArtTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFolder(AppResources::resource(QStringLiteral("Fonts"))); }

    // Both containers hold the ten pictures of an icon set as PNG elements
    // under the standard type of their size and scale, each an 8-bit RGBA
    // square of its pixel size; nothing else is left in the folder.
    void renderAllWritesBothContainers()
    {
        QTemporaryDir temporary;
        const QString folder = temporary.filePath(QStringLiteral("saida/icones"));
        IconArt::renderAll(folder);
        QCOMPARE(entries(folder), QStringList({ QStringLiteral("Caderno.icns"), QStringLiteral("Zozodadi.icns") }));

        QHash<QString, QList<QImage>> pictures;
        for (const QString& name : { QStringLiteral("Zozodadi"), QStringLiteral("Caderno") }) {
            const auto elements = parseContainer(readFile(folder + QLatin1Char('/') + name + QLatin1String(".icns")));
            QVERIFY2(elements, qPrintable(name));
            QCOMPARE(elements->size(), containerTypes.size());
            for (int i = 0; i < elements->size(); ++i) {
                const Element& element = elements->at(i);
                QCOMPARE(element.type, containerTypes[i]);
                QVERIFY(element.data.startsWith("\x89PNG\r\n\x1a\n"));
                QCOMPARE(quint8(element.data[24]), quint8(8)); // bits per sample
                QCOMPARE(quint8(element.data[25]), quint8(6)); // RGB with alpha
                const QImage image = decode(element.data);
                QCOMPARE(image.size(), QSize(containerPixels[i], containerPixels[i]));
                pictures[name].append(image);
            }
        }

        // The document icon carries its caption from the 64-pixel picture on.
        const QList<QImage>& document = pictures[QStringLiteral("Caderno")];
        for (int i = 0; i < document.size(); ++i)
            QVERIFY2(hasCaption(document[i]) == (containerPixels[i] >= 64), qPrintable(containerTypes[i]));

        // The application icon is its bitmap, smoothly scaled to each size.
        const QImage artwork = IconArt::loadArtwork(
            AppResources::resource(QStringLiteral("app-icon"), QStringLiteral("png"), QStringLiteral("Reporter")));
        const QList<QImage>& app = pictures[QStringLiteral("Zozodadi")];
        for (int i : { 0, 3, 9 }) {
            const QImage expected = artwork.scaled(app[i].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(shareDiffering(app[i], expected, 2) < 0.001, qPrintable(containerTypes[i]));
        }
    }

    // The badge, with a format, from 32 pixels on; the caption, without one,
    // from 64 on; a symbol the bundle lacks leaves the disc empty.
    void badgeAndCaption_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("disc");
        QTest::addColumn<bool>("glyph");
        QTest::addColumn<bool>("caption");
        const QString none;
        const QString mic = QStringLiteral("mic");
        QTest::newRow("16 sem formato") << 16 << none << false << false << false;
        QTest::newRow("16 com formato") << 16 << mic << false << false << false;
        QTest::newRow("32 sem formato") << 32 << none << false << false << false;
        QTest::newRow("32 com formato") << 32 << mic << true << true << false;
        QTest::newRow("64 sem formato") << 64 << none << false << false << true;
        QTest::newRow("64 com formato") << 64 << mic << true << true << false;
        QTest::newRow("128 símbolo ausente") << 128 << QStringLiteral("nao.existe") << true << false << false;
        QTest::newRow("512 sem formato") << 512 << none << false << false << true;
        QTest::newRow("1024 sem formato") << 1024 << none << false << false << true;
        for (const QString& symbol : formatSymbols)
            QTest::newRow(qPrintable(QStringLiteral("128 %1").arg(symbol))) << 128 << symbol << true << true << false;
    }
    void badgeAndCaption()
    {
        QFETCH(int, side);
        QFETCH(QString, symbol);
        QFETCH(bool, disc);
        QFETCH(bool, glyph);
        QFETCH(bool, caption);
        const QImage image = render(IconArt::documentIcon(side, symbol), side);
        const Page page(side);
        const double diameter = 0.42 * page.width;
        const double centreX = page.left + page.width / 2;
        const double centreY = page.bottom + 0.1 * page.height + diameter / 2;

        // Beside the symbol, inside the disc.
        const QColor ring = image.pixelColor(pixelAt(side, centreX - 0.36 * diameter, centreY));
        if (disc)
            QVERIFY2(ReviewGrab::distance(ring, IconArt::accent) <= 12, qPrintable(ring.name()));
        else
            QVERIFY2(ReviewGrab::distance(ring, IconArt::accent) > 60, qPrintable(ring.name()));

        if (disc) {
            // The symbol, in the icon's dark ground colour, and no light
            // caption over the disc.
            const QRect symbolSquare(pixelAt(side, centreX - 0.3 * diameter, centreY + 0.3 * diameter),
                pixelAt(side, centreX + 0.3 * diameter, centreY - 0.3 * diameter));
            const double accentLuminance = ReviewGrab::luminance(IconArt::accent.rgb());
            int dark = 0;
            for (int y = symbolSquare.top(); y <= symbolSquare.bottom(); ++y)
                for (int x = symbolSquare.left(); x <= symbolSquare.right(); ++x)
                    dark += overBlack(image, QPoint(x, y)) < accentLuminance - 60 ? 1 : 0;
            QCOMPARE(dark > 0, glyph);
            QVERIFY(brightest(image, symbolSquare, 255).luminance <= accentLuminance + 8);
        } else {
            const Brightest band = brightest(image, captionBand(side), 55);
            QCOMPARE(band.luminance > 55, caption);
            QVERIFY2(caption || band.luminance < 40, qPrintable(QString::number(band.luminance)));
            if (caption) {
                // Centred on the page.
                const double middle = (band.firstBright + band.lastBright + 1) / 2.0;
                QVERIFY2(
                    std::abs(middle - side / 2.0) <= std::max(1.0, 0.01 * side), qPrintable(QString::number(middle)));
            }
        }
    }

    // The outline's width, read from the light it adds across the page's left
    // edge: 1 up to 166 pixels, 0.006 of the icon above.
    void outlineWidth_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("width");
        for (int side : { 16, 128, 256, 512, 1024 })
            QTest::newRow(qPrintable(QString::number(side))) << side << std::max(1.0, 0.006 * side);
    }
    void outlineWidth()
    {
        QFETCH(int, side);
        QFETCH(double, width);
        const QImage image = render(IconArt::documentIcon(side), side);
        const Page page(side);
        // A row through the bare page, between the caption and the waveform.
        const double rowUp = page.bottom + 0.38 * page.height;
        const int y = pixelAt(side, 0, rowUp).y();
        const double paper = overBlack(image, pixelAt(side, page.left + 0.2 * page.width, rowUp));
        // Everything left of `end`: the black shadow adds nothing over black,
        // the page its own colour over its covered width, the outline the rest.
        const int end = int(std::ceil(page.left + width / 2 + 0.5));
        double light = 0;
        for (int x = 0; x < end; ++x)
            light += overBlack(image, QPoint(x, y));
        light -= (end - page.left) * paper;
        // White at 0.1 over black outside the edge, over the page inside it.
        // Eight-bit drawing rounds the opacity, by up to a few hundredths.
        const double perWidth = 0.5 * (0.1 * 255) + 0.5 * 0.1 * (255 - paper);
        QVERIFY2(std::abs(light / perWidth - width) < std::max(0.12, 0.04 * width),
            qPrintable(QString::number(light / perWidth)));
    }

    // Fourteen bars spanning 0.14 to 0.86 of the page, coloured by the voice
    // pattern at 0.75 opacity, the first 0.3 of the band's height and none
    // taller than the band.
    void waveform()
    {
        const int side = 1024;
        const QImage image = render(IconArt::documentIcon(side), side);
        const Page page(side);
        const double left = page.left + 0.14 * page.width;
        const double width = 0.72 * page.width;
        const double height = 0.12 * page.height;
        const double middleUp = page.bottom + 0.5 * page.height + height / 2;
        const int bars = 14;
        const double gap = width / bars * 0.38;
        const double bar = (width - gap * (bars - 1)) / bars;
        const QList<int> voiceOfBar { 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 2, 2, 1, 1 };

        const int row = pixelAt(side, 0, middleUp).y();
        for (int i = 0; i < bars; ++i) {
            const double barLeft = left + i * (bar + gap);
            const double gapMiddle = i + 1 < bars ? barLeft + bar + gap / 2 : barLeft - gap / 2;
            const QColor paper = image.pixelColor(pixelAt(side, gapMiddle, middleUp));
            const QColor expected = ReviewGrab::blend(IconArt::voices[std::size_t(voiceOfBar[i])], paper, 0.75);
            const int x = pixelAt(side, barLeft + bar / 2, middleUp).x();
            QVERIFY2(ReviewGrab::distance(image.pixelColor(x, row), expected) <= 3, qPrintable(QString::number(i)));

            // The bar's height: the run of its colour up and down the column.
            int run = 1;
            for (int step : { -1, 1 })
                for (int y = row + step; ReviewGrab::distance(image.pixelColor(x, y), expected) <= 12; y += step)
                    ++run;
            QVERIFY2(run <= height + 1, qPrintable(QString::number(i)));
            if (i == 0)
                QVERIFY2(std::abs(run - 0.3 * height) <= 1.5, qPrintable(QString::number(run)));

            // The bar's width, to a fraction of a pixel: how much of the bar's
            // colour over the paper the row holds between the two gaps.
            const double paperLuminance = ReviewGrab::luminance(paper.rgb());
            const double barLuminance = ReviewGrab::luminance(expected.rgb());
            double covered = 0;
            for (int column = int(barLeft - gap / 2); column < int(barLeft + bar + gap / 2); ++column)
                covered += (overBlack(image, QPoint(column, row)) - paperLuminance) / (barLuminance - paperLuminance);
            QVERIFY2(std::abs(covered - bar) < 0.25, qPrintable(QStringLiteral("%1: %2").arg(i).arg(covered)));
        }

        // The outer edges of the first and last bars meet the band's ends.
        const auto isBar = [&](int x) {
            return ReviewGrab::distance(image.pixelColor(x, row), image.pixelColor(int(left + bar / 2), row)) <= 12;
        };
        const auto isLastBar = [&](int x) {
            return ReviewGrab::distance(image.pixelColor(x, row), image.pixelColor(int(left + width - bar / 2), row))
                <= 12;
        };
        QVERIFY(isBar(int(std::ceil(left))) && !isBar(int(std::floor(left)) - 1));
        QVERIFY(isLastBar(int(std::floor(left + width)) - 1) && !isLastBar(int(std::ceil(left + width))));
    }

    // The page casts a soft black shadow downward: strongest just below its
    // edge, never above 0.3, fading without a step to nothing.
    void shadowIsSoft()
    {
        const int side = 512;
        const QImage image = render(IconArt::documentIcon(side), side);
        const int x = side / 2;
        const int below = int(std::ceil(side - Page(side).bottom + 0.006 * side / 2)) + 1;
        int previous = qAlpha(image.pixel(x, below));
        QVERIFY2(previous >= 25 && previous <= qRound(0.3 * 255), qPrintable(QString::number(previous)));
        for (int y = below + 1; y < side; ++y) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY(qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0);
            QVERIFY2(qAlpha(pixel) <= previous && previous - qAlpha(pixel) <= 12, qPrintable(QString::number(y)));
            previous = qAlpha(pixel);
        }
        QCOMPARE(previous, 0);
    }

    // Drawn under a scaled painter, each icon is drawn at the device's
    // resolution: the same pixels as its PNG of that many pixels.
    void drawsAtTheDeviceResolution_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("scale");
        QTest::newRow("aplicativo 16 x 4") << false << 16 << 4;
        QTest::newRow("documento 256 x 2") << true << 256 << 2;
    }
    void drawsAtTheDeviceResolution()
    {
        QFETCH(bool, document);
        QFETCH(int, units);
        QFETCH(int, scale);
        const auto icon = [&](int size) {
            return document ? IconArt::documentIcon(size, QStringLiteral("mic")) : IconArt::appIcon(size);
        };
        QImage scaled(units * scale, units * scale, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(Qt::transparent);
        {
            QPainter painter(&scaled);
            painter.scale(scale, scale);
            icon(units).draw(painter, QRectF(0, 0, units, units));
        }
        QVERIFY(shareDiffering(scaled, render(icon(units * scale), units * scale), 3) < 0.002);
    }

    void pngRefusesAnEmptyBitmap()
    {
        QVERIFY_THROWS_EXCEPTION(IconArt::FileError, IconArt::png(IconArt::documentIcon(16), 0));
    }

    // A leftover icon set of an earlier run is replaced, and what else lies
    // in the folder stays.
    void leftoverIconSetIsRemoved()
    {
        QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral("Caderno.iconset")));
        writeFile(folder.filePath(QStringLiteral("Caderno.iconset/velho.png")), "velho");
        writeFile(folder.filePath(QStringLiteral("leia.txt")), "fica");
        IconArt::renderAll(folder.path());
        QCOMPARE(entries(folder.path()),
            QStringList(
                { QStringLiteral("Caderno.icns"), QStringLiteral("Zozodadi.icns"), QStringLiteral("leia.txt") }));
        QCOMPARE(readFile(folder.filePath(QStringLiteral("leia.txt"))), QByteArray("fica"));
    }

    // When a container cannot be written the run fails there, keeps that
    // set's pictures for a look, and a failed first set stops the run.
    void unwritableContainerKeepsItsIconSet_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Zozodadi") << QStringLiteral(
            "Zozodadi") << QStringList({ QStringLiteral("Zozodadi.icns"), QStringLiteral("Zozodadi.iconset") });
        QTest::newRow("Caderno") << QStringLiteral("Caderno")
                                 << QStringList({ QStringLiteral("Caderno.icns"), QStringLiteral("Caderno.iconset"),
                                        QStringLiteral("Zozodadi.icns") });
    }
    void unwritableContainerKeepsItsIconSet()
    {
        QFETCH(QString, blocked);
        QFETCH(QStringList, left);
        QTemporaryDir folder;
        // A folder that is not empty where the container should go.
        const QString container = folder.filePath(blocked + QLatin1String(".icns"));
        QDir().mkpath(container + QLatin1String("/ocupado"));

        try {
            IconArt::renderAll(folder.path());
            QFAIL("the run went through");
        } catch (const IconArt::FileError& error) {
            QVERIFY2(error.description().contains(blocked + QLatin1String(".icns")), qPrintable(error.description()));
        }
        QCOMPARE(entries(folder.path()), left);
        QCOMPARE(entries(folder.filePath(blocked + QLatin1String(".iconset"))).size(), 10);
        if (blocked == QLatin1String("Caderno"))
            QVERIFY(parseContainer(readFile(folder.filePath(QStringLiteral("Zozodadi.icns")))));
    }

    void unwritableFolderFails()
    {
        QTemporaryDir temporary;
        writeFile(temporary.filePath(QStringLiteral("arquivo")), "não é pasta");
        QVERIFY_THROWS_EXCEPTION(
            IconArt::FileError, IconArt::renderAll(temporary.filePath(QStringLiteral("arquivo/icones"))));
    }

    // The writer packs only a whole icon set of PNGs of the right sizes, and
    // a refused set leaves an earlier container as it was.
    void writerRefusesAnIncompleteSet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("replacement"); // empty: the file is removed
        QTest::newRow("falta uma") << QStringLiteral("icon_128x128@2x.png") << QByteArray();
        QImage small(100, 100, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QByteArray wrongSize;
        QBuffer buffer(&wrongSize);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "png");
        QTest::newRow("tamanho errado") << QStringLiteral("icon_32x32.png") << wrongSize;
        QTest::newRow("não é PNG") << QStringLiteral("icon_16x16.png") << QByteArray("GIF89a não é png");
    }
    void writerRefusesAnIncompleteSet()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, replacement);
        QTemporaryDir folder;
        const QString iconset = folder.filePath(QStringLiteral("X.iconset"));
        const QString container = folder.filePath(QStringLiteral("X.icns"));
        writePlainIconSet(iconset);
        QVERIFY(IcnsWriter::write(iconset, container));
        const QByteArray earlier = readFile(container);
        QCOMPARE(parseContainer(earlier)->size(), 10);

        if (replacement.isEmpty())
            QVERIFY(QFile::remove(iconset + QLatin1Char('/') + file));
        else
            writeFile(iconset + QLatin1Char('/') + file, replacement);
        QVERIFY(!IcnsWriter::write(iconset, container));
        QCOMPARE(readFile(container), earlier);
    }

    void missingArtworkStops_data()
    {
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::newRow("ausente") << QString();
        QTest::newRow("ilegível") << QStringLiteral("não é imagem");
    }
    void missingArtworkStops()
    {
        QFETCH(QString, content);
        QTemporaryDir folder;
        const QString artwork = folder.filePath(QStringLiteral("app-icon.png"));
        if (!content.isEmpty())
            writeFile(artwork, content.toUtf8());
        QProcess child;
        child.setChildProcessModifier([] {
            const rlimit none { 0, 0 };
            setrlimit(RLIMIT_CORE, &none);
        });
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load-artwork"), artwork });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QString::fromUtf8(child.readAllStandardError())
                    .contains(QStringLiteral("Ícone Rovudoru ausente do bundle")));
    }

    // Pictures for a person to look at: the document icon at every size with
    // and without a badge, the eight badges, and the application icon.
    void reviewGrabs()
    {
        const QString folder = ReviewGrab::folder();
        const QList<int> sizes { 16, 32, 64, 128, 256, 512 };
        for (int size : sizes) {
            QVERIFY(render(IconArt::documentIcon(size), size)
                        .save(folder + QStringLiteral("/icone-documento-%1.png").arg(size)));
            QVERIFY(render(IconArt::documentIcon(size, QStringLiteral("mic")), size)
                        .save(folder + QStringLiteral("/icone-documento-%1-selo.png").arg(size)));
        }
        QVERIFY(render(IconArt::appIcon(512), 512).save(folder + QStringLiteral("/icone-aplicativo-512.png")));
        QVERIFY(render(IconArt::appIcon(64), 64).save(folder + QStringLiteral("/icone-aplicativo-64.png")));

        // One sheet on a light and on a dark desk, every size at one pixel per
        // unit, then the eight badges at 128.
        const int margin = 24;
        QImage sheet(
            margin * 3 + 9 * (128 + margin / 2), margin * 4 + 512 * 2 + 128 + 40, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0xEE, 0xE9, 0xDC));
        QPainter painter(&sheet);
        painter.fillRect(QRect(0, margin + 512 + margin / 2, sheet.width(), 512 + margin), QColor(0x2A, 0x2B, 0x2E));
        int x = margin;
        for (int size : sizes) {
            IconArt::documentIcon(size).draw(painter, QRectF(x, margin + 512 - size, size, size));
            IconArt::documentIcon(size, QStringLiteral("mic"))
                .draw(painter, QRectF(x, margin * 2 + 1024 - size, size, size));
            x += size + margin;
        }
        x = margin;
        for (const QString& symbol : formatSymbols) {
            IconArt::documentIcon(128, symbol).draw(painter, QRectF(x, margin * 3 + 1024, 128, 128));
            x += 128 + margin / 2;
        }
        IconArt::appIcon(128).draw(painter, QRectF(x + margin, margin * 3 + 1024, 128, 128));
        painter.end();
        QVERIFY(sheet.save(folder + QStringLiteral("/icones-folha.png")));
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--load-artwork") == 0) {
        IconArt::loadArtwork(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    IconArtTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "IconArtTest.moc"
