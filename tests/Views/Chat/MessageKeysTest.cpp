#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Shared/TextBlock.h"

#include <QAccessible>
#include <QClipboard>
#include <QScrollBar>

using namespace ChatFixture;

namespace {

const QString question = u"Qual é a pauta da reunião de amanhã?"_s;
const QString answerText = u"A pauta tem três pontos [1]. Primeiro o orçamento do ano, depois a eleição [2]."_s;

// What holds the keyboard's focus, as the test reads it: the list itself,
// a message's text, a chip by its number, the composer's field.
QString stopName(const ConversationView& view)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return u"(none)"_s;
    if (focus == view.scrollArea())
        return u"list"_s;
    if (focus == view.composer()->field())
        return u"field"_s;
    if (const auto* chip = qobject_cast<const CitationChip*>(focus))
        return u"chip "_s + QString::number(chip->citation().n);
    for (const MessageRow* row : rowsOf(view, Made::only)) {
        if (row->isAncestorOf(focus))
            return u"text of "_s + row->message().id;
    }
    return u"elsewhere: "_s + QString::fromLatin1(focus->metaObject()->className());
}

// The message the list's screen reader is told has the focus.
QString focusedRow(const ConversationView& view)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.scrollArea());
    QAccessibleInterface* row = list ? list->focusChild() : nullptr;
    const auto* made = row ? qobject_cast<const MessageRow*>(row->object()) : nullptr;
    return made ? made->message().id : QString();
}

bool wholeInView(const ConversationView& view, qsizetype index)
{
    const MessageRow* row = view.messageList()->row(index);
    if (!row || !row->isVisible())
        return false;
    const QWidget* viewport = view.scrollArea()->viewport();
    return viewport->rect().contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
}

bool chipsNamed(const MessageRow* row, int count)
{
    if (!row || row->chips().size() != count)
        return false;
    return std::all_of(row->chips().cbegin(), row->chips().cend(),
        [](const CitationChip* chip) { return chip->isNamed(); });
}

} // namespace

// The chat by the keys alone, as a user without a mouse has it: every
// message reached from the list with the arrows, an answer's text selected
// and copied, and its chips opened.
class MessageKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // Ask, go back into the answer, copy it, open a citation, and go on to
    // the field again; then walk to the first question and back.
    void askAndOpenACitationByKeys()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 6));
        const Message answered = said(
            u"a-9"_s, u"c-1"_s, MessageRole::assistant, answerText, { { 1, u"p-1"_s }, { 2, u"p-2"_s } });
        f.service.route("POST", "/v1/conversations/c-1/messages",
            answer(Exchange { conversation(u"c-1"_s, 14), said(u"q-9"_s, u"c-1"_s, MessageRole::user, question),
                answered }));
        f.service.route("GET", "/v1/passages/p-1",
            answer(passageOn(u"p-1"_s, u"Convocação"_s, 3, u"Pauta: orçamento, eleição e assembleia."_s)));
        f.service.route("GET", "/v1/passages/p-2",
            answer(passageOn(u"p-2"_s, u"Ata de março"_s, 7, u"A eleição será em maio."_s)));
        f.answerCitedPassages();
        ConversationView& view = f.open();
        QWidget* list = view.scrollArea();
        f.field()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(stopName(view), u"field"_s);

        f.ask(question);
        QTRY_COMPARE(view.messageList()->count(), 14);
        QTRY_VERIFY(chipsNamed(view.messageList()->row(13), 2));

        // Back from the field into the newest answer, through its chips
        // and its text to the list, which then tells the answer as its
        // focused item.
        const QStringList back { u"chip 2"_s, u"chip 1"_s, u"text of a-9"_s, u"list"_s };
        for (const QString& stop : back) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(stopName(view), stop);
        }
        QCOMPARE(focusedRow(view), u"a-9"_s);

        // The arrows walk the messages, made or not, each brought into view.
        const struct {
            Qt::Key key;
            QString id;
            qsizetype index;
        } walk[] = { { Qt::Key_Up, u"q-9"_s, 12 }, { Qt::Key_Home, u"q-1"_s, 0 }, { Qt::Key_Up, u"q-1"_s, 0 },
            { Qt::Key_Down, u"a-1"_s, 1 }, { Qt::Key_End, u"a-9"_s, 13 }, { Qt::Key_Down, u"a-9"_s, 13 } };
        for (const auto& step : walk) {
            QTest::keyClick(list, step.key);
            QCOMPARE(stopName(view), u"list"_s);
            QCOMPARE(focusedRow(view), step.id);
            QVERIFY2(wholeInView(view, step.index), qPrintable(step.id));
        }
        QCOMPARE(view.messageList()->row(12)->accessibleName(), u"Pergunta"_s);
        QCOMPARE(view.messageList()->row(13)->accessibleName(), u"Resposta"_s);

        // Into the answer: its text is selected and copied by the keys.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(stopName(view), u"text of a-9"_s);
        QApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), answerText);

        // On to the first chip, which opens its passage with Space.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(stopName(view), u"chip 1"_s);
        auto* chip = qobject_cast<CitationChip*>(QApplication::focusWidget());
        QTest::keyClick(chip, Qt::Key_Space);
        QTRY_VERIFY(chip->popover() && chip->popover()->isVisible());
        QCOMPARE(chip->popover()->findChild<QTextEdit*>()->toPlainText(), u"Pauta: orçamento, eleição e assembleia."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!chip->popover()->isVisible());
        QTRY_COMPARE(stopName(view), u"chip 1"_s);

        // Past the last chip, the field.
        for (const QString& stop : { u"chip 2"_s, u"field"_s }) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(stopName(view), stop);
        }

        // A question is entered as an answer is, and left for the field.
        QTest::keyClick(f.field(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(stopName(view), u"list"_s);
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(stopName(view), u"text of q-1"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(stopName(view), u"field"_s);
    }

    // A message clicked becomes the one the arrows start from, and the
    // list's current message scrolled out of sight gives way, as the keys
    // come back to the list, to the first one in view.
    void theKeysStartWhereTheReaderIs()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 8));
        f.answerCitedPassages();
        ConversationView& view = f.open();
        QWidget* list = view.scrollArea();
        MessageList* messages = view.messageList();

        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(messages->row(15) && messages->row(15)->isVisible());
        auto* text = messages->row(15)->findChild<TextBlock*>();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(stopName(view), u"text of a-8"_s);
        list->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(focusedRow(view), u"q-8"_s);

        // Scrolled to the top, away from it: Shift+Tab from the field comes
        // into the last message in view, not back to the one left below.
        f.field()->setFocus(Qt::OtherFocusReason);
        bar->setValue(0);
        QTest::keyClick(f.field(), Qt::Key_Backtab);
        qsizetype entered = -1;
        for (qsizetype i = 0; i < messages->count(); ++i) {
            if (messages->row(i) && messages->row(i)->isAncestorOf(QApplication::focusWidget()))
                entered = i;
        }
        QVERIFY2(entered >= 0 && entered != 14, qPrintable(stopName(view)));
        QVERIFY(wholeInView(view, entered));
        // The last one in view: the one under it starts below the view.
        const QRect next = messages->rowRect(entered + 1).translated(0, -bar->value());
        QVERIFY(next.top() >= view.scrollArea()->viewport()->height() - qRound(18 * view.messageList()->scale()));
    }
};

QTEST_MAIN(MessageKeysTest)
#include "MessageKeysTest.moc"
