/*
 * Tests the palette and the `Color` helper. `Color(hex)` must give an opaque RGB colour from the
 * low 24 bits. Each Theme constant must hold its listed value. `voice` must wrap around the four
 * voices. The font helpers must take pixel sizes.
 */
#include "Look/Theme.h"

#include <QTest>

using namespace Zozodadi;

class ThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colorFromHex_data()
    {
        QTest::addColumn<quint32>("hex");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("pure-red") << 0xFF0000u << 255 << 0 << 0;
        QTest::newRow("pure-green") << 0x00FF00u << 0 << 255 << 0;
        QTest::newRow("pure-blue") << 0x0000FFu << 0 << 0 << 255;
        QTest::newRow("black") << 0x000000u << 0 << 0 << 0;
        QTest::newRow("ink") << 0x242521u << 0x24 << 0x25 << 0x21;
        // The top byte is dropped, not read as alpha: alpha stays 255 below.
        QTest::newRow("top-byte-ignored") << 0xFFFF0000u << 255 << 0 << 0;
        QTest::newRow("top-bits-ignored") << 0x80315E87u << 0x31 << 0x5E << 0x87;
    }
    void colorFromHex()
    {
        QFETCH(quint32, hex);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const QColor colour = Color(hex);
        // `toRgb` returning an equal colour shows the colour is already in the RGB spec.
        QCOMPARE(colour.toRgb(), colour);
        QCOMPARE(colour.red(), red);
        QCOMPARE(colour.green(), green);
        QCOMPARE(colour.blue(), blue);
        QCOMPARE(colour.alpha(), 255);
        // An exact float comparison: `redF` must equal red / 255 narrowed to float.
        QCOMPARE(colour.redF(), float(red / 255.0));
        // Masking off the top byte changes nothing.
        QCOMPARE(colour, Color(hex & 0xFFFFFF));
    }

    void paletteValues_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<quint32>("hex");
        QTest::newRow("background") << Theme::background << 0xEEE9DCu;
        QTest::newRow("sidebar") << Theme::sidebar << 0xE1DACCu;
        QTest::newRow("card") << Theme::card << 0xE7E1D4u;
        QTest::newRow("line") << Theme::line << 0xC6BEAFu;
        QTest::newRow("ink") << Theme::ink << 0x242521u;
        QTest::newRow("inkDim") << Theme::inkDim << 0x68645Bu;
        QTest::newRow("accent") << Theme::accent << 0x315E87u;
        QTest::newRow("onAccent") << Theme::onAccent << 0xFAF7EFu;
        QTest::newRow("voice-0") << Theme::voices[0] << 0x315E87u;
        QTest::newRow("voice-1") << Theme::voices[1] << 0x92592Fu;
        QTest::newRow("voice-2") << Theme::voices[2] << 0x466145u;
        QTest::newRow("voice-3") << Theme::voices[3] << 0x79577Du;
        QTest::newRow("returned") << Theme::returned << 0x92592Fu;
        QTest::newRow("failure") << Theme::failure << 0xA13B31u;
        QTest::newRow("success") << Theme::success << 0x466145u;
    }
    void paletteValues()
    {
        QFETCH(QColor, colour);
        QFETCH(quint32, hex);
        // Alpha is masked off, so only the RGB channels are compared.
        QCOMPARE(colour.rgb() & 0xFFFFFF, hex);
    }

    void voiceColoursRepeat()
    {
        // The index wraps modulo 4: voice(4) is voices[0] and voice(9) is voices[1]. voices[0] is
        // the accent colour.
        QCOMPARE(Theme::voice(0), Theme::accent);
        QCOMPARE(Theme::voice(3), Theme::voices[3]);
        QCOMPARE(Theme::voice(4), Theme::voices[0]);
        QCOMPARE(Theme::voice(9), Theme::voices[1]);
    }

    void facesTakePixelSizes()
    {
        // The defaults are 13 px normal for text and 11 px medium for labels.
        QCOMPARE(Theme::text().pixelSize(), 13);
        QCOMPARE(Theme::text().weight(), QFont::Normal);
        QCOMPARE(Theme::text(12, QFont::Medium).weight(), QFont::Medium);
        QCOMPARE(Theme::title(28).pixelSize(), 28);
        QVERIFY(!Theme::title(28).italic());
        QVERIFY(Theme::titleItalic(28).italic());
        QCOMPARE(Theme::label().pixelSize(), 11);
        QCOMPARE(Theme::label().weight(), QFont::Medium);
        // A scaled size is rounded to whole pixels and never vanishes.
        QCOMPARE(Theme::text(12 * 0.73).pixelSize(), 9);
        QCOMPARE(Theme::text(0.2).pixelSize(), 1);
    }
};

// Runs without an application object, so these checks need none.
QTEST_APPLESS_MAIN(ThemeTest)
#include "ThemeTest.moc"
