#pragma once

// What the chat tests share: a notebook on the fake service with its
// sources, conversations and messages, a model connected to it, the chat
// view on a sheet of paper inside a recorder canvas at a given scale, and a
// long answer citing many passages.

#include "Look/BundledFonts.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Chat/MessageList.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/PaperPage.h"
#include "Views/Shared/ParagraphLayout.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace ChatFixture {

using namespace ViewFixture;

using PaneTesting::addScaleRows;
using PaneTesting::scaleName;
using PaneTesting::smallestScale;
using PaneTesting::type;

inline Message said(const QString& id, const QString& conversationID, MessageRole role, const QString& text,
    QList<Citation> citations = {})
{
    Message made = message(id, conversationID, role);
    made.text = text;
    made.citations = std::move(citations);
    return made;
}

inline PassageView passageOn(const QString& id, const QString& title, qint64 page, const QString& text)
{
    PassageView view = passageView(id);
    view.sourceTitle = title;
    view.locator.page = page;
    view.text = text;
    return view;
}

using ChatPage = PaneTesting::PaperPage<ConversationView>;

// A notebook "nb-1" listed on the fake service, allowed to send passages
// out unless told otherwise, with the sources, conversations and messages
// the test puts here before open().
struct Chat : ViewsFixture {
    Notebook book = notebook(notebookID, u"Caderno de campo"_s);
    QList<Source> sources { source(u"s-1"_s, SourceStatus::ready) };
    QList<Conversation> conversations;
    QHash<QString, QList<Message>> stored;
    std::unique_ptr<ChatPage> page;

    Chat() { book.externalProcessing = true; }
    ~Chat()
    {
        page.reset();
        QCoreApplication::processEvents();
    }

    // The conversation `id` with `messages`, listed first.
    void hold(const QString& id, QList<Message> messages)
    {
        Conversation listed = conversation(id, messages.size());
        conversations.prepend(listed);
        stored.insert(id, std::move(messages));
    }

    // Puts on the service every passage the held conversations cite, each
    // on a page of its own, so that their chips read as a user sees them in
    // a grab (a test routes the ones it holds or fails after this).
    void answerCitedPassages()
    {
        qint64 passagePage = 1;
        for (const QList<Message>& messages : std::as_const(stored)) {
            for (const Message& message : messages) {
                for (const Citation& citation : message.citations) {
                    service.route("GET", "/v1/passages/" + citation.passageId.toUtf8(),
                        answer(passageOn(citation.passageId, u"Ata de fevereiro"_s, ++passagePage, u"Um trecho da ata."_s)));
                }
            }
        }
    }

    // `count` questions, each with an answer citing two passages.
    static QList<Message> exchanges(const QString& conversationID, int count)
    {
        QList<Message> messages;
        for (int i = 1; i <= count; ++i) {
            const QString n = QString::number(i);
            messages << said(u"q-"_s + n, conversationID, MessageRole::user, u"Pergunta número "_s + n + u'?');
            messages << said(u"a-"_s + n, conversationID, MessageRole::assistant,
                u"Resposta número "_s + n + u", que cita um trecho [1] e depois outro [2] da mesma fonte."_s,
                { { 1, u"p-"_s + n + u"-1"_s }, { 2, u"p-"_s + n + u"-2"_s } });
        }
        return messages;
    }

    // Connects the model, shows the chat at `scale` and waits for the
    // first conversation's messages; the requests so far are forgotten.
    ConversationView& open(qreal scale = 1, QSizeF design = QSizeF(760, 720))
    {
        service.route("GET", "/v1/notebooks/nb-1/sources", answer(sources));
        service.route("GET", "/v1/notebooks/nb-1/conversations", answer(conversations));
        service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList<Production>()));
        for (auto listed = stored.cbegin(); listed != stored.cend(); ++listed)
            service.route("GET", "/v1/conversations/" + listed.key().toUtf8() + "/messages", answer(listed.value()));
        connected({ book });
        const std::shared_ptr<NotebookSession> session = model->session();
        if (!conversations.isEmpty()) {
            const qsizetype count = stored.value(conversations.first().id).size();
            [&] { QTRY_COMPARE(session->messages().size(), count); }();
        }
        page = std::make_unique<ChatPage>(environment(), scale, design);
        page->show();
        settle();
        service.clearRequests();
        return *page->view;
    }

    NotebookSession& session() const { return *model->session(); }
    ConversationView& view() const { return *page->view; }
    QTextEdit* field() const { return view().composer()->field(); }

    // Types the question into the field and presses Ctrl+Return.
    void ask(const QString& question)
    {
        type(field(), question);
        QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
    }
};

// "METHOD target" of the requests that change something on the service.
inline QStringList posted(const Chat& f)
{
    QStringList lines = f.requests();
    lines.removeIf([](const QString& line) { return line.startsWith(u"GET "_s); });
    return lines;
}

enum class Made { all, only };

// The rows of the list in order: none for a row not made yet, or only the
// rows made.
inline QList<MessageRow*> rowsOf(const ConversationView& view, Made which = Made::all)
{
    QList<MessageRow*> rows;
    for (qsizetype i = 0; i < view.messageList()->count(); ++i) {
        if (MessageRow* row = view.messageList()->row(i); row || which == Made::all)
            rows.append(row);
    }
    return rows;
}

// Where the bottom of `row` stands against the bottom of the list's visible
// part, in pixels (0: they meet).
inline int bottomAgainstView(const ConversationView& view, const QWidget* row)
{
    const QWidget* viewport = view.scrollArea()->viewport();
    return row->mapTo(viewport, QPoint(0, row->height())).y() - viewport->height();
}

// The same for the last message's row, made or not.
inline int lastRowAgainstView(const ConversationView& view)
{
    const MessageList* list = view.messageList();
    const QWidget* viewport = view.scrollArea()->viewport();
    const QRect row = list->rowRect(list->count() - 1);
    return list->mapTo(viewport, QPoint(0, row.bottom() + 1)).y() - viewport->height();
}

// Counts what the rows of a list draw and how often they are laid out again
// (told their size changed, or given another), and when that last happened.
class RowActivity : public QObject {
public:
    explicit RowActivity(const MessageList* list)
        : m_list(list)
    {
        qApp->installEventFilter(this);
        sinceLast.start();
    }
    ~RowActivity() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int layouts = 0;
    QElapsedTimer sinceLast;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const MessageRow* row = nullptr;
        for (const QWidget* at = widget; at && at != m_list && !row; at = at->parentWidget())
            row = qobject_cast<const MessageRow*>(at);
        if (!row)
            return false;
        const bool paint = event->type() == QEvent::Paint;
        const bool layout
            = widget == row && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize);
        paints += paint;
        layouts += layout;
        if (paint || layout)
            sinceLast.start();
        return false;
    }

private:
    const MessageList* m_list;
};

// The layout of the text of a message's row.
inline const ParagraphLayout* textLayout(const MessageRow* row)
{
    const auto* text = row->findChild<TextBlock*>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<const ParagraphLayout*>(text->document()->documentLayout());
}

// The ids of the chips some of which the list shows.
inline QSet<QString> chipsOnScreen(const ConversationView& view)
{
    QSet<QString> ids;
    const QWidget* viewport = view.scrollArea()->viewport();
    for (const MessageRow* row : rowsOf(view, Made::only)) {
        for (const CitationChip* chip : row->chips()) {
            if (QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size()).intersects(viewport->rect()))
                ids << chip->citation().passageId;
        }
    }
    return ids;
}

// About `bytes` of answer (UTF-8) in paragraphs of a few sentences, citing
// passages p-1 to p-`citations` in turn, a mark every few sentences.
inline Message longAnswer(const QString& id, const QString& conversationID, int bytes, int citations)
{
    const QStringList sentences { u"A assembleia aprovou o orçamento do ano com duas abstenções."_s,
        u"A tesouraria mostrou que as contas do semestre fecharam no azul, mas por pouco."_s,
        u"Ficou decidido que a eleição da nova coordenação será em junho, com chapa única até agora."_s,
        u"Os associados pediram que a ata seja lida no começo da próxima reunião."_s };
    QString text;
    qsizetype size = 0;
    int n = 0;
    const int everyFew = std::max(1, bytes / 110 / citations);
    for (int sentence = 0; size < bytes; ++sentence) {
        QString piece = sentences.at(sentence % sentences.size());
        if (sentence % everyFew == everyFew - 1 && n < citations)
            piece += u" ["_s + QString::number(++n) + u']';
        piece += sentence % 6 == 5 ? u"\n\n"_s : u" "_s;
        size += piece.toUtf8().size();
        text += piece;
    }
    while (n < citations)
        text += u" ["_s + QString::number(++n) + u']';
    QList<Citation> citing;
    for (int i = 1; i <= citations; ++i)
        citing.append({ i, u"p-"_s + QString::number(i) });
    return said(id, conversationID, MessageRole::assistant, text, citing);
}

// Answers every passage asked for, at once or, held, when the test lets go.
inline void answerPassages(Chat& f, bool held = false)
{
    f.service.setFallback([held](const RecordedRequest& request) {
        if (!request.path().startsWith("/v1/passages/"))
            return FakeResponse::json(404, R"({"detail":"Not Found"})");
        const QString id = QString::fromUtf8(request.path()).section(u'/', -1);
        const FakeResponse passage = answer(passageOn(id, u"Ata de março"_s, id.mid(2).toInt(), u"t"_s));
        return held ? FakeResponse::held(passage) : passage;
    });
}

// A conversation "c-long" with a question and a long answer, "a-long", and
// a short one, "c-short", shown first.
inline void holdALongAnswer(Chat& f, int bytes, int citations)
{
    f.hold(u"c-long"_s,
        { said(u"q-long"_s, u"c-long"_s, MessageRole::user, u"O que a assembleia decidiu?"_s),
            longAnswer(u"a-long"_s, u"c-long"_s, bytes, citations) });
    f.hold(u"c-short"_s, { said(u"q-short"_s, u"c-short"_s, MessageRole::user, u"Outra pergunta?"_s) });
}

// Chooses the long conversation, as the user does, and waits for its answer.
inline MessageRow* chooseTheLongAnswer(Chat& f)
{
    f.session().setFocus(NotebookFocus::conversation(u"c-long"_s));
    const MessageList* list = f.view().messageList();
    if (!QTest::qWaitFor([&] { return list->count() == 2 && list->row(1); }))
        return nullptr;
    return list->row(1);
}

} // namespace ChatFixture
