#include "Views/Setup/VoiceChoice.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"

#include <QPainter>
#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using ReviewGrab::distance;

Q_DECLARE_METATYPE(std::optional<int>)

// The chip of a voice persona drawn on the paper: the badge's colour and
// number by place, the glow only for a chosen voice, the role only where the
// place has one.
class VoiceChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void chip_data()
    {
        QTest::addColumn<std::optional<int>>("position");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QColor>("badge");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("roleShown");
        const QStringList debate { u"moderador"_s, u"tese A"_s, u"tese B"_s };
        QTest::newRow("not chosen") << std::optional<int>() << debate << Theme::card << QString() << false;
        QTest::newRow("first") << std::optional(0) << debate << Theme::voices[0] << u"1"_s << true;
        QTest::newRow("third") << std::optional(2) << debate << Theme::voices[2] << u"3"_s << true;
        QTest::newRow("fourth, no role for it") << std::optional(3) << debate << Theme::voices[3] << u"4"_s << false;
        QTest::newRow("fifth takes the first colour")
            << std::optional(4) << QStringList {} << Theme::voices[0] << u"5"_s << false;
    }
    void chip()
    {
        QFETCH(std::optional<int>, position);
        QFETCH(QStringList, roles);
        QFETCH(QColor, badge);
        QFETCH(QString, number);
        QFETCH(bool, roleShown);
        Voice voice;
        voice.id = u"v-1"_s;
        voice.name = u"Ana Luiza"_s;
        const VoiceChoice chip { voice, position, roles };
        QCOMPARE(chip.number(), number);
        QCOMPARE(chip.role().has_value(), roleShown);

        const QFont face = Theme::text(13);
        const QSize size(360, int(std::ceil(chip.size(face, 1).height())));
        QCOMPARE(size.height(), qCeil(std::max<qreal>(20, QFontMetricsF(face).height()) + 16));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Theme::background);
        {
            QPainter painter(&image);
            chip.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), face, Theme::ink, 1);
        }
        image.save(ReviewGrab::folder() + u"/voice-chip-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);

        const QRectF round = VoiceChoice::badgeRect(QRectF(QPointF(0, 0), QSizeF(size)), 1);
        QCOMPARE(round.size(), QSizeF(20, 20));
        QCOMPARE(round.left(), 12.0);
        // Away from the number: a point of the badge's fill.
        const QColor fill = image.pixelColor(round.center().toPoint() + QPoint(0, 7));
        QVERIFY2(distance(fill, badge) <= 6, qPrintable(fill.name()));
        // The glow, just past the rim: warm only for a chosen voice.
        const QColor halo = image.pixelColor(round.center().toPoint() + QPoint(0, 11));
        QCOMPARE(distance(halo, Theme::background) > 20, position.has_value());
        if (position)
            QVERIFY2(halo.hsvHue() >= 30 && halo.hsvHue() <= 50, qPrintable(halo.name()));
        // The role's ink at the trailing edge, only where the place has one.
        const QRect trailing(size.width() - 12 - 30, 0, 30, size.height());
        QCOMPARE(!PaneTesting::markedBounds(image, trailing, 60).isEmpty(), roleShown);
        // The name starts 10 past the badge.
        const QRect name = PaneTesting::markedBounds(image, QRect(37, 0, 60, size.height()), 60);
        QVERIFY(name.left() >= 42 && name.left() <= 45);
    }
};

QTEST_MAIN(VoiceChoiceTest)
#include "VoiceChoiceTest.moc"
