// The symbol icons of the resource bundle: every icon of the index is there,
// draws something, and is a single colour (black on transparent) so that code
// can tint it by composition.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

class IconArtworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconIsAMonochromeSymbol_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList names = QStringLiteral(ZOZODADI_ICON_INDEX).split(QLatin1Char(','));
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name))
                << QStringLiteral(ZOZODADI_APP_DIR "/Resources/Zozodadi_Zozodadi.bundle/Icons/") + name
                    + QStringLiteral(".svg");
        }
    }

    void iconIsAMonochromeSymbol()
    {
        QFETCH(QString, path);
        QSvgRenderer renderer(path);
        QVERIFY2(renderer.isValid(), qPrintable(path));
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));

        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        image = image.convertToFormat(QImage::Format_ARGB32);

        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    continue;
                }
                ++inked;
                // Un-premultiplying faint edge pixels rounds a little.
                const int tolerance = qAlpha(pixel) < 32 ? 24 : 2;
                QVERIFY2(qRed(pixel) <= tolerance && qGreen(pixel) <= tolerance && qBlue(pixel) <= tolerance,
                    qPrintable(
                        QStringLiteral("colour #%1 at %2,%3").arg(pixel, 8, 16, QLatin1Char('0')).arg(x).arg(y)));
            }
        }
        // A symbol, neither blank nor a filled square.
        const int area = image.width() * image.height();
        QVERIFY2(inked > area * 3 / 100 && inked < area * 80 / 100, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(IconArtworkTest)
#include "IconArtworkTest.moc"
