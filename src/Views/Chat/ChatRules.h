#pragma once

#include "Models/ConnectionState.h"
#include "Models/Contracts/Conversation.h"
#include "Models/Contracts/Voice.h"

#include <QList>
#include <QString>
#include <optional>

// What the chat pane decides, apart from how it draws it: when a question
// may leave, what the privacy banner names, which introduction an empty chat
// shows, what the header offers, what a failed question says, the order of
// an answer's chips and where the list scrolls.
namespace Zozodadi::ChatRules {

// Why the composer holds a question back, tested in this order; `none` when
// it may leave.
enum class SendBlock {
    none,
    sending, // a question or a retry is on its way
    notPermitted, // the notebook may not send passages to outside providers
    notConnected, // the connection is not (yet) made
    blankDraft, // nothing but white space and line breaks
};

SendBlock sendBlock(bool sending, bool externalProcessing, const ConnectionState& connection, const QString& draft);

inline bool canSend(bool sending, bool externalProcessing, const ConnectionState& connection, const QString& draft)
{
    return sendBlock(sending, externalProcessing, connection, draft) == SendBlock::none;
}

// The providers of the role models, each once, in code point order, joined
// by ", "; "serviços externos" when there are no role models.
QString providers(const QList<RoleModel>& roleModels);

// The privacy banner's first line, naming the providers.
QString bannerLine(const QList<RoleModel>& roleModels);
// What "Permitir" allows, naming the providers, for a screen reader.
QString allowDescription(const QList<RoleModel>& roleModels);
// What a screen reader is told when the keys ask to send while the
// question is held back by `block`: why, where that can be undone; none for
// the blocks a user sees at the field itself (a question on its way, a
// blank draft, no connection, each shown where the focus is).
std::optional<QString> heldBackNotice(SendBlock block);

struct Introduction {
    QString title;
    QString message;

    bool operator==(const Introduction&) const = default;
};

// What an empty chat says, by whether the notebook has sources.
Introduction introduction(bool hasSources);

struct HeaderAction {
    QString label;
    QString toolTip;

    bool operator==(const HeaderAction&) const = default;
};

// The header's offer for a listed conversation: to send it to the sources,
// or, once a source was made of it, to send it again.
HeaderAction sendToSources(const Conversation& conversation);

// The line under a failed question, or none for a message that did not fail
// as a question (an answer shows no line, whatever its status).
std::optional<QString> failureLine(const Message& message);

// The citations as their chips stand: by number, the order of equal numbers
// kept.
QList<Citation> chipOrder(QList<Citation> citations);

// The identity of the progress row in the list.
inline const QString thinkingID = QStringLiteral("pensando");

// The row the list scrolls to once the number of messages changed: the
// progress row while a question is on its way, else the last message; none
// when the list is empty.
std::optional<QString> scrollTarget(bool sending, const QList<Message>& messages);

} // namespace Zozodadi::ChatRules
