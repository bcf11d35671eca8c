#include "Look/ReporterLayout.h"
#include "Testing/SteppedAnimations.h"
#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Chat/PrivacyBanner.h"
#include "Views/Chat/Thinking.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/ReporterButtonStyle.h"

#include <QJsonDocument>
#include <QLibraryInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTranslator>
#include <algorithm>

using namespace ChatFixture;
using PaneTesting::click;

namespace {

QString shownText(const MessageRow* row)
{
    const auto* text = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
    return text ? text->toPlainText() : QString();
}

// The runs of an answer set as citation marks: raised and in the accent.
QStringList raisedRuns(const MessageRow* row)
{
    QStringList marks;
    const QTextDocument* document = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.baselineOffset() > 0 && format.foreground().color() == Theme::accent)
                marks << fragment.fragment().text();
        }
    }
    return marks;
}

QList<qint64> chipNumbers(const MessageRow* row)
{
    QList<qint64> numbers;
    for (const CitationChip* chip : row->chips())
        numbers << chip->citation().n;
    return numbers;
}

QStringList chipLabels(const MessageRow* row)
{
    QStringList labels;
    for (const CitationChip* chip : row->chips())
        labels << chip->label();
    return labels;
}

QPushButton* buttonLabelled(const QWidget* within, const QString& text)
{
    for (QPushButton* button : within->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// The page with the popover over it, as the screen shows them, on a sheet
// large enough for both.
void grabWithPopover(QWidget* paper, PassagePopover* popover, const QString& name)
{
    const QRect page(paper->mapToGlobal(QPoint(0, 0)), paper->size());
    const QRect both = page | popover->geometry();
    QImage image(both.size(), QImage::Format_RGB32);
    image.fill(Theme::sidebar);
    QPainter painter(&image);
    // Grabbed first: rendering at an offset would misplace the chips'
    // press effects.
    painter.drawImage(page.topLeft() - both.topLeft(), paper->grab().toImage());
    popover->render(&painter, popover->pos() - both.topLeft());
    painter.end();
    image.save(ReviewGrab::folder() + u'/' + name + u".png"_s);
}

QSet<QString> passagesAsked(const Chat& f)
{
    QSet<QString> ids;
    for (const RecordedRequest& request : f.service.requests()) {
        if (request.path().startsWith("/v1/passages/"))
            ids << QString::fromUtf8(request.path().mid(int(qstrlen("/v1/passages/"))));
    }
    return ids;
}

// Per passage, how many requests the client made for it.
QHash<QString, int> passageRequests(const Chat& f)
{
    QHash<QString, int> asked;
    for (const RecordedRequest& request : f.service.requests()) {
        if (request.path().startsWith("/v1/passages/") && !request.repeated)
            ++asked[QString::fromUtf8(request.path()).section(u'/', -1)];
    }
    return asked;
}

} // namespace

// The chat pane on a model connected to the fake service, driven as a user
// drives it: keys in the composer, clicks on its buttons and chips.
class ConversationViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/spinner.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // The road of one question: the placeholder and the progress row, the
    // list at its end, the answer with raised marks and its chips, which
    // read "trecho" until their passages arrive, and a chip's popover.
    void askAndAnswer_data() { addScaleRows(); }
    void askAndAnswer()
    {
        QFETCH(qreal, scale);
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 4));
        const QString question = u"Qual é a pauta da reunião de amanhã?"_s;
        const Message answered = said(u"a-9"_s, u"c-1"_s, MessageRole::assistant,
            u"A pauta tem três pontos [3]. Primeiro o orçamento do ano [1][2], depois a eleição da nova "
            u"coordenação e, por fim, a data da próxima assembleia."_s,
            { { 3, u"p-3"_s }, { 1, u"p-1"_s }, { 2, u"p-2"_s } });
        f.service.route("POST", "/v1/conversations/c-1/messages",
            FakeResponse::held(answer(Exchange {
                conversation(u"c-1"_s, 10), said(u"q-9"_s, u"c-1"_s, MessageRole::user, question), answered })));
        const QList<PassageView> passages { passageOn(u"p-1"_s, u"Ata de março"_s, 4, u"O orçamento cresce."_s),
            passageOn(u"p-2"_s, u"Ata de março"_s, 7, u"As contas foram aprovadas por unanimidade."_s),
            passageOn(u"p-3"_s, u"Convocação"_s, 12, u"Pauta: orçamento, eleição e assembleia."_s) };
        for (const PassageView& passage : passages)
            f.service.route("GET", "/v1/passages/" + passage.id.toUtf8(), FakeResponse::held(answer(passage)));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale, QSizeF(760, 560));
        QCOMPARE(view.messageList()->count(), 8);
        QVERIFY(view.scrollArea()->verticalScrollBar()->maximum() > 0);

        f.ask(question);
        QTRY_VERIFY(view.messageList()->thinking()->isVisible());
        QCOMPARE(view.messageList()->count(), 9);
        QCOMPARE(view.messageList()->message(view.messageList()->count() - 1).id, u"pendente"_s);
        // Made once the list has scrolled it into view.
        QTRY_VERIFY(rowsOf(view).last());
        QCOMPARE(shownText(rowsOf(view).last()), question);
        QCOMPARE(view.messageList()->thinking()->findChild<QLabel*>()->text(), u"Consultando as fontes…"_s);
        QCOMPARE(f.field()->toPlainText(), QString());
        QVERIFY(!view.messageList()->introduction() || !view.messageList()->introduction()->isVisible());
        QTRY_VERIFY2(std::abs(bottomAgainstView(view, view.messageList()->thinking())) <= 1,
            qPrintable(QString::number(bottomAgainstView(view, view.messageList()->thinking()))));
        QTRY_COMPARE(posted(f), QStringList { u"POST /v1/conversations/c-1/messages"_s });
        const auto asked = std::find_if(f.service.requests().cbegin(), f.service.requests().cend(),
            [](const RecordedRequest& request) { return request.method == "POST"; });
        QCOMPARE(QJsonDocument::fromJson(asked->body).object().value(u"text"_s).toString(), question);
        ReviewGrab::grab(f.page->paper, u"chat-sending-"_s + scaleName(scale));

        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(view.messageList()->count(), 10);
        QTRY_VERIFY(!view.messageList()->thinking()->isVisible());
        QTRY_VERIFY(rowsOf(view).last());
        MessageRow* row = rowsOf(view).last();
        QCOMPARE(row->message().id, u"a-9"_s);
        QCOMPARE(view.messageList()->message(8).id, u"q-9"_s);
        // The marks as written, raised: what is copied is what was said.
        QCOMPARE(raisedRuns(row), (QStringList { u"[3]"_s, u"[1][2]"_s }));
        // The chips out of sight as the list scrolls to the row are made a
        // turn after those in it.
        QTRY_COMPARE(chipNumbers(row), (QList<qint64> { 1, 2, 3 }));
        QCOMPARE(chipLabels(row), (QStringList { u"trecho"_s, u"trecho"_s, u"trecho"_s }));
        QTRY_VERIFY2(
            std::abs(bottomAgainstView(view, row)) <= 1, qPrintable(QString::number(bottomAgainstView(view, row))));

        // The chips ask once they are on screen, and say where their
        // passages lie once these arrive.
        QTRY_COMPARE(f.service.heldCount(), 3);
        QCOMPARE(f.service.releaseHeld(), 3);
        QTRY_COMPARE(chipLabels(row), (QStringList { u"página 4"_s, u"página 7"_s, u"página 12"_s }));
        // The grab waits for the chips to take the width of their new words.
        QTRY_VERIFY(std::all_of(row->chips().cbegin(), row->chips().cend(),
            [](const CitationChip* chip) { return chip->size() == chip->sizeHint(); }));
        ReviewGrab::grab(f.page->paper, u"chat-answer-"_s + scaleName(scale));

        CitationChip* second = row->chips().at(1);
        click(second);
        PassagePopover* popover = second->popover();
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->findChild<QTextEdit*>()->toPlainText(), passages.at(1).text);
        grabWithPopover(f.page->paper, popover, u"chat-popover-"_s + scaleName(scale));
        popover->close();
    }

    // A refused question leaves the list, its trimmed text returns to the
    // field and the service's message stands above it, in full.
    void failedSend_data() { addScaleRows(); }
    void failedSend()
    {
        QFETCH(qreal, scale);
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.service.route("POST", "/v1/conversations/c-1/messages", refusal(500, "o modelo não respondeu"));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        Composer* composer = view.composer();

        f.ask(u"   Quem presidiu a reunião?  "_s);
        TextBlock* error = composer->errorLine();
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->toPlainText(), refusalText(500, u"o modelo não respondeu"_s));
        QCOMPARE(f.field()->toPlainText(), u"Quem presidiu a reunião?"_s);
        QTRY_COMPARE(view.messageList()->count(), 2);
        QVERIFY(!view.messageList()->thinking()->isVisible());
        // Above the field, wholly.
        const QRect errorArea(error->mapTo(composer, QPoint(0, 0)), error->size());
        QVERIFY(errorArea.bottom() < f.field()->mapTo(composer, QPoint(0, 0)).y());
        QCOMPARE(error->height(), error->heightForWidth(error->width()));
        ReviewGrab::grab(f.page->paper, u"chat-send-error-"_s + scaleName(scale));

        // The next question clears it.
        f.service.route(
            "POST", "/v1/conversations/c-1/messages", answer(exchange(conversation(u"c-1"_s, 4), u"q-2"_s, u"a-2"_s)));
        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(view.messageList()->count(), 4);
        QTRY_VERIFY(!error->isVisible());
    }

    // A question the service kept although its answer came unreadable (a
    // page of HTML): the list shows what the service holds, the question
    // included, the field is left empty, and pressing send again asks
    // nothing twice. The error still says why no answer shows.
    void aQuestionTheServiceKeptIsNotAskedTwice()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        ConversationView& view = f.open();
        QList<Message> held = f.stored.value(u"c-1"_s);
        f.service.route("GET", "/v1/conversations/c-1/messages", [&](const RecordedRequest&) { return answer(held); });
        f.service.route("POST", "/v1/conversations/c-1/messages", [&](const RecordedRequest&) {
            held << said(u"q-2"_s, u"c-1"_s, MessageRole::user, u"Quem presidiu a reunião?"_s);
            return FakeResponse::text(200, "<html><body>Manutenção</body></html>", "text/html");
        });

        f.ask(u"  Quem presidiu a reunião? "_s);
        TextBlock* error = view.composer()->errorLine();
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->toPlainText(), ServiceError::invalidResponse().description());
        QTRY_COMPARE(view.messageList()->count(), 3);
        QCOMPARE(f.session().messages().constLast().id, u"q-2"_s);
        QCOMPARE(f.field()->toPlainText(), QString());

        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ControlModifier);
        settle();
        QCOMPARE(posted(f), QStringList { u"POST /v1/conversations/c-1/messages"_s });
        QCOMPARE(view.messageList()->count(), 3);
    }

    // A question the service returned as failed says why (or "Sem
    // resposta.") under its bubble; "Tentar de novo" asks again, the
    // progress row shows without scrolling, and the answer replaces it.
    void failedQuestionRetries_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("line");
        QTest::newRow("no text, 1.00") << 1.0 << std::optional<QString>() << u"Sem resposta."_s;
        QTest::newRow("with text, 0.73") << smallestScale << std::optional(u"O modelo demorou demais."_s)
                                         << u"O modelo demorou demais."_s;
    }
    void failedQuestionRetries()
    {
        QFETCH(qreal, scale);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, line);
        Chat f;
        QList<Message> messages = Chat::exchanges(u"c-1"_s, 1);
        Message failed = said(u"q-2"_s, u"c-1"_s, MessageRole::user, u"E a eleição, quando será?"_s);
        failed.status = MessageStatus::failed;
        failed.error = error;
        messages << failed;
        f.hold(u"c-1"_s, messages);
        Message retried = failed;
        retried.status = MessageStatus::ok;
        retried.error.reset();
        f.service.route("POST", "/v1/messages/q-2/retry",
            FakeResponse::held(answer(Exchange { conversation(u"c-1"_s, 4), retried,
                said(u"a-2"_s, u"c-1"_s, MessageRole::assistant, u"Em junho [1]."_s, { { 1, u"p-9"_s } }) })));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        MessageRow* row = rowsOf(view).last();
        const auto* failure = row->findChildren<TextBlock*>().value(1);
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->toPlainText(), line);
        QPushButton* again = buttonLabelled(row, u"Tentar de novo"_s);
        QVERIFY(again);
        // Under the bubble, at the trailing edge, level with its line.
        QCOMPARE(again->geometry().right(), row->width() - 1);
        QVERIFY(failure->geometry().right() < again->geometry().left());
        QVERIFY(std::abs(failure->geometry().center().y() - again->geometry().center().y()) <= 1);
        ReviewGrab::grab(f.page->paper, u"chat-failed-question-"_s + scaleName(scale));

        const int scrolled = view.scrollArea()->verticalScrollBar()->value();
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
        QTRY_VERIFY(view.messageList()->thinking()->isVisible());
        QTRY_COMPARE(posted(f), QStringList { u"POST /v1/messages/q-2/retry"_s });
        QTest::qWait(300);
        QCOMPARE(view.scrollArea()->verticalScrollBar()->value(), scrolled);

        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(view.messageList()->count(), 4);
        QTRY_VERIFY(!view.messageList()->thinking()->isVisible());
        QCOMPARE(view.messageList()->message(2), retried);
        QVERIFY(!buttonLabelled(rowsOf(view).at(2), u"Tentar de novo"_s));
        QCOMPARE(view.messageList()->message(3).id, u"a-2"_s);
    }

    // An empty chat introduces itself by whether the notebook has sources,
    // 60 units down the list, under the notebook's title and "nova
    // conversa"; a source added later changes the words.
    void introductions_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("hasSources");
        for (const bool hasSources : { false, true }) {
            for (const qreal scale : { 1.0, smallestScale })
                QTest::addRow("%s-%s", hasSources ? "sources" : "no-sources", qPrintable(scaleName(scale)))
                    << scale << hasSources;
        }
    }
    void introductions()
    {
        QFETCH(qreal, scale);
        QFETCH(bool, hasSources);
        Chat f;
        if (!hasSources)
            f.sources.clear();
        ConversationView& view = f.open(scale);
        const qreal s = f.page->scale();
        QTRY_VERIFY(view.messageList()->introduction() && view.messageList()->introduction()->isVisible());
        const ChatRules::Introduction words = ChatRules::introduction(hasSources);
        QCOMPARE(view.messageList()->introduction()->title(), words.title);
        QCOMPARE(view.messageList()->introduction()->message(), words.message);
        QCOMPARE(view.messageList()->introduction()->symbol(), u"bubble.left.and.text.bubble.right"_s);
        const int top = view.messageList()->introduction()->mapTo(view.scrollArea()->viewport(), QPoint(0, 0)).y();
        QVERIFY2(std::abs(top - (8 + 60) * s) <= 1.5, qPrintable(QString::number(top)));
        QVERIFY((view.messageList()->count() == 0));
        QVERIFY(!view.messageList()->thinking()->isVisible());
        QVERIFY(buttonLabelled(&view, u"Enviar para as fontes"_s) == nullptr);
        const auto* title = view.findChildren<QLabel*>().value(0);
        QCOMPARE(title->text(), u"Caderno de campo"_s);
        QCOMPARE(title->font().pixelSize(), qRound(34 * s));
        QVERIFY(view.findChildren<QLabel*>().value(1)->isVisible());
        QCOMPARE(view.findChildren<QLabel*>().value(1)->text(), u"nova conversa"_s);
        ReviewGrab::grab(
            f.page->paper, u"chat-introduction-"_s + (hasSources ? u""_s : u"no-sources-"_s) + scaleName(scale));

        if (hasSources)
            return;
        f.service.route("GET", "/v1/notebooks/nb-1/sources", answer(QList { source(u"s-1"_s, SourceStatus::ready) }));
        runTask(f.session().reloadSources());
        QTRY_COMPARE(view.messageList()->introduction()->title(), u"Pergunte sobre as fontes"_s);
    }

    // A conversation whose messages cannot be read (none are kept, and the
    // service fails) says so in the failure colour where the invitation would
    // stand, at every scale; another conversation that reads shows its
    // messages, and a new conversation the invitation again.
    void messagesThatCannotBeReadSaySo_data() { addScaleRows(); }
    void messagesThatCannotBeReadSaySo()
    {
        QFETCH(qreal, scale);
        Chat f;
        f.hold(u"c-2"_s, Chat::exchanges(u"c-2"_s, 1));
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 2));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        const qreal s = f.page->scale();
        f.service.route("GET", "/v1/conversations/c-2/messages", refusal(503, "em manutenção"));

        f.session().setFocus(NotebookFocus::conversation(u"c-2"_s));
        QTRY_VERIFY(view.messageList()->loadFailure());
        settle();
        const QLabel* failure = view.messageList()->loadFailure();
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(),
            u"Não foi possível ler as mensagens desta conversa. "_s + refusalText(503, u"em manutenção"_s));
        QCOMPARE(failure->palette().color(QPalette::WindowText), Theme::failure);
        QVERIFY(!view.messageList()->introduction());
        QCOMPARE(view.messageList()->count(), 0);
        const int top = failure->mapTo(view.scrollArea()->viewport(), QPoint(0, 0)).y();
        QVERIFY2(std::abs(top - (8 + 60) * s) <= 1.5, qPrintable(QString::number(top)));
        // Centred where the invitation stands, as wide as its message at most.
        QVERIFY(failure->width() <= qRound(420 * s));
        const int centre = failure->mapTo(view.messageList(), failure->rect().center()).x();
        QVERIFY2(std::abs(centre - view.messageList()->width() / 2) <= 2, qPrintable(QString::number(centre)));
        QCOMPARE(failure->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(failure->height() >= failure->heightForWidth(failure->width()));
        ReviewGrab::grab(f.page->paper, u"chat-messages-unread-"_s + scaleName(scale));

        f.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        QTRY_COMPARE(view.messageList()->count(), 4);
        QVERIFY(!view.messageList()->loadFailure());
        QVERIFY(!view.messageList()->introduction());

        f.session().setFocus(NotebookFocus::newConversation());
        QTRY_VERIFY(view.messageList()->introduction());
        QVERIFY(!view.messageList()->loadFailure());
    }

    // The header's button sends the conversation to the sources; once the
    // listing says it was sent, it offers to send it again.
    void headerSendsToSources()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        ConversationView& view = f.open();
        QPushButton* send = buttonLabelled(&view, u"Enviar para as fontes"_s);
        QVERIFY(send);
        QCOMPARE(send->toolTip(), ChatRules::sendToSources(Conversation {}).toolTip);
        const auto* title = view.findChildren<QLabel*>().value(0);
        QCOMPARE(title->text(), u"Conversa c-1"_s);
        QCOMPARE(title->font().pixelSize(), 28);

        Conversation sent = f.conversations.first();
        sent.sentSourceId = u"s-c1"_s;
        f.service.route(
            "POST", "/v1/conversations/c-1/send-to-sources", answer(source(u"s-c1"_s, SourceStatus::ready)));
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList { sent }));
        QTest::mouseClick(send, Qt::LeftButton, {}, send->rect().center());
        QTRY_VERIFY(buttonLabelled(&view, u"Reenviar para as fontes"_s));
        QCOMPARE(f.count(u"POST /v1/conversations/c-1/send-to-sources"_s), 1);
        QCOMPARE(buttonLabelled(&view, u"Reenviar para as fontes"_s)->toolTip(),
            u"Substitui a fonte criada antes por uma cópia atual desta conversa."_s);
        // Both items of the header stand on one baseline.
        QPushButton* again = buttonLabelled(&view, u"Reenviar para as fontes"_s);
        const QFontMetricsF titleMetrics(title->font());
        const QFontMetricsF buttonMetrics(ReporterButtonStyle::labelFont(1));
        const qreal titleBaseline = title->geometry().top() + titleMetrics.ascent();
        const qreal buttonBaseline
            = again->geometry().top() + (again->height() - buttonMetrics.height()) / 2 + buttonMetrics.ascent();
        QVERIFY2(std::abs(titleBaseline - buttonBaseline) <= 1.5,
            qPrintable(u"%1 %2"_s.arg(titleBaseline).arg(buttonBaseline)));
    }

    // A title too long for its line is cut at its end, clear of the
    // header's button; the whole title stays for a screen reader.
    void longTitleIsCut()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        const QString title
            = u"Conversa sobre o orçamento, a eleição da coordenação e a próxima assembleia "_s.repeated(2);
        f.conversations.first().title = title;
        ConversationView& view = f.open(smallestScale);
        const auto* label = view.findChildren<QLabel*>().value(0);
        QVERIFY(label->text().endsWith(u'…'));
        QVERIFY(title.startsWith(label->text().chopped(1)));
        QCOMPARE(label->accessibleName(), title);
        QPushButton* send = buttonLabelled(&view, u"Enviar para as fontes"_s);
        QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(label->text())
            <= send->geometry().left() - 16 * f.page->scale() - label->geometry().left() + 1);
    }

    // The list scrolls only when the number of messages changes, never on
    // the first showing: another conversation as long as the one shown
    // stays put, a longer one goes to its end, a new conversation empties
    // the list without moving.
    void scrollsOnlyWhenTheCountChanges()
    {
        Chat f;
        f.hold(u"c-3"_s, Chat::exchanges(u"c-3"_s, 2));
        f.hold(u"c-2"_s, Chat::exchanges(u"c-2"_s, 6));
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 6));
        ConversationView& view = f.open(1, QSizeF(760, 520));
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        QCOMPARE(view.messageList()->count(), 12);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        f.session().setFocus(NotebookFocus::conversation(u"c-2"_s));
        QTRY_COMPARE(view.messageList()->message(0).conversationId, u"c-2"_s);
        QTest::qWait(300);
        QCOMPARE(bar->value(), 0);

        f.session().setFocus(NotebookFocus::conversation(u"c-3"_s));
        QTRY_COMPARE(view.messageList()->count(), 4);
        f.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        QTRY_COMPARE(view.messageList()->count(), 12);
        QTRY_VERIFY(std::abs(lastRowAgainstView(view)) <= 1);
        QVERIFY(bar->value() > 0);

        f.session().setFocus(NotebookFocus::newConversation());
        QTRY_VERIFY((view.messageList()->count() == 0));
        QTRY_VERIFY(view.messageList()->introduction() && view.messageList()->introduction()->isVisible());
        QCOMPARE(view.findChildren<QLabel*>().value(0)->text(), u"Caderno de campo"_s);
        QTRY_COMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);
    }

    // A focused conversation that the search filtered out of the list is
    // not named: the header shows the notebook, the messages stay.
    void filteredConversationNamesTheNotebook()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        ConversationView& view = f.open();
        QCOMPARE(view.findChildren<QLabel*>().value(0)->text(), u"Conversa c-1"_s);
        f.service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        f.session().setConversationQuery(u"eleição"_s);
        QTRY_COMPARE(view.findChildren<QLabel*>().value(0)->text(), u"Caderno de campo"_s);
        QVERIFY(view.findChildren<QLabel*>().value(1)->isVisible());
        QCOMPARE(view.messageList()->count(), 2);
        QVERIFY(!buttonLabelled(&view, u"Enviar para as fontes"_s));
    }

    // A long chat makes only the rows in sight, and only the chips on
    // screen ask for their passages; those scrolled into view ask as they
    // come. Rows not made are sized as they will be.
    void onlyChipsOnScreenAsk()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 50));
        f.service.setFallback([](const RecordedRequest& request) {
            if (request.path().startsWith("/v1/passages/"))
                return answer(passageOn(QString::fromUtf8(request.path()).section(u'/', -1), u"Ata"_s, 2, u"t"_s));
            return FakeResponse::json(404, R"({"detail":"Not Found"})");
        });
        ConversationView& view = f.open();
        MessageList* list = view.messageList();
        QCOMPARE(list->count(), 100);
        settle(300);
        const QRect shown(
            list->mapFrom(view.scrollArea()->viewport(), QPoint(0, 0)), view.scrollArea()->viewport()->size());
        for (qsizetype i = 0; i < list->count(); ++i)
            QCOMPARE(bool(list->row(i)), list->rowRect(i).intersects(shown));
        QVERIFY(list->madeCount() < 12);
        const QSet<QString> first = chipsOnScreen(view);
        QVERIFY(first.size() >= 2 && first.size() < 12);
        // The chips on screen load their passages, however long the service
        // takes.
        const auto loaded = [&] {
            QSet<QString> ids;
            for (const MessageRow* row : rowsOf(view, Made::only)) {
                for (const CitationChip* chip : row->chips()) {
                    if (chip->passage())
                        ids << chip->citation().passageId;
                }
            }
            return ids;
        };
        QTRY_COMPARE(loaded(), first);

        f.service.clearRequests();
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(passagesAsked(f), chipsOnScreen(view));
        QVERIFY(!passagesAsked(f).intersects(first));
        QVERIFY(passagesAsked(f).contains(u"p-50-2"_s));
        QCOMPARE(list->row(99)->geometry(), list->rowRect(99));
        QVERIFY(list->madeCount() < 24);
    }

    // A long answer, opened and left alone, comes to rest: its text is all
    // laid out within a bounded time, and then no row is laid out again and
    // nothing of it is drawn again. On the narrow paper of the main window,
    // its height asked at other widths (the list's size hint, the scroll
    // area trying its width without the scroll bar) once threw its lines
    // away, so that a text too long to lay out in one turn never came to
    // rest.
    void aLongAnswerComesToRest_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("citations");
        QTest::addColumn<QSizeF>("design");
        const QSizeF paper = ReporterLayout::paper.size();
        QTest::newRow("30 KB on the window's paper") << 30'000 << 75 << paper;
        QTest::newRow("200 KB, 500 citations, on the window's paper") << 200'000 << 500 << paper;
        QTest::newRow("200 KB, 500 citations, on a wide page") << 200'000 << 500 << QSizeF(760, 720);
    }
    void aLongAnswerComesToRest()
    {
        QFETCH(int, bytes);
        QFETCH(int, citations);
        QFETCH(QSizeF, design);
        // The list scrolls to the answer's end on animation time the test
        // moves, once the text has settled: on a busy machine the settling
        // can outlast a scroll on the wall clock, and the list then stops
        // on chips it goes on to pass while the answer grows, which ask as
        // any chip in sight does.
        SteppedAnimations animations;
        Chat f;
        holdALongAnswer(f, bytes, citations);
        answerPassages(f);
        ConversationView& view = f.open(1, design);
        RowActivity activity(view.messageList());
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        const ParagraphLayout* layout = textLayout(row);
        QTRY_VERIFY_WITH_TIMEOUT(layout->isExact() && activity.sinceLast.elapsed() >= 300, 5000);
        QVERIFY(passageRequests(f).isEmpty());
        // Frame by frame, past the scroll's end: the chips passed on the way
        // are each in sight for a frame.
        for (int ms = 0; ms < 1000; ms += 16)
            animations.step(16);
        QTRY_VERIFY_WITH_TIMEOUT(!passageRequests(f).isEmpty() && activity.sinceLast.elapsed() >= 300, 5000);

        // The text stands whole above its chips, the row as tall as both.
        const auto* text = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(text->height(), qCeil(text->document()->size().height()));
        QVERIFY(row->chipRect(0).top() > text->geometry().bottom());
        QCOMPARE(row->height(), row->chipRect(citations - 1).bottom() + 1);
        QCOMPARE(row->geometry(), view.messageList()->rowRect(1));

        const int paints = activity.paints, layouts = activity.layouts;
        const int laidOut = layout->paragraphsLaidOut();
        QTest::qWait(2000);
        QCOMPARE(activity.paints - paints, 0);
        QCOMPARE(activity.layouts - layouts, 0);
        QCOMPARE(layout->paragraphsLaidOut(), laidOut);
        // Each passage in sight was asked for once, and only those: the
        // list stops at the answer's end, which shows its last chips, and
        // the chips it passed on its way there did not ask.
        const QHash<QString, int> asked = passageRequests(f);
        QVERIFY(!asked.isEmpty());
        QList<int> numbers;
        for (auto each = asked.cbegin(); each != asked.cend(); ++each) {
            QVERIFY2(each.value() == 1, qPrintable(u"%1 asked %2 times"_s.arg(each.key()).arg(each.value())));
            numbers << each.key().mid(2).toInt();
        }
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers.last(), citations);
        QCOMPARE(numbers.last() - numbers.first() + 1, numbers.size());
    }

    // Scrolled down through a long answer's chips and back while their
    // passages are on their way, each passage is asked for once: a chip
    // that leaves sight keeps waiting for its answer, one made again waits
    // for the same, and one that comes back shows what arrived.
    void eachPassageIsAskedForOnce()
    {
        Chat f;
        holdALongAnswer(f, 200'000, 500);
        answerPassages(f, true);
        ConversationView& view = f.open(1, ReporterLayout::paper.size());
        MessageRow* row = chooseTheLongAnswer(f);
        QVERIFY(row);
        QTRY_VERIFY_WITH_TIMEOUT(textLayout(row)->isExact(), 5000);
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        const int chipsTop = view.messageList()->rowRect(1).top() + row->chipRect(0).top();
        const int step = bar->pageStep() / 3;
        QList<int> stops;
        for (int value = chipsTop; value < bar->maximum(); value += step)
            stops << value;
        stops << bar->maximum();
        for (qsizetype i = stops.size() - 1; i >= 0; --i)
            stops << stops.at(i);
        // Every third stop, the answers held so far arrive.
        for (qsizetype i = 0; i < stops.size(); ++i) {
            bar->setValue(stops.at(i));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (i % 3 == 2)
                f.service.releaseHeld();
        }
        // The rest arrive as they are asked for, the requests still queued
        // in the client included.
        answerPassages(f);
        f.service.releaseHeld();
        QVERIFY(f.service.waitForQuiet());
        const QSet<QString> shown = chipsOnScreen(view);
        for (const CitationChip* chip : row->chips())
            QVERIFY(!shown.contains(chip->citation().passageId) || chip->passage());

        const QHash<QString, int> asked = passageRequests(f);
        QVERIFY2(asked.size() > 400, qPrintable(QString::number(asked.size())));
        for (auto each = asked.cbegin(); each != asked.cend(); ++each)
            QVERIFY2(each.value() == 1, qPrintable(u"%1 asked %2 times"_s.arg(each.key()).arg(each.value())));
        for (const CitationChip* chip : row->chips())
            QVERIFY(!chip->failed());
    }

    // An answer citing a thousand passages makes only the chips near sight,
    // and always its first and last. Scrolled, it makes those that come near
    // before they are drawn and lets go of those far off; a chip made again
    // shows at once the passage it had. The keyboard walks the chips in
    // order, made or not, and the list follows it.
    void aLongAnswerMakesTheChipsNearSight()
    {
        constexpr int count = 1200;
        QList<Citation> citations;
        QString text = u"Resposta que cita muitos trechos."_s;
        for (int i = 1; i <= count; ++i) {
            citations.append({ i, u"p-"_s + QString::number(i) });
            text += u" ["_s + QString::number(i) + u']';
        }
        Chat f;
        f.hold(u"c-1"_s,
            { said(u"q-1"_s, u"c-1"_s, MessageRole::user, u"Tudo?"_s),
                said(u"a-1"_s, u"c-1"_s, MessageRole::assistant, text, citations) });
        f.service.setFallback([](const RecordedRequest& request) {
            if (request.path().startsWith("/v1/passages/"))
                return answer(passageOn(QString::fromUtf8(request.path()).section(u'/', -1), u"Ata"_s, 2, u"t"_s));
            return FakeResponse::json(404, R"({"detail":"Not Found"})");
        });
        ConversationView& view = f.open();
        view.window()->activateWindow();
        QVERIFY(holdsTheKeyboard(view.window()));
        const MessageRow* row = view.messageList()->row(1);
        QVERIFY(row);
        QCOMPARE(row->chipCount(), count);
        const QWidget* viewport = view.scrollArea()->viewport();
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        const auto made = [&](qsizetype index) -> CitationChip* {
            for (CitationChip* chip : row->chips()) {
                if (chip->citation().n == index + 1)
                    return chip;
            }
            return nullptr;
        };
        const auto inSight = [&](qsizetype index) {
            const QRect place = row->chipRect(index);
            return QRect(row->mapTo(viewport, place.topLeft()), place.size()).intersects(viewport->rect());
        };
        // What is wrong with the chips made, if anything.
        const auto fault = [&]() -> QString {
            if (!made(0) || !made(count - 1))
                return u"an end is not made"_s;
            if (row->chips().size() > count / 4)
                return u"%1 chips made"_s.arg(row->chips().size());
            for (qsizetype i = 0; i < count; ++i) {
                const CitationChip* chip = made(i);
                if (inSight(i) && !chip)
                    return u"chip %1 in sight, not made"_s.arg(i + 1);
                if (chip && (!chip->isVisible() || chip->mapTo(row, QPoint(0, 0)) != row->chipRect(i).topLeft()))
                    return u"chip %1 not where it stands"_s.arg(i + 1);
            }
            return {};
        };

        // At the start of the list, then at its end; then through the chips
        // and back.
        QVERIFY2(fault().isEmpty(), qPrintable(fault()));
        bar->setValue(bar->maximum());
        QVERIFY2(fault().isEmpty(), qPrintable(fault()));
        // The chips in sight widen as their passages come: the list grows.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return made(count - 2) && made(count - 2)->passage();
        }());
        const QString label = made(count - 2)->label();
        QVERIFY(label != u"trecho"_s);
        for (const int value : { bar->maximum() / 2, 0, bar->maximum() / 3, bar->maximum() }) {
            bar->setValue(value);
            // Made as the list moved, before anything was drawn.
            QVERIFY2(fault().isEmpty(), qPrintable(fault()));
            if (value == 0)
                QVERIFY(!made(count - 2));
        }
        QCOMPARE(made(count - 2)->label(), label);

        // From the last chip backwards, from the first forwards. The keys
        // reach a chip once it is named: the one beside the focus is made
        // and asked for its passage as the focus comes, and the keys wait
        // for it.
        const auto named = [&](qsizetype i) {
            const CitationChip* chip = made(i);
            return chip && (chip->passage() || chip->failed());
        };
        bar->setValue(0);
        made(count - 1)->setFocus(Qt::TabFocusReason);
        for (int step = 1; step <= 40; ++step) {
            QTRY_VERIFY(named(count - step - 1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            const auto* chip = qobject_cast<const CitationChip*>(QApplication::focusWidget());
            QVERIFY(chip);
            QCOMPARE(chip->citation().n, count - step);
            QVERIFY(inSight(count - step - 1));
        }
        bar->setValue(bar->maximum());
        made(0)->setFocus(Qt::TabFocusReason);
        for (int step = 1; step <= 40; ++step) {
            QTRY_VERIFY(named(step));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const auto* chip = qobject_cast<const CitationChip*>(QApplication::focusWidget());
            QVERIFY(chip);
            QCOMPARE(chip->citation().n, step + 1);
            QVERIFY(inSight(step));
        }
        QVERIFY2(fault().isEmpty(), qPrintable(fault()));
    }

    // Texts are shown as written: markup stays text.
    void markupShownAsWritten()
    {
        const QString markup = u"<b>x</b>"_s;
        Chat f;
        QList<Message> messages { said(u"q-1"_s, u"c-1"_s, MessageRole::user, markup),
            said(u"a-1"_s, u"c-1"_s, MessageRole::assistant, markup + u" [1]"_s, { { 1, u"p-1"_s } }) };
        f.hold(u"c-1"_s, messages);
        f.conversations.first().title = markup;
        ConversationView& view = f.open();
        QCOMPARE(shownText(rowsOf(view).at(0)), markup);
        QCOMPARE(shownText(rowsOf(view).at(1)), markup + u" [1]"_s);
        // As wide as the brackets and letters take, not as a bold x.
        const auto* bubble = rowsOf(view).at(0)->findChild<TextBlock*>();
        QVERIFY(bubble->width() >= QFontMetricsF(bubble->font()).horizontalAdvance(markup));
        const auto* title = view.findChildren<QLabel*>().value(0);
        QCOMPARE(title->text(), markup);
        QVERIFY(title->sizeHint().width() >= QFontMetricsF(title->font()).horizontalAdvance(markup));
    }

    // The view follows the model to a new session and lets go of the old
    // one, its chips included.
    void followsTheSession()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 2));
        Notebook other = notebook(u"nb-2"_s, u"Outro caderno"_s);
        other.externalProcessing = true;
        ConversationView& view = f.open();
        QCOMPARE(view.messageList()->count(), 4);
        const std::weak_ptr<NotebookSession> old = f.model->session();
        f.service.route("GET", "/v1/notebooks", answer(QList { f.book, other }));
        runTask(f.model->refresh());
        QTRY_COMPARE(f.model->notebooks().size(), 2);

        f.model->setSelectedNotebookID(u"nb-2"_s);
        QTRY_VERIFY((view.messageList()->count() == 0));
        QCoreApplication::processEvents();
        QVERIFY(old.expired());
        QTRY_COMPARE(view.findChildren<QLabel*>().value(0)->text(), u"Outro caderno"_s);
        QVERIFY(view.messageList()->introduction() && view.messageList()->introduction()->isVisible());
    }

    // The composer follows the session too: the draft typed in one
    // notebook stays with it.
    void composerFollowsTheSession()
    {
        Chat f;
        Notebook other = notebook(u"nb-2"_s, u"Outro caderno"_s);
        f.open();
        f.service.route("GET", "/v1/notebooks", answer(QList { f.book, other }));
        runTask(f.model->refresh());
        type(f.field(), u"Pergunta do primeiro"_s);
        const std::shared_ptr<NotebookSession> first = f.model->session();
        f.model->setSelectedNotebookID(u"nb-2"_s);
        QCOMPARE(f.field()->toPlainText(), QString());
        type(f.field(), u"Do segundo"_s);
        QCOMPARE(f.model->session()->draft(), u"Do segundo"_s);
        QCOMPARE(first->draft(), u"Pergunta do primeiro"_s);
        // The other notebook may not send passages out yet.
        QVERIFY(f.view().composer()->banner()->isVisible());
    }

    // A question wider than the pane wraps in its bubble, which keeps 80
    // units from the leading edge; an answer wraps at 640 units; an answer
    // without citations keeps no room for chips.
    void longTextsWrap_data() { addScaleRows(); }
    void longTextsWrap()
    {
        QFETCH(qreal, scale);
        Chat f;
        const QString long_ = u"Uma pergunta bem comprida sobre as atas, as contas e as eleições da cooperativa, "
                              u"que não cabe numa linha só do painel. "_s.repeated(2);
        f.hold(u"c-1"_s,
            { said(u"q-1"_s, u"c-1"_s, MessageRole::user, long_),
                said(u"a-1"_s, u"c-1"_s, MessageRole::assistant, long_) });
        ConversationView& view = f.open(scale, QSizeF(900, 720));
        const qreal s = f.page->scale();
        MessageRow* question = rowsOf(view).at(0);
        MessageRow* answer = rowsOf(view).at(1);
        const QImage image = ReviewGrab::grab(f.page->paper, u"chat-long-texts-"_s + scaleName(scale));
        const QPoint questionAt = question->mapTo(f.page->paper, QPoint(0, 0));
        const QRect bubble = PaneTesting::markedBounds(image, QRect(questionAt, question->size()), 4);
        QVERIFY2(bubble.left() - questionAt.x() >= qFloor(80 * s), qPrintable(QString::number(bubble.left())));
        QCOMPARE(bubble.right(), questionAt.x() + question->width() - 1);
        const auto* bubbleText = question->findChild<TextBlock*>();
        QVERIFY(bubbleText->height() > 2 * QFontMetricsF(bubbleText->font()).height());

        const QPoint answerAt = answer->mapTo(f.page->paper, QPoint(0, 0));
        const QRect ink = PaneTesting::markedBounds(image, QRect(answerAt, answer->size()), 60);
        QVERIFY2(ink.right() - answerAt.x() < qCeil(640 * s), qPrintable(QString::number(ink.right())));
        QVERIFY2(ink.right() - answerAt.x() > 540 * s, qPrintable(QString::number(ink.right())));
        QVERIFY(answer->chips().isEmpty());
        QCOMPARE(answer->height(), answer->findChild<TextBlock*>()->height());
    }

    // Message texts can be selected with the mouse, and each text, the
    // composer's draft and a passage's text offer the standard menu, which
    // speaks Portuguese as the program does: copying from all, pasting into
    // the draft.
    void textsOfferTheStandardMenu()
    {
        QTranslator portuguese;
        QVERIFY(portuguese.load(QLocale(QLocale::Portuguese, QLocale::Brazil), u"qt"_s, u"_"_s,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&portuguese);
        const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&portuguese); });
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.service.route("GET", "/v1/passages/p-1-1", answer(passageOn(u"p-1-1"_s, u"Ata"_s, 2, u"Trecho."_s)));
        ConversationView& view = f.open();
        auto* answerText = rowsOf(view).at(1)->findChild<TextBlock*>();
        const QPoint onWord(
            QFontMetrics(answerText->font()).horizontalAdvance(u"Resposta n"_s), answerText->height() / 2);
        QTest::mouseDClick(answerText->viewport(), Qt::LeftButton, {}, onWord);
        QCOMPARE(answerText->textCursor().selectedText(), u"número"_s);

        // The entries of the menu a right click on `text` opens.
        const auto menuOf = [](QWidget* text) {
            QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(2, 2), text->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(text, &asked);
            QStringList entries;
            QMenu* menu = nullptr;
            if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
                return entries;
            for (const QAction* action : menu->actions())
                entries << action->text().remove(u'&').section(u'\t', 0, 0);
            menu->close();
            return entries;
        };
        const QList<std::pair<QWidget*, QString>> texts { { rowsOf(view).at(0)->findChild<TextBlock*>()->viewport(),
                                                              u"Copiar"_s },
            { answerText->viewport(), u"Copiar"_s }, { f.field()->viewport(), u"Colar"_s } };
        for (const auto& [text, entry] : texts) {
            const QStringList entries = menuOf(text);
            QVERIFY2(entries.contains(entry), text->parent()->metaObject()->className());
            QVERIFY2(entries.contains(u"Selecionar tudo"_s), qPrintable(entries.join(u", "_s)));
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        // The passage's text, on the popover a chip opens.
        CitationChip* chip = rowsOf(view).at(1)->chips().first();
        QTRY_VERIFY(chip->passage());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        chip->click();
        QTRY_VERIFY(chip->popover());
        const QStringList entries = menuOf(chip->popover()->findChild<QTextEdit*>()->viewport());
        QVERIFY2(entries.contains(u"Copiar"_s), qPrintable(entries.join(u", "_s)));
        QVERIFY2(entries.contains(u"Selecionar tudo"_s), qPrintable(entries.join(u", "_s)));
        if (chip->popover())
            chip->popover()->close();
    }

    // The chat follows the design space when the window is resized.
    void followsTheScale()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        ConversationView& view = f.open();
        const auto* title = view.findChildren<QLabel*>().value(0);
        QCOMPARE(title->font().pixelSize(), 28);
        QCOMPARE(f.field()->font().pixelSize(), 17);
        f.page->canvas.resize(qCeil(1536 * smallestScale), qCeil(1024 * smallestScale));
        QTRY_COMPARE(title->font().pixelSize(), qRound(28 * smallestScale));
        QCOMPARE(f.field()->font().pixelSize(), qRound(17 * smallestScale));
        QCOMPARE(rowsOf(view).at(0)->findChild<TextBlock*>()->font().pixelSize(), qRound(17 * smallestScale));
        QCOMPARE(rowsOf(view).at(1)->findChild<TextBlock*>()->font().pixelSize(), qRound(13.5 * smallestScale));
    }
};

QTEST_MAIN(ConversationViewTest)
#include "ConversationViewTest.moc"
