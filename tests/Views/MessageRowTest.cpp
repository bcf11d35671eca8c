/*
 * Checks that MessageRow::heightFor, which computes a message's height without building a row,
 * gives the same number as heightForWidth on a built MessageRow. The data rows cover user and
 * assistant messages, short, long and multi-line text, one unbroken word, failures with and
 * without error text, and citation chips. Each is compared at two canvas scales and three widths.
 */
#include "Views/MessageRow.h"

#include "ReviewGrab.h"
#include "Support/BundledFonts.h"
#include "Views/ReporterCanvas.h"

#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

// Lets QTest::addColumn<Message> and QFETCH carry Message values.
Q_DECLARE_METATYPE(Message)

namespace {

// Ids are fixed; citations, status and error default to none, ok and absent.
Message said(MessageRole role, const QString& text, QList<Citation> citations = {},
    MessageStatus status = MessageStatus::ok, std::optional<QString> error = {})
{
    return { .id = u"m"_s,
        .conversationId = u"c"_s,
        .role = role,
        .text = text,
        .citations = std::move(citations),
        .status = status,
        .error = std::move(error) };
}

QList<Citation> numbered(int count)
{
    QList<Citation> citations;
    // Counts down, so the highest number comes first: numbered(3) gives (21, "p-3"), (14, "p-2"),
    // (7, "p-1").
    for (int n = count; n >= 1; --n)
        citations.append({ n * 7, u"p-"_s + QString::number(n) });
    return citations;
}

} // namespace

// A list sizes the rows it has not made with MessageRow::heightFor: the
// height must be the one the row takes once made, whatever the message.
class MessageRowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void heightWithoutARow_data()
    {
        QTest::addColumn<Message>("message");
        const QString sentence = u"Uma frase sobre as contas da cooperativa e a eleição da coordenação. "_s;
        QTest::newRow("short question") << said(MessageRole::user, u"Quem assina?"_s);
        QTest::newRow("long question") << said(MessageRole::user, sentence.repeated(6));
        QTest::newRow("lines of their own") << said(MessageRole::user, u"um\ndois\n\ntrês"_s);
        QTest::newRow("one long word") << said(MessageRole::user, u"x"_s.repeated(300));
        QTest::newRow("failed, no text") << said(MessageRole::user, u"E então?"_s, {}, MessageStatus::failed);
        QTest::newRow("failed, long text") << said(MessageRole::user, u"E então?"_s, {}, MessageStatus::failed,
            u"O serviço recusou o pedido (500): "_s + sentence.repeated(3));
        QTest::newRow("answer") << said(MessageRole::assistant, sentence.repeated(4) + u"[1]"_s);
        QTest::newRow("answer, one chip") << said(MessageRole::assistant, u"Sim [1]."_s, numbered(1));
        // Fourteen chips against three markers in the text, so at narrow widths they run onto more
        // than one line.
        QTest::newRow("answer, chips that wrap")
            << said(MessageRole::assistant, sentence + u"[1][2][3]"_s, numbered(14));
        QTest::newRow("failed answer") << said(
            MessageRole::assistant, sentence, numbered(2), MessageStatus::failed, u"erro"_s);
    }
    void heightWithoutARow()
    {
        QFETCH(Message, message);
        // At the second scale the canvas becomes ceil(1120) by ceil(746.67), that is 1120 by 747.
        for (const qreal scale : { 1.0, 1120.0 / 1536 }) {
            ReporterCanvas canvas;
            canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
            // Parented to the canvas, so the row goes away with it at the end of each scale pass.
            auto* row = new MessageRow(message, {}, &canvas);
            row->setScale(canvas.scale());
            for (const int width : { 240, 520, 900 }) {
                // Both sides use the canvas's own scale; on a mismatch the message prints the
                // scale, the width and both heights.
                QVERIFY2(row->heightForWidth(width) == MessageRow::heightFor(message, width, canvas.scale()),
                    qPrintable(u"scale %1, width %2: %3 made, %4 measured"_s.arg(scale)
                                   .arg(width)
                                   .arg(row->heightForWidth(width))
                                   .arg(MessageRow::heightFor(message, width, canvas.scale()))));
            }
        }
    }
};

QTEST_MAIN(MessageRowTest)
#include "MessageRowTest.moc"
