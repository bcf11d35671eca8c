/*
 * Checks the pure decisions of ChatRules, each as a data table run through its own test slot: what
 * blocks sending a question, how the banner names the providers of the role models, the
 * introduction shown with or without sources, the header action for sending a conversation to the
 * sources, the failure line of a message, the order of citation chips and the target of scrolling.
 * The helpers in the unnamed namespace build role models, messages and a connected state, filling
 * in only the fields the rows vary.
 */
#include "Views/Chat/ChatRules.h"

#include <QTest>

using namespace Zozodadi;
using namespace Zozodadi::ChatRules;
using Block = ChatRules::SendBlock;

// Each type used as a column by addColumn or read by QFETCH needs its metatype declared here.
Q_DECLARE_METATYPE(ChatRules::SendBlock)
Q_DECLARE_METATYPE(ConnectionState)
Q_DECLARE_METATYPE(QList<RoleModel>)
Q_DECLARE_METATYPE(QList<Citation>)
Q_DECLARE_METATYPE(QList<Message>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The label repeats the role and the model is always "m"; only the provider and availability vary
// between rows.
RoleModel served(const QString& role, const QString& provider, bool available = true)
{
    return { .role = role, .label = role, .provider = provider, .model = QStringLiteral("m"), .available = available };
}

// Every message has the same text; rows differ only by id, role, status and error.
Message said(const QString& id, MessageRole role, MessageStatus status, std::optional<QString> error = {})
{
    return { .id = id, .role = role, .text = QStringLiteral("texto"), .status = status, .error = std::move(error) };
}

// A connected state; the rows that need another state build it from ConnectionState's own
// factories or its default.
const ConnectionState connected = ConnectionState::connected(ServiceInfo { .status = QStringLiteral("ok") });

} // namespace

// The chat's decisions, each read from a table of the cases that matter.
class ChatRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first reason that holds a question back, in the order the checks
    // are made: a running send first, the permission before the connection,
    // the draft last.
    void sendBlock_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<Block>("block");
        // The same non-blank question stands in every row where the draft is not the thing tested.
        const QString question = QStringLiteral("O que diz a ata?");
        QTest::newRow("everything holds") << false << true << connected << question << Block::none;
        // Spaces and tabs around a single letter do not make the draft blank.
        QTest::newRow("text inside spaces") << false << true << connected << QStringLiteral(" \n x \t") << Block::none;
        QTest::newRow("sending") << true << true << connected << question << Block::sending;
        // Sending wins even when each later check would also block.
        QTest::newRow("sending beats every other reason")
            << true << false << ConnectionState::checking() << QString() << Block::sending;
        QTest::newRow("not permitted") << false << false << connected << question << Block::notPermitted;
        // A failed connection and an empty draft both lose to the missing permission.
        QTest::newRow("not permitted beats the connection and the draft")
            << false << false << ConnectionState::failed(QStringLiteral("x")) << QString() << Block::notPermitted;
        // A default ConnectionState counts as not connected, as checking and failed do.
        QTest::newRow("not configured") << false << true << ConnectionState() << question << Block::notConnected;
        QTest::newRow("checking") << false << true << ConnectionState::checking() << question << Block::notConnected;
        QTest::newRow("failed") << false << true << ConnectionState::failed(QStringLiteral("caiu")) << question
                                << Block::notConnected;
        // Two spaces make a blank draft, yet the connection check comes first.
        QTest::newRow("not connected beats the draft")
            << false << true << ConnectionState::checking() << QStringLiteral("  ") << Block::notConnected;
        QTest::newRow("empty draft") << false << true << connected << QString() << Block::blankDraft;
        QTest::newRow("spaces and line breaks")
            << false << true << connected << QStringLiteral(" \n\r\n\t ") << Block::blankDraft;
        // A no-break space and a line separator count as blank too, so blankness is not limited to
        // ASCII spaces.
        QTest::newRow("a no-break space and a line separator")
            << false << true << connected << QStringLiteral("\u00A0\u2028") << Block::blankDraft;
    }
    void sendBlock()
    {
        QFETCH(bool, sending);
        QFETCH(bool, permitted);
        QFETCH(ConnectionState, connection);
        QFETCH(QString, draft);
        QFETCH(Block, block);
        QCOMPARE(ChatRules::sendBlock(sending, permitted, connection, draft), block);
        // canSend has to agree with sendBlock: it is true exactly when no reason blocks.
        QCOMPARE(canSend(sending, permitted, connection, draft), block == Block::none);
    }

    // The providers the banner names: each once, in code point order, the
    // unavailable ones too.
    void providers_data()
    {
        QTest::addColumn<QList<RoleModel>>("models");
        QTest::addColumn<QString>("named");
        // With no models the banner falls back to a general phrase instead of an empty list.
        QTest::newRow("none") << QList<RoleModel>() << QStringLiteral("serviços externos");
        QTest::newRow("one") << QList { served(QStringLiteral("r"), QStringLiteral("openai")) }
                             << QStringLiteral("openai");
        // Duplicates collapse to one and the rest are sorted: b, a, b gives "a, b".
        QTest::newRow("b, a, b") << QList { served(QStringLiteral("r1"), QStringLiteral("b")),
            served(QStringLiteral("r2"), QStringLiteral("a")), served(QStringLiteral("r3"), QStringLiteral("b")) }
                                 << QStringLiteral("a, b");
        // Availability does not matter: zeta is unavailable and is still named, after alfa.
        QTest::newRow("unavailable ones count") << QList { served(QStringLiteral("r1"), QStringLiteral("zeta"), false),
            served(QStringLiteral("r2"), QStringLiteral("alfa")) }
                                                << QStringLiteral("alfa, zeta");
        // Plain order, not the language's: capitals before small letters,
        // accented letters after every plain one.
        QTest::newRow("not locale order") << QList { served(QStringLiteral("r1"), QStringLiteral("ávila")),
            served(QStringLiteral("r2"), QStringLiteral("beta")), served(QStringLiteral("r3"), QStringLiteral("Zeta")) }
                                          << QStringLiteral("Zeta, beta, ávila");
        // U+FF21 comes before U+1D538, though its UTF-16 unit is the larger.
        QTest::newRow("code points past U+FFFF") << QList { served(QStringLiteral("r1"), QStringLiteral("\U0001D538")),
            served(QStringLiteral("r2"), QStringLiteral("\uFF21")) }
                                                 << QStringLiteral("\uFF21, \U0001D538");
        // Names that differ only in case are not merged, and the capital sorts first.
        QTest::newRow("case makes them distinct") << QList { served(QStringLiteral("r1"), QStringLiteral("OpenAI")),
            served(QStringLiteral("r2"), QStringLiteral("openai")) }
                                                  << QStringLiteral("OpenAI, openai");
    }
    void providers()
    {
        QFETCH(QList<RoleModel>, models);
        QFETCH(QString, named);
        QCOMPARE(ChatRules::providers(models), named);
        // The banner line is fixed text around the providers, ending in a full stop.
        QCOMPARE(bannerLine(models),
            QStringLiteral("Para conversar, este caderno precisa enviar trechos das fontes a ") + named + u'.');
    }

    void introductions_data()
    {
        QTest::addColumn<bool>("hasSources");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sources") << false << QStringLiteral("Comece pelas fontes")
                                    << QStringLiteral("Adicione PDFs, textos, links ou vídeos na aba Fontes. Cada "
                                                      "resposta vai citar o trecho de onde veio.");
        QTest::newRow("sources") << true << QStringLiteral("Pergunte sobre as fontes")
                                 << QStringLiteral(
                                        "As respostas citam os trechos das fontes. O que se conversa aqui só "
                                        "vira fonte se você enviar a conversa para as fontes.");
    }
    void introductions()
    {
        QFETCH(bool, hasSources);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Introduction is compared whole, title and message at once.
        QCOMPARE(introduction(hasSources), (Introduction { title, message }));
    }

    void headerAction_data()
    {
        QTest::addColumn<std::optional<QString>>("sentSource");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("toolTip");
        const QString first = QStringLiteral("Enviar para as fontes");
        const QString firstTip
            = QStringLiteral("Transforma esta conversa em fonte do caderno. Sem isso, ela fica só como conversa.");
        const QString again = QStringLiteral("Reenviar para as fontes");
        const QString againTip = QStringLiteral("Substitui a fonte criada antes por uma cópia atual desta conversa.");
        QTest::newRow("not sent") << std::optional<QString>() << first << firstTip;
        QTest::newRow("sent") << std::optional(QStringLiteral("s-9")) << again << againTip;
        // An empty id still counts as sent: only whether the optional holds a value matters.
        QTest::newRow("sent, empty id") << std::optional(QString()) << again << againTip;
    }
    void headerAction()
    {
        QFETCH(std::optional<QString>, sentSource);
        QFETCH(QString, label);
        QFETCH(QString, toolTip);
        Conversation conversation;
        conversation.sentSourceId = sentSource;
        // A default Conversation with only sentSourceId set is enough to choose the action.
        QCOMPARE(sendToSources(conversation), (HeaderAction { label, toolTip }));
    }

    // Only a question the service returned as failed has a line.
    void failureLines_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<std::optional<QString>>("line");
        const auto user = MessageRole::user;
        const auto assistant = MessageRole::assistant;
        QTest::newRow("question") << said(QStringLiteral("m"), user, MessageStatus::ok) << std::optional<QString>();
        // A failed question with no error text gets a fixed line.
        QTest::newRow("failed, no text") << said(QStringLiteral("m"), user, MessageStatus::failed)
                                         << std::optional(QStringLiteral("Sem resposta."));
        // The service's error text, when given, replaces the fixed line.
        QTest::newRow("failed with text")
            << said(QStringLiteral("m"), user, MessageStatus::failed, QStringLiteral("O modelo não respondeu a tempo."))
            << std::optional(QStringLiteral("O modelo não respondeu a tempo."));
        // Only questions get a line: a failed answer has none, even with error text.
        QTest::newRow("failed answer") << said(QStringLiteral("m"), assistant, MessageStatus::failed,
            QStringLiteral("erro")) << std::optional<QString>();
        // An error on a message whose status is ok is ignored; the status decides.
        QTest::newRow("ok with a stray error")
            << said(QStringLiteral("m"), user, MessageStatus::ok, QStringLiteral("erro")) << std::optional<QString>();
    }
    void failureLines()
    {
        QFETCH(Message, message);
        QFETCH(std::optional<QString>, line);
        // failureLine returns an empty optional when there is no line, so each row compares the
        // optional itself.
        QCOMPARE(failureLine(message), line);
    }

    void chipOrder_data()
    {
        QTest::addColumn<QList<Citation>>("given");
        QTest::addColumn<QList<Citation>>("shown");
        // An empty list stays empty.
        QTest::newRow("none") << QList<Citation>() << QList<Citation>();
        // Chips are sorted by their citation number.
        QTest::newRow("3, 1, 2") << QList<Citation> {
            { 3, QStringLiteral("c") }, { 1, QStringLiteral("a") }, { 2, QStringLiteral("b") }
        } << QList<Citation> { { 1, QStringLiteral("a") }, { 2, QStringLiteral("b") }, { 3, QStringLiteral("c") } };
        // The sort is stable: the two citations numbered 2 keep x before y.
        QTest::newRow("equal numbers keep their order")
            << QList<Citation> { { 2, QStringLiteral("x") }, { 1, QStringLiteral("a") }, { 2, QStringLiteral("y") } }
            << QList<Citation> { { 1, QStringLiteral("a") }, { 2, QStringLiteral("x") }, { 2, QStringLiteral("y") } };
        // Numbers compare as values, so 9 comes before 10.
        QTest::newRow("by value, not by digits") << QList<Citation> { { 10, QStringLiteral("j") },
            { 9, QStringLiteral("i") } } << QList<Citation> { { 9, QStringLiteral("i") }, { 10, QStringLiteral("j") } };
    }
    void chipOrder()
    {
        QFETCH(QList<Citation>, given);
        QFETCH(QList<Citation>, shown);
        QCOMPARE(ChatRules::chipOrder(given), shown);
    }

    void scrollTargets_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<std::optional<QString>>("target");
        // Both messages are ok, and the last id is m-2.
        const QList<Message> two { said(QStringLiteral("m-1"), MessageRole::user, MessageStatus::ok),
            said(QStringLiteral("m-2"), MessageRole::assistant, MessageStatus::ok) };
        // There is nothing to scroll to when there are no messages and nothing is being sent.
        QTest::newRow("empty") << false << QList<Message>() << std::optional<QString>();
        // Otherwise the target is the id of the last message.
        QTest::newRow("last message") << false << two << std::optional(QStringLiteral("m-2"));
        // While sending, the target is "pensando" whatever the messages are, even when there are
        // none.
        QTest::newRow("sending") << true << two << std::optional(QStringLiteral("pensando"));
        QTest::newRow("sending, empty") << true << QList<Message>() << std::optional(QStringLiteral("pensando"));
    }
    void scrollTargets()
    {
        QFETCH(bool, sending);
        QFETCH(QList<Message>, messages);
        QFETCH(std::optional<QString>, target);
        QCOMPARE(scrollTarget(sending, messages), target);
    }
};

// QTEST_MAIN creates an application object before the slots run.
QTEST_MAIN(ChatRulesTest)
#include "ChatRulesTest.moc"
