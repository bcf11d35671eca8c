#include "Look/BundledFonts.h"
#include "Look/Theme.h"

#include <QFontMetricsF>
#include <QTest>
#include <array>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

// A chip measures its number as its digits' widths plus the kerning of each
// two neighbours, shaped once per pixel size, instead of shaping every
// number of a long answer at each new scale. That is exact only while the
// text face, in the badge's weight, kerns its digits in pairs and does
// nothing else to them (no kerning over three digits, no ligature, no
// substitution): a face bundled with other digits would size the chips
// wrong, and this says so.
class ChipNumberTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void digitsKernInPairs()
    {
        // Every number up to four digits, so every pair and every run of
        // three and four, at every pixel size from a small window's badge
        // to a large one's.
        for (int pixels = 6; pixels <= 48; ++pixels) {
            const QFontMetricsF metrics(Theme::text(pixels, QFont::DemiBold));
            std::array<qreal, 10> digit {};
            for (int d = 0; d < 10; ++d)
                digit[d] = metrics.horizontalAdvance(QString::number(d));
            std::array<qreal, 100> kerning {};
            for (int pair = 0; pair < 100; ++pair) {
                kerning[pair] = metrics.horizontalAdvance(QString::number(pair).rightJustified(2, u'0'))
                    - digit[pair / 10] - digit[pair % 10];
            }
            for (int n = 0; n < 10'000; ++n) {
                const QString number = QString::number(n);
                qreal sum = 0;
                for (qsizetype i = 0; i < number.size(); ++i) {
                    const int d = number.at(i).digitValue();
                    sum += digit[d];
                    if (i > 0)
                        sum += kerning[number.at(i - 1).digitValue() * 10 + d];
                }
                const qreal shaped = metrics.horizontalAdvance(number);
                if (shaped != sum) {
                    QFAIL(qPrintable(
                        u"%1 at %2 px is %3 wide shaped, its digits and their pairs' kerning %4"_s.arg(number)
                            .arg(pixels)
                            .arg(shaped)
                            .arg(sum)));
                }
            }
        }
    }
};

QTEST_MAIN(ChipNumberTest)
#include "ChipNumberTest.moc"
