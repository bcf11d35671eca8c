/*
 * Checks SourceIcon in two ways: the label each source kind carries, compared code point by code
 * point, and the badges as they are painted. BadgeRow lays out all five kinds at one scale on the
 * theme background. badges() grabs that row, writes the image for review, and probes pixels at
 * each badge's edges, corners and middle.
 */
#include "Views/Shared/SourceIcon.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"

#include <QPainter>
#include <QTest>

using namespace Zozodadi;

Q_DECLARE_METATYPE(SourceKind)

namespace {

// Index i of this array is badge i both in the painted row and in the failure message "badge %1".
constexpr SourceKind kinds[]
    = { SourceKind::pdf, SourceKind::text, SourceKind::web, SourceKind::youtube, SourceKind::conversation };
constexpr int gap = 12;

// The five badges in a row on the window background, at one scale.
class BadgeRow : public QWidget {
public:
    explicit BadgeRow(qreal scale)
        : m_scale(scale)
    {
        const int side = qRound(SourceIcon::side * scale);
        // The width leaves a gap before every badge and after the last one; the height leaves one
        // gap above the badges and one below.
        resize(gap + 5 * (side + gap), side + 2 * gap);
    }

    // This must match the spacing the constructor sizes for, since badges() reads pixels at these
    // same origins.
    QPointF origin(int index) const { return QPointF(gap + index * (qRound(SourceIcon::side * m_scale) + gap), gap); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::background);
        for (int i = 0; i < 5; ++i)
            SourceIcon::paint(painter, origin(i), kinds[i], m_scale);
    }

private:
    qreal m_scale;
};

} // namespace

class SourceIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the bundled fonts once, before any test function runs, so the labels painted in
    // badges() can draw with them.
    void initTestCase() { BundledFonts::registerFonts(); }

    void label_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QList<uint>>("codePoints");
        QTest::newRow("pdf") << SourceKind::pdf << QList<uint> { 'P', 'D', 'F' };
        QTest::newRow("text") << SourceKind::text << QList<uint> { 'T', 'X', 'T' };
        QTest::newRow("web") << SourceKind::web << QList<uint> { 'W', 'E', 'B' };
        // The two pictograms alone, with no variation selector after them.
        QTest::newRow("youtube") << SourceKind::youtube << QList<uint> { 0x25B6 };
        QTest::newRow("conversation") << SourceKind::conversation << QList<uint> { 0x1F4AC };
    }
    void label()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QList<uint>, codePoints);
        // toUcs4 turns surrogate pairs into single values, so the speech-bubble pictogram above
        // U+FFFF compares as the one code point the row lists.
        QCOMPARE(SourceIcon::label(kind).toUcs4(), codePoints);
    }

    // Each badge is a card-coloured square of 26 units with rounded corners,
    // whatever the scale, with its label drawn inside it.
    void badges_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.00") << 1.0;
        // 1120 / 1536 is about 0.729, which prints as the row name "0.73"; the badge side is then
        // qRound of SourceIcon::side times that.
        QTest::newRow("0.73") << 1120.0 / 1536;
        QTest::newRow("2.00") << 2.0;
    }
    void badges()
    {
        QFETCH(qreal, scale);
        BadgeRow row(scale);
        const QImage image = ReviewGrab::grab(&row, QStringLiteral("source-icons-%1").arg(scale, 0, 'f', 2));
        const int side = qRound(SourceIcon::side * scale);
        for (int i = 0; i < 5; ++i) {
            const QPoint corner = row.origin(i).toPoint();
            const QRect square(corner, QSize(side, side));
            const auto at = [&](int x, int y) { return image.pixelColor(corner + QPoint(x, y)); };
            // Edges of the square are card, its corners rounded off, and
            // nothing is drawn past it.
            QVERIFY(ReviewGrab::distance(at(0, side / 2), Theme::card) <= 3);
            QVERIFY(ReviewGrab::distance(at(side - 1, side / 2), Theme::card) <= 3);
            QVERIFY(ReviewGrab::distance(at(side / 2, 0), Theme::card) <= 3);
            // The pixel at (0, 0) lies outside the rounded corner, so it must still show the
            // background.
            QVERIFY(ReviewGrab::distance(at(0, 0), Theme::background) <= 3);
            // One pixel past the right and bottom edges must be background almost exactly, with a
            // tolerance of 1 against the 3 allowed on the anti-aliased edges.
            QVERIFY(ReviewGrab::distance(at(side, side / 2), Theme::background) <= 1);
            QVERIFY(ReviewGrab::distance(at(side / 2, side), Theme::background) <= 1);
            // The label leaves marks darker than the card inside the square.
            const QRect inner = square.adjusted(side / 5, side / 5, -side / 5, -side / 5);
            double least = 255;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    least = std::min(least, ReviewGrab::luminance(image.pixel(x, y)));
            // Passes when the darkest pixel inside is at least 40 below the card's luminance,
            // using the same channel weights as ReviewGrab::luminance.
            QVERIFY2(least < ReviewGrab::luminance(Theme::card.rgb()) - 40,
                qPrintable(QStringLiteral("badge %1 shows no label").arg(i)));
        }
    }
};

// QTEST_MAIN builds the application that BadgeRow's widget and painting need.
QTEST_MAIN(SourceIconTest)
#include "SourceIconTest.moc"
