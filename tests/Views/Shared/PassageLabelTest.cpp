/*
 * Checks, table by table, the words PassageLabel builds for where a passage sits. location joins
 * page, section, start time and conversation message with " · " in that order, and falls back to
 * "trecho" when none of them is set. chip and shortLabel then fold in the source title. The rows
 * pin down edge cases of each part: zero, negative, fractional and non-finite starts, empty or
 * markup-bearing sections, and untitled sources.
 */
#include "Views/Shared/PassageLabel.h"

#include <QTest>
#include <limits>

using namespace Zozodadi;

// Registering both types lets QTest::addColumn and QFETCH carry them as column values in the data
// tables below.
Q_DECLARE_METATYPE(Locator)
Q_DECLARE_METATYPE(PassageView)

namespace {

// Builds the aggregate in its field order, so each row's arguments read page, section, start,
// message from left to right.
Locator locator(std::optional<qint64> page, std::optional<QString> section, std::optional<double> start,
    std::optional<QString> message)
{
    return Locator { page, section, start, message };
}

PassageView passage(const QString& title, const Locator& where)
{
    // Only the title and locator change from row to row; the id is fixed because no expected label
    // contains it.
    PassageView view;
    view.id = QStringLiteral("p1");
    view.sourceTitle = title;
    view.locator = where;
    return view;
}

} // namespace

class PassageLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void location_data()
    {
        QTest::addColumn<Locator>("where");
        QTest::addColumn<QString>("words");
        const auto none = std::nullopt;
        const QString message = QStringLiteral("m7");
        QTest::newRow("nothing") << locator(none, none, none, none) << QStringLiteral("trecho");
        QTest::newRow("page") << locator(12, none, none, none) << QStringLiteral("página 12");
        QTest::newRow("page-zero") << locator(0, none, none, none) << QStringLiteral("página 0");
        // The start is cut to whole seconds, so 75.9 becomes 75, which is 1 minute and 15 seconds
        // and reads "1:15".
        QTest::newRow("page-and-start") << locator(12, none, 75.9, none) << QStringLiteral("página 12 · 1:15");
        QTest::newRow("message-only") << locator(none, none, none, message) << QStringLiteral("fala da conversa");
        // 62 * 60 + 5 is 3725 seconds; minutes run past 59 with no hour field, giving "62:05".
        QTest::newRow("all-four") << locator(3, QStringLiteral("Resumo"), 62 * 60 + 5, message)
                                  << QStringLiteral("página 3 · Resumo · 62:05 · fala da conversa");
        QTest::newRow("start-zero") << locator(none, none, 0.0, none) << QStringLiteral("0:00");
        // A fraction below one second is dropped, not rounded, so 0.999 still reads "0:00".
        QTest::newRow("start-below-a-second") << locator(none, none, 0.999, none) << QStringLiteral("0:00");
        // A section is shown as given, even when empty: the words are then
        // empty, not "trecho".
        QTest::newRow("empty-section") << locator(none, QString(), none, none) << QString();
        QTest::newRow("section-with-markup")
            << locator(none, QStringLiteral("<b>Anexo</b>"), none, none) << QStringLiteral("<b>Anexo</b>");
        // Starts the service should never send still read as the clock does.
        QTest::newRow("negative-start") << locator(none, none, -4.0, none) << QStringLiteral("0:00");
        QTest::newRow("infinite-start") << locator(none, none, std::numeric_limits<double>::infinity(), none)
                                        << QStringLiteral("--:--");
        // 1e30 seconds lies far beyond what a 64-bit integer holds, and it reads as the same
        // placeholder as infinity.
        QTest::newRow("start-beyond-64-bits") << locator(none, none, 1e30, none) << QStringLiteral("--:--");
        QTest::newRow("negative-page") << locator(-2, none, none, none) << QStringLiteral("página -2");
    }
    void location()
    {
        QFETCH(Locator, where);
        QFETCH(QString, words);
        QCOMPARE(PassageLabel::location(where), words);
    }

    void chipAndShort_data()
    {
        QTest::addColumn<PassageView>("view");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("brief");
        const auto none = std::nullopt;
        const QString title = QStringLiteral("Relatório anual");
        // A located passage's chip is the location alone; the short label puts the title before
        // it, joined with " · ".
        QTest::newRow("located") << passage(title, locator(4, none, none, none)) << QStringLiteral("página 4")
                                 << QStringLiteral("Relatório anual · página 4");
        QTest::newRow("nowhere-in-particular") << passage(title, locator(none, none, none, none)) << title << title;
        QTest::newRow("conversation-turn")
            << passage(QStringLiteral("Conversa"), locator(none, none, none, QStringLiteral("m")))
            << QStringLiteral("fala da conversa") << QStringLiteral("Conversa · fala da conversa");
        // With neither a title nor a location, both labels come out empty.
        QTest::newRow("untitled-source") << passage(QString(), locator(none, none, none, none)) << QString()
                                         << QString();
        // Only the exact word "trecho" stands for no location: a section of
        // that name is still a section, but reads the same.
        QTest::newRow("section-named-trecho")
            << passage(title, locator(none, QStringLiteral("trecho"), none, none)) << title << title;
    }
    void chipAndShort()
    {
        QFETCH(PassageView, view);
        QFETCH(QString, chip);
        QFETCH(QString, brief);
        QCOMPARE(PassageLabel::chip(view), chip);
        QCOMPARE(PassageLabel::shortLabel(view), brief);
    }
};

// These tests draw nothing, so they run without a QApplication.
QTEST_APPLESS_MAIN(PassageLabelTest)
#include "PassageLabelTest.moc"
