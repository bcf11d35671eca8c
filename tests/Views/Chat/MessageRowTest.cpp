#include "Views/Chat/MessageRow.h"

#include "Look/BundledFonts.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Message)

namespace {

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
        QTest::newRow("answer, chips that wrap")
            << said(MessageRole::assistant, sentence + u"[1][2][3]"_s, numbered(14));
        QTest::newRow("failed answer") << said(
            MessageRole::assistant, sentence, numbered(2), MessageStatus::failed, u"erro"_s);
    }
    void heightWithoutARow()
    {
        QFETCH(Message, message);
        for (const qreal scale : { 1.0, 1120.0 / 1536 }) {
            ReporterCanvas canvas;
            canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
            auto* row = new MessageRow(message, {}, &canvas);
            row->setScale(canvas.scale());
            for (const int width : { 240, 520, 900 }) {
                QVERIFY2(row->heightForWidth(width) == MessageRow::heightFor(message, width, canvas.scale()),
                    qPrintable(u"scale %1, width %2: %3 made, %4 measured"_s.arg(scale)
                                   .arg(width)
                                   .arg(row->heightForWidth(width))
                                   .arg(MessageRow::heightFor(message, width, canvas.scale()))));
            }
        }
    }

    // A chip whose passage arrives takes the width of its words: the chips
    // after it move, and the answer's text is not laid out again.
    void aChipThatGrowsMovesOnlyTheChips()
    {
        const PassageLoader loader = [](QString id) -> QCoro::Task<std::optional<PassageView>> {
            PassageView passage;
            passage.id = id;
            passage.sourceTitle = u"Ata de março"_s;
            passage.locator.page = 100 + id.mid(2).toInt();
            co_return passage;
        };
        ReporterCanvas canvas;
        canvas.resize(1536, 1024);
        const QString sentence = u"Uma frase sobre as contas da cooperativa e a eleição da coordenação. "_s;
        auto* row = new MessageRow(said(MessageRole::assistant, sentence.repeated(20) + u"[1]"_s, numbered(12)),
            loader, &canvas);
        row->setGeometry(0, 0, 700, row->heightForWidth(700));
        const auto* text = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        const int layouts = text->measure().layouts();
        // The chips are made as the row is placed, when it shows, and their
        // passages arrive on later turns.
        canvas.show();
        const QPoint lastBefore = row->chips().last()->pos();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));

        QTRY_VERIFY(std::all_of(row->chips().cbegin(), row->chips().cend(),
            [](const CitationChip* chip) { return chip->passage().has_value(); }));
        QTRY_VERIFY(std::all_of(row->chips().cbegin(), row->chips().cend(),
            [](const CitationChip* chip) { return chip->size() == chip->sizeHint(); }));
        QVERIFY(row->chips().last()->pos() != lastBefore);
        QCOMPARE(text->measure().layouts(), layouts);
        // The chips still stand in order, side by side.
        for (qsizetype i = 0; i < row->chips().size(); ++i) {
            const CitationChip* chip = row->chips().at(i);
            if (i > 0) {
                const QRect before = row->chips().at(i - 1)->geometry();
                QVERIFY(chip->y() > before.y() || chip->x() > before.right());
            }
        }
    }

    // A chip not made is drawn where it stands as the chip draws itself,
    // with the words of the passage it showed when it was made.
    void aChipNotMadeLooksMade_data()
    {
        QTest::addColumn<int>("canvasWidth");
        QTest::newRow("1x") << 1536;
        QTest::newRow("2x") << 3072;
    }
    void aChipNotMadeLooksMade()
    {
        QFETCH(int, canvasWidth);
        const PassageLoader loader = [](QString id) -> QCoro::Task<std::optional<PassageView>> {
            PassageView passage;
            passage.id = id;
            passage.sourceTitle = u"Ata de março"_s;
            passage.locator.page = id.mid(2).toInt();
            co_return passage;
        };
        ReporterCanvas canvas;
        canvas.resize(canvasWidth, canvasWidth * 2 / 3);
        auto* row = new MessageRow(said(MessageRole::assistant, u"As contas [7]."_s, numbered(12)), loader, &canvas);
        row->setScale(canvas.scale());
        const int width = qRound(700 * canvas.scale());
        row->setGeometry(0, 0, width, row->heightForWidth(width));
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_VERIFY(std::all_of(row->chips().cbegin(), row->chips().cend(),
            [](const CitationChip* chip) { return chip->passage().has_value(); }));
        QTRY_COMPARE(row->height(), row->heightForWidth(width));
        QCOMPARE(row->chips().size(), 12);
        const QImage made = row->grab().toImage();

        // Shown only far above: all but the ends are let go of.
        if (QWidget* focused = canvas.focusWidget())
            focused->clearFocus();
        row->setShownArea(QRect(0, -100'000, width, 100));
        QCOMPARE(row->chips().size(), 2);
        const QImage drawn = row->grab().toImage();
        if (drawn != made) {
            made.save(ReviewGrab::folder() + u"/chips-made.png"_s);
            drawn.save(ReviewGrab::folder() + u"/chips-drawn.png"_s);
        }
        QCOMPARE(drawn, made);

        // Made again, each shows its passage at once, in its place.
        row->setShownArea(row->rect());
        QCOMPARE(row->chips().size(), 12);
        for (qsizetype i = 0; i < row->chips().size(); ++i) {
            const CitationChip* chip = row->chips().at(i);
            QVERIFY(chip->passage().has_value());
            QCOMPARE(chip->geometry().translated(chip->parentWidget()->pos()), row->chipRect(i));
        }
        QCOMPARE(row->grab().toImage(), made);
    }

    // Rescaled, the chips whose passages came are sized anew by their
    // words: those in sight and before them at once, so what is shown stands
    // right in the first frame, the others later; in the end every chip
    // stands where a row made at the new scale puts it.
    void rescaledChipsStandAsMadeAtTheNewScale()
    {
        const PassageLoader loader = [](QString id) -> QCoro::Task<std::optional<PassageView>> {
            PassageView passage;
            passage.id = id;
            passage.sourceTitle = u"Ata de março"_s;
            passage.locator.page = 3 * id.mid(2).toInt();
            co_return passage;
        };
        const Message answer = said(MessageRole::assistant, u"As contas fecharam [7]."_s, numbered(120));
        // Every chip on screen, so every one asks for its passage and keeps
        // it; then all at rest.
        const auto shownWhole = [&](ReporterCanvas& canvas) {
            auto* row = new MessageRow(answer, loader, &canvas);
            row->setScale(canvas.scale());
            const int width = qRound(700 * canvas.scale());
            row->setGeometry(0, 0, width, row->heightForWidth(width));
            canvas.show();
            return row;
        };
        const auto settled = [](MessageRow* row) {
            if (row->height() != row->heightForWidth(row->width()))
                row->resize(row->width(), row->heightForWidth(row->width()));
            return row->chips().size() == row->chipCount()
                && std::all_of(row->chips().cbegin(), row->chips().cend(), [](const CitationChip* chip) {
                       return chip->passage().has_value() && chip->size() == chip->sizeHint();
                   });
        };
        ReporterCanvas larger;
        larger.resize(1920, 1280);
        MessageRow* made = shownWhole(larger);
        QTRY_VERIFY2_WITH_TIMEOUT(settled(made), "the chips made at the larger scale never came to rest", 10'000);
        QList<QRect> places;
        for (qsizetype i = 0; i < made->chipCount(); ++i)
            places << made->chipRect(i);

        ReporterCanvas canvas;
        canvas.resize(1536, 1024);
        MessageRow* row = shownWhole(canvas);
        QTRY_VERIFY2_WITH_TIMEOUT(settled(row), "the chips never came to rest", 10'000);
        // A strip in the middle of the chips shown: those far from it are
        // let go of, and keep their passages' words.
        const int middle = row->chipRect(row->chipCount() / 2).top();
        row->setShownArea(QRect(0, middle, row->width(), 40));
        QVERIFY(row->chips().size() < row->chipCount() / 2);

        canvas.resize(1920, 1280);
        row->setScale(canvas.scale());
        const int width = qRound(700 * canvas.scale());
        row->setGeometry(0, 0, width, row->heightForWidth(width));
        const QRect shown(0, places.at(row->chipCount() / 2).top(), width, 50);
        row->setShownArea(shown);
        // Before any turn: the chips in sight, and so all before them.
        qsizetype inSight = 0;
        for (qsizetype i = 0; i < places.size() && places.at(i).top() <= shown.bottom(); ++i, ++inSight)
            QCOMPARE(row->chipRect(i), places.at(i));
        QVERIFY(inSight > row->chipCount() / 2);
        QTRY_VERIFY2_WITH_TIMEOUT(row->heightForWidth(width) == made->height(),
            qPrintable(u"the row is %1 tall rescaled, %2 made at the scale"_s.arg(row->heightForWidth(width))
                           .arg(made->height())),
            10'000);
        for (qsizetype i = 0; i < places.size(); ++i)
            QCOMPARE(row->chipRect(i), places.at(i));
    }

    // A long answer is laid out as it shows: its height settles on the
    // exact figure, the chips stand under the text wherever it ends, and a
    // word far down is selected by a double click like any other.
    void aLongAnswerSettlesWithItsChipsUnderIt()
    {
        ReporterCanvas canvas;
        canvas.resize(1536, 1024);
        QString text;
        const QString sentence = u"Uma frase sobre as contas da cooperativa e a eleição da coordenação [1]. "_s;
        for (int i = 0; text.size() < 40'000; ++i)
            text += sentence + (i % 4 == 3 ? u"\n\n"_s : QString());
        text += u"Palavra derradeira."_s;
        auto* row = new MessageRow(said(MessageRole::assistant, text, numbered(30)), {}, &canvas);
        const int estimated = row->heightForWidth(700);
        row->setGeometry(0, 0, 700, estimated);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        auto* shown = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);

        const auto* layout = qobject_cast<const ParagraphLayout*>(shown->document()->documentLayout());
        QTRY_VERIFY_WITH_TIMEOUT(layout->isExact(), 10'000);
        // Set whole by the standard layout, the text is as tall.
        std::unique_ptr<QTextDocument> twin(shown->document()->clone());
        twin->setDocumentLayout(nullptr);
        twin->setDefaultFont(shown->document()->defaultFont());
        twin->setDefaultTextOption(shown->document()->defaultTextOption());
        twin->setDocumentMargin(0);
        twin->setTextWidth(shown->width());
        QCOMPARE(shown->measure().heightForWidth(shown->width()), qCeil(twin->size().height()));
        // The row hears of the text's new height on its next turn.
        QTRY_VERIFY(row->heightForWidth(700) != estimated);
        // As the list does whenever the row's height changes, until it no
        // longer does: chips made as the row takes its new place tell their
        // own sizes on the next turn (on a busy machine, after this one).
        const auto lastChipBottom = [row] {
            return row->chips().last()->mapTo(row, QPoint(0, row->chips().last()->height() - 1)).y();
        };
        const auto settled = [&] {
            if (row->height() != row->heightForWidth(700))
                row->setGeometry(0, 0, 700, row->heightForWidth(700));
            return lastChipBottom() == row->height() - 1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(),
            qPrintable(u"last chip's bottom at %1 in a row %2 tall"_s.arg(lastChipBottom()).arg(row->height())), 10'000);
        QCOMPARE(shown->height(), shown->measure().heightForWidth(shown->width()));
        const QRect textArea = shown->geometry();
        const int firstChip = row->chips().first()->mapTo(row, QPoint(0, 0)).y();
        QVERIFY(firstChip > textArea.bottom());
        QVERIFY(firstChip - textArea.bottom() < 20);

        QTextCursor last(shown->document());
        last.setPosition(shown->document()->find(u"derradeira"_s).selectionStart() + 2);
        const QRect word = shown->cursorRect(last);
        QTest::mouseDClick(shown->viewport(), Qt::LeftButton, {}, word.center());
        QCOMPARE(shown->textCursor().selectedText(), u"derradeira"_s);
    }
};

QTEST_MAIN(MessageRowTest)
#include "MessageRowTest.moc"
