/*
 * Checks two small look widgets. SectionLabel must show its text in upper case as plain text, in
 * the theme's text family at 11 pixels, medium weight, about 1.1 letter spacing and the dim ink
 * colour. Wordmark is grabbed over the theme background, and its pixels are counted by colour on
 * each side of a split, taken as the advance of the first six letters in the title font. Only ink
 * may appear left of the split and only accent to its right.
 */
#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Wordmark.h"

#include <QTest>
#include <cmath>

using namespace Zozodadi;

class LookWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void sectionLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fontes") << QStringLiteral("Fontes") << QStringLiteral("FONTES");
        QTest::newRow("accents") << QStringLiteral("Produções e ações") << QStringLiteral("PRODUÇÕES E AÇÕES");
        // Markup is not interpreted: the tags are upper-cased with the words and stay visible as
        // characters.
        QTest::newRow("no-markup") << QStringLiteral("<b>notas</b>") << QStringLiteral("<B>NOTAS</B>");
    }
    void sectionLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SectionLabel label(text);
        QCOMPARE(label.text(), shown);
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.font().family(), QString(Theme::textFamily));
        QCOMPARE(label.font().pixelSize(), 11);
        QCOMPARE(label.font().weight(), QFont::Medium);
        // Qt keeps letter spacing in 1/64 pixel steps.
        QVERIFY(std::abs(label.font().letterSpacing() - 1.1) < 1.0 / 64);
        QCOMPARE(label.palette().color(QPalette::WindowText), Theme::inkDim);
    }

    // The name's last two letters stand in the accent colour, the rest in ink.
    void wordmark()
    {
        QWidget host;
        // The host fills with the theme background, so each grabbed pixel is either backdrop, near
        // ink, near accent, or a blended edge.
        host.setAutoFillBackground(true);
        QPalette colours = host.palette();
        colours.setColor(QPalette::Window, Theme::background);
        host.setPalette(colours);
        auto* mark = new Wordmark(44, &host);
        mark->resize(mark->sizeHint());
        host.resize(mark->sizeHint());
        QCOMPARE(mark->accessibleName(), QStringLiteral("Zozodadi"));

        const QImage image = ReviewGrab::grab(&host, QStringLiteral("wordmark"));
        const QFontMetricsF head(Theme::title(44));
        // Rounded to whole pixels, so pixels with x below the split belong to the first six
        // letters.
        const int split = qRound(head.horizontalAdvance(QStringLiteral("Zozoda")));
        int inkLeft = 0, accentLeft = 0, inkRight = 0, accentRight = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A distance under 24 counts as that colour; antialiased edge pixels match neither
                // and are not counted.
                const bool isInk = ReviewGrab::distance(pixel, Theme::ink) < 24;
                const bool isAccent = ReviewGrab::distance(pixel, Theme::accent) < 24;
                (x < split ? inkLeft : inkRight) += isInk;
                (x < split ? accentLeft : accentRight) += isAccent;
            }
        }
        // Minimum counts show that both colours are drawn, and the two zero counts show that
        // neither crosses the split.
        QVERIFY(inkLeft > 50);
        QVERIFY(accentRight > 20);
        QCOMPARE(accentLeft, 0);
        QCOMPARE(inkRight, 0);
    }
};

QTEST_MAIN(LookWidgetsTest)
#include "LookWidgetsTest.moc"
