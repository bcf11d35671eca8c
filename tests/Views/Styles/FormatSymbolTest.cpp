/*
 * Tests FormatSymbol's sizing, accessible name and size signal, then draws every format at two
 * sizes on a themed stage and checks the grab. The drawing test lays each symbol beside its label
 * and grabs the stage through ReviewGrab. It then judges each symbol's square by how many pixels
 * are inked, how close their mean colour is to the theme's ink, and whether the margin around the
 * square stays blank.
 */
#include "Views/Styles/FormatSymbol.h"

#include "Look/BundledFonts.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Zozodadi;

namespace {

// Pixels of a rectangle that differ clearly from the background.
int marked(const QImage& image, const QRect& area)
{
    int count = 0;
    // QRect's right and bottom are inclusive, so both loops run with <=. A pixel counts once its
    // distance from Theme::background passes 40.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += ReviewGrab::distance(image.pixelColor(x, y), Theme::background) > 40;
    }
    return count;
}

} // namespace

class FormatSymbolTest : public QObject {
    Q_OBJECT

    SymbolIcons m_icons { ReviewGrab::bundleFile(QStringLiteral("Icons")) };

private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void sizeAndName()
    {
        FormatSymbol symbol(FormatKind::monologo, m_icons);
        QCOMPARE(symbol.size(), 13.0);
        QCOMPARE(symbol.sizeHint(), QSize(18, 18));
        QCOMPARE(symbol.accessibleName(), QStringLiteral("Monólogo"));

        QSignalSpy changed(&symbol, &FormatSymbol::sizeChanged);
        // Setting the size it already has must not emit sizeChanged; only the change to 20.5
        // counts.
        symbol.setSize(13);
        QCOMPARE(changed.count(), 0);
        symbol.setSize(20.5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(symbol.sizeHint(), QSize(28, 28));
    }

    // The eight symbols at the default size and at twice it, each in the
    // palette's ink within its own square, with its label beside it for the
    // reviewer.
    void eightSymbols()
    {
        QWidget stage;
        stage.setAutoFillBackground(true);
        QPalette colours = stage.palette();
        colours.setColor(QPalette::Window, Theme::background);
        colours.setColor(QPalette::WindowText, Theme::ink);
        stage.setPalette(colours);
        // Each format gets a 42-pixel row below an 8-pixel top margin; with eight formats the
        // stage is 8 + 8 × 42 = 344 high.
        stage.resize(300, 8 + FormatKind::allCases().size() * 42);

        QList<FormatSymbol*> small, large;
        int y = 8;
        for (const FormatKind format : FormatKind::allCases()) {
            auto* label = new QLabel(format.label(), &stage);
            label->setFont(Theme::text(13));
            label->setGeometry(90, y + 4, 200, 26);
            small.append(new FormatSymbol(format, m_icons, FormatSymbol::defaultSize, &stage));
            // The small symbol sits 8 pixels lower in the same row as the large one, which starts
            // at y.
            small.last()->move(12, y + 8);
            small.last()->resize(small.last()->sizeHint());
            large.append(new FormatSymbol(format, m_icons, 26, &stage));
            large.last()->move(42, y);
            large.last()->resize(large.last()->sizeHint());
            QCOMPARE(large.last()->accessibleName(), format.label());
            y += 42;
        }
        const QImage image = ReviewGrab::grab(&stage, QStringLiteral("format-symbols"));

        for (const QList<FormatSymbol*>& column : { small, large }) {
            for (FormatSymbol* symbol : column) {
                const QRect square = symbol->geometry();
                const int side = square.width();
                // Ink inside, and a real share of the square (not a dot, not a block).
                const int inside = marked(image, square);
                // For an 18-pixel side the inked count must lie strictly between 324/12 = 27 and
                // 324 × 3/4 = 243.
                QVERIFY2(inside > side * side / 12 && inside < side * side * 3 / 4,
                    qPrintable(symbol->format().label() + QStringLiteral(": ") + QString::number(inside)));
                // The square's mean colour must be nearer the ink than the bare background is.
                QVERIFY(ReviewGrab::distance(ReviewGrab::mean(image, square), Theme::ink)
                    < ReviewGrab::distance(Theme::background, Theme::ink));
                // Nothing spills around it.
                const QRect ring = square.adjusted(-3, -3, 3, 3);
                // The ring adds 3 pixels on every side and shares the square's pixels, so any
                // inked pixel in the margin makes the difference nonzero.
                QCOMPARE(marked(image, ring) - inside, 0);
            }
        }
    }
};

QTEST_MAIN(FormatSymbolTest)
#include "FormatSymbolTest.moc"
