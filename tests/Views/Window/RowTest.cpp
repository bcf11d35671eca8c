#include "Views/Window/Row.h"

#include "Look/BundledFonts.h"
#include "Look/SymbolIcons.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Window/SectionHeader.h"

#include <QVBoxLayout>

using namespace Zozodadi;
using namespace PaneTesting;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString longDetail = u"Uma linha de detalhe longa o bastante para não caber numa só linha da lista estreita"_s;

} // namespace

// The shared row and header of the lists, alone on paper: how tall a row
// is for its lines, how it cuts a title and wraps a detail, and where the
// header puts its control.
class RowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // Title and paddings make one line; a detail adds the spacing and its
    // lines; a long detail wraps at the width the row is given, while a long
    // title stays on one line. In the bundled text face a 17 px title line
    // is 20.58 px and an 11 px detail line 13.31 px; the paddings are 12 and
    // the spacing 1, all scaled, and the row is whole pixels, rounded up.
    void heightFollowsTheLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("height");
        QTest::newRow("title only") << u"Conversa"_s << std::optional<QString>() << 1.0 << 33;
        QTest::newRow("with a detail") << u"Conversa"_s << std::optional(u"ontem"_s) << 1.0 << 47;
        QTest::newRow("empty detail") << u"Conversa"_s << std::optional(QString()) << 1.0 << 47;
        QTest::newRow("long title") << longDetail + longDetail << std::optional(u"ontem"_s) << 1.0 << 47;
        QTest::newRow("long detail") << u"Conversa"_s << std::optional(longDetail) << 1.0 << 61;
        QTest::newRow("scaled") << u"Conversa"_s << std::optional(u"ontem"_s) << 0.729 << 34;
    }
    void heightFollowsTheLines()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, detail);
        QFETCH(qreal, scale);
        QFETCH(int, height);
        Row row(SymbolIcons::shared());
        row.setScale(scale);
        row.setContent({ .title = title, .detail = detail, .selected = false, .symbol = std::nullopt });
        QCOMPARE(row.heightForWidth(qRound(300 * scale)), height);
    }

    // Selection shows in the ground and the title's colour; the symbol
    // takes the accent; a title too long for the row is cut before its
    // padding.
    void selectionAndCutting()
    {
        Paper paper(QSize(340, 120));
        auto* layout = new QVBoxLayout(&paper);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* plain = new Row(SymbolIcons::shared());
        auto* chosen = new Row(SymbolIcons::shared());
        plain->setContent({ .title = longDetail, .detail = u"detalhe"_s, .selected = false, .symbol = u"mic"_s });
        chosen->setContent({ .title = u"Escolhida"_s, .detail = u"detalhe"_s, .selected = true, .symbol = u"mic"_s });
        layout->addWidget(plain);
        layout->addWidget(chosen);
        layout->addStretch(1);
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const QImage image = ReviewGrab::grab(&paper, u"rows-plain-and-selected"_s);

        const auto within
            = [&](Row* row, QRect area) { return QRect(row->mapTo(&paper, area.topLeft()), area.size()); };
        const QRect titleBand(34, 6, 200, 17);
        QVERIFY(ReviewGrab::distance(strongest(image, within(plain, titleBand)), Theme::inkDim) <= 24);
        QVERIFY(ReviewGrab::distance(strongest(image, within(chosen, titleBand)), Theme::ink) <= 24);
        const QRect symbolColumn(10, 0, 16, chosen->height());
        QVERIFY(ReviewGrab::distance(strongest(image, within(chosen, symbolColumn)), Theme::accent) <= 40);
        QVERIFY(ReviewGrab::distance(strongest(image, within(plain, symbolColumn)), Theme::inkDim) <= 40);
        // The selected ground is white at 5 % on the paper; an unselected row
        // leaves the paper bare.
        const QColor ground = ReviewGrab::blend(Qt::white, Theme::background, 0.05);
        QVERIFY(
            ReviewGrab::distance(image.pixelColor(chosen->mapTo(&paper, QPoint(chosen->width() - 4, 4))), ground) <= 1);
        QCOMPARE(image.pixelColor(plain->mapTo(&paper, QPoint(plain->width() - 4, 4))), Theme::background);
        // The long title ends before the right padding.
        QVERIFY(markedBounds(image, within(plain, QRect(plain->width() - 10, 0, 10, plain->height()))).isEmpty());
    }

    // The name at the left in capitals, the control at the right end, both
    // centred on the line.
    void headerPlacesItsControl()
    {
        Paper paper(QSize(300, 60));
        auto* header = new SectionHeader(
            u"Fontes"_s, new HeaderButton(SymbolIcons::shared(), u"plus"_s, u"Adicionar fonte"_s), &paper);
        header->setScale(0.84375);
        header->setGeometry(10, 10, 280, header->sizeHint().height());
        paper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        QCOMPARE(header->label()->text(), u"FONTES"_s);
        QCOMPARE(header->label()->x(), 0);
        QCOMPARE(header->trailing()->geometry().right(), 279);
        QCOMPARE(header->trailing()->size(), QSize(19, 19));
        QCOMPARE(header->height(), 19);
        QVERIFY(qAbs(header->label()->geometry().center().y() - header->trailing()->geometry().center().y()) <= 1);

        auto* bare = new SectionHeader(u"Produções"_s, nullptr, &paper);
        QVERIFY(!bare->trailing());
        QCOMPARE(bare->sizeHint(), bare->label()->sizeHint());
    }
};

QTEST_MAIN(RowTest)
#include "RowTest.moc"
