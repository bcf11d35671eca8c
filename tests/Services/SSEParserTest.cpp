/*
 * Tests an event-stream parser that takes one line at a time, without its line ending. feed
 * returns a message only when a blank line ends one. The first table lists the lines fed and the
 * messages expected, covering how data values join, the rules for event and id, field names,
 * comments and the single space stripped after a colon. The second table gives one message's data
 * a bound and checks that once past it the parser yields nothing more.
 */
#include "Services/SSEParser.h"

#include <QTest>

using namespace Zozodadi;

using Lines = QStringList;
using Messages = QList<SSEMessage>;
// Registering SSEMessage lets Messages be used as a QTest column type.
Q_DECLARE_METATYPE(SSEMessage)

namespace {

Messages feedAll(const Lines& lines)
{
    SSEParser parser;
    Messages messages;
    for (const QString& line : lines) {
        // feed returns nullopt for every line except a blank one that ends a message.
        if (std::optional<SSEMessage> message = parser.feed(line))
            messages.append(*message);
    }
    return messages;
}

// The defaults, event "message" and no id, are what a dispatched message carries when no field
// sets them.
SSEMessage message(QString data, QString event = QStringLiteral("message"), std::optional<QString> id = std::nullopt)
{
    return SSEMessage{std::move(id), std::move(event), std::move(data)};
}

}  // namespace

class SSEParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dispatches_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<Messages>("expected");

        const QString empty;
        QTest::newRow("two data lines join with a line feed")
            << Lines{QStringLiteral("data: a"), QStringLiteral("data: b"), empty} << Messages{message(QStringLiteral("a\nb"))};
        QTest::newRow("event name applies to one message only")
            << Lines{QStringLiteral("event: progress"), QStringLiteral("data: 1"), empty, QStringLiteral("data: 2"), empty}
            << Messages{message(QStringLiteral("1"), QStringLiteral("progress")), message(QStringLiteral("2"))};
        QTest::newRow("id is kept across messages")
            << Lines{QStringLiteral("id: 7"), QStringLiteral("data: 1"), empty, QStringLiteral("data: 2"), empty, QStringLiteral("id: 8"), QStringLiteral("data: 3"), empty}
            << Messages{message(QStringLiteral("1"), QStringLiteral("message"), QStringLiteral("7")), message(QStringLiteral("2"), QStringLiteral("message"), QStringLiteral("7")),
                        message(QStringLiteral("3"), QStringLiteral("message"), QStringLiteral("8"))};
        // A line without a colon names a field whose value is empty.
        QTest::newRow("bare data: and data without colon are empty values")
            << Lines{QStringLiteral("data:"), empty, QStringLiteral("data"), empty} << Messages{message(empty), message(empty)};
        QTest::newRow("blank line without data clears the event name")
            << Lines{QStringLiteral("event: x"), empty, QStringLiteral("data: 1"), empty} << Messages{message(QStringLiteral("1"))};
        QTest::newRow("JSON value keeps its colons")
            << Lines{QStringLiteral(R"(data: {"a":"b:c"})"), empty} << Messages{message(QStringLiteral(R"({"a":"b:c"})"))};
        QTest::newRow("only one leading space is stripped")
            << Lines{QStringLiteral("data:x"), empty, QStringLiteral("data:  y"), empty, QStringLiteral("data:\tz"), empty}
            << Messages{message(QStringLiteral("x")), message(QStringLiteral(" y")), message(QStringLiteral("\tz"))};
        // The capitalised names are unknown fields, and retry and other are dropped, so only "yes"
        // reaches the message.
        QTest::newRow("field names are case-sensitive; retry and unknown fields ignored")
            << Lines{QStringLiteral("Data: no"), QStringLiteral("ID: 1"), QStringLiteral("retry: 10"), QStringLiteral("other: 1"), QStringLiteral("data: yes"), empty}
            << Messages{message(QStringLiteral("yes"))};
        QTest::newRow("empty event name stays empty")
            << Lines{QStringLiteral("event:"), QStringLiteral("data: 1"), empty} << Messages{message(QStringLiteral("1"), empty)};
        QTest::newRow("comments change nothing")
            << Lines{QStringLiteral(": data: hidden"), QStringLiteral("data: 1"), QStringLiteral(":"), empty} << Messages{message(QStringLiteral("1"))};
        // Lines arrive already split, so a trailing carriage return stays part of the value.
        QTest::newRow("trailing carriage return is kept")
            << Lines{QStringLiteral("data: 1\r"), empty} << Messages{message(QStringLiteral("1\r"))};
        // A line holding a space is not blank, so nothing ever ends the message and none is
        // dispatched.
        QTest::newRow("line of spaces is not blank")
            << Lines{QStringLiteral("data: 1"), QStringLiteral(" ")} << Messages{};
        QTest::newRow("empty id differs from no id")
            << Lines{QStringLiteral("id:"), QStringLiteral("data: 1"), empty} << Messages{message(QStringLiteral("1"), QStringLiteral("message"), empty)};
    }

    void dispatches()
    {
        QFETCH(Lines, lines);
        QFETCH(Messages, expected);
        const Messages messages = feedAll(lines);
        QCOMPARE(messages.size(), expected.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QCOMPARE(messages[i].data, expected[i].data);
            QCOMPARE(messages[i].event, expected[i].event);
            // The id is compared in two steps so that an absent id and an empty one stay distinct.
            QCOMPARE(messages[i].id.has_value(), expected[i].id.has_value());
            QCOMPARE(messages[i].id.value_or(QString()), expected[i].id.value_or(QString()));
        }
    }

    // A message's data is bounded: the values and the line breaks between
    // them count, and past the bound nothing more is held or handed over.
    void dataIsBounded_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<bool>("overflows");
        const QString empty;
        // The bound is 10, from SSEParser(10): ten characters fit exactly.
        QTest::newRow("one value at the bound") << Lines{QStringLiteral("data: 0123456789"), empty} << false;
        QTest::newRow("one value past it") << Lines{QStringLiteral("data: 0123456789a"), empty} << true;
        // 3 + 1 + 3 + 1 + 2 = 10: the three values plus the two line feeds that join them.
        QTest::newRow("values and line breaks at the bound")
            << Lines{QStringLiteral("data: 012"), QStringLiteral("data: 345"), QStringLiteral("data: 67"), empty} << false;
        // Twelve empty values are joined by eleven line feeds, one past the bound of 10.
        QTest::newRow("empty values count their line breaks")
            << Lines(12, QStringLiteral("data")) + Lines{empty} << true;
        // Each 10-character message fits on its own, because the count starts again after each
        // dispatch.
        QTest::newRow("each message starts afresh")
            << Lines{QStringLiteral("data: 0123456789"), empty, QStringLiteral("data: 0123456789"), empty} << false;
    }

    void dataIsBounded()
    {
        QFETCH(Lines, lines);
        QFETCH(bool, overflows);
        SSEParser parser(10);
        Messages messages;
        for (const QString& line : lines) {
            if (std::optional<SSEMessage> message = parser.feed(line))
                messages.append(*message);
        }
        QCOMPARE(parser.overflowed(), overflows);
        // Past the bound no message comes out at all, not even a cut one.
        QCOMPARE(messages.isEmpty(), overflows);
        for (const SSEMessage& message : messages)
            QVERIFY(message.data.size() <= 10);
        // Once past the bound, the feed is done with.
        if (overflows)
            QVERIFY(!parser.feed(QStringLiteral("data: 1")) && !parser.feed(QString()));
    }

    void absentIdIsNotEmptyId()
    {
        // message() with an explicit empty id must compare unequal to one with no id, so equality
        // looks at whether the id is present.
        QVERIFY(message(QStringLiteral("1")) != message(QStringLiteral("1"), QStringLiteral("message"), QString()));
    }
};

QTEST_GUILESS_MAIN(SSEParserTest)
#include "SSEParserTest.moc"
