/*
 * Keeps the chat pane's decisions as plain functions of their inputs, so each can be checked
 * without a widget. sendBlock tests its conditions in a fixed order, and canSend wraps it. The
 * banner line and the screen-reader description both build on providers. The remaining functions
 * each map one piece of state to a text, an order or a row identity.
 */
#include "Views/Chat/ChatRules.h"

#include <QStringList>
#include <algorithm>

namespace Zozodadi::ChatRules {

SendBlock sendBlock(bool sending, bool externalProcessing, const ConnectionState& connection, const QString& draft)
{
    // The order decides which reason shows when several hold: a question on its way wins over a
    // missing permission, which wins over no connection, which wins over a blank draft.
    if (sending)
        return SendBlock::sending;
    if (!externalProcessing)
        return SendBlock::notPermitted;
    if (!connection.isConnected())
        return SendBlock::notConnected;
    // The session trims the same way before it sends.
    if (draft.trimmed().isEmpty())
        return SendBlock::blankDraft;
    return SendBlock::none;
}

namespace {

// Plain code point order: QString's own comparison orders UTF-16 units,
// which puts characters past U+FFFF before those from U+E000 to U+FFFF.
bool byCodePoint(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

QString providers(const QList<RoleModel>& roleModels)
{
    if (roleModels.isEmpty())
        return QStringLiteral("serviços externos");
    QStringList names;
    for (const RoleModel& model : roleModels) {
        // Duplicates are dropped before sorting; names compare exactly, so names differing only in
        // case stay distinct.
        if (!names.contains(model.provider))
            names.append(model.provider);
    }
    // A name starting with U+1F600 sorts after one starting with U+FFFD here, although UTF-16 unit
    // order would put it first.
    std::sort(names.begin(), names.end(), byCodePoint);
    return names.join(QStringLiteral(", "));
}

QString bannerLine(const QList<RoleModel>& roleModels)
{
    return QStringLiteral("Para conversar, este caderno precisa enviar trechos das fontes a ") + providers(roleModels)
        + QLatin1Char('.');
}

QString allowDescription(const QList<RoleModel>& roleModels)
{
    return QStringLiteral("Permite que este caderno envie trechos das fontes a ") + providers(roleModels)
        + QLatin1Char('.');
}

std::optional<QString> heldBackNotice(SendBlock block)
{
    if (block != SendBlock::notPermitted)
        return std::nullopt;
    return QStringLiteral("Pergunta não enviada: este caderno ainda não pode enviar trechos das fontes. Use "
                          "“Permitir”, no aviso acima do campo.");
}

Introduction introduction(bool hasSources)
{
    if (!hasSources) {
        return { QStringLiteral("Comece pelas fontes"),
            QStringLiteral("Adicione PDFs, textos, links ou vídeos na aba Fontes. Cada resposta vai citar o trecho de "
                           "onde veio.") };
    }
    return { QStringLiteral("Pergunte sobre as fontes"),
        QStringLiteral("As respostas citam os trechos das fontes. O que se conversa aqui só vira fonte se você enviar "
                       "a conversa para as fontes.") };
}

HeaderAction sendToSources(const Conversation& conversation)
{
    // A conversation not yet made into a source is offered the first send; once sentSourceId is
    // set, the offer is a resend.
    if (!conversation.sentSourceId) {
        return { QStringLiteral("Enviar para as fontes"),
            QStringLiteral("Transforma esta conversa em fonte do caderno. Sem isso, ela fica só como conversa.") };
    }
    return { QStringLiteral("Reenviar para as fontes"),
        QStringLiteral("Substitui a fonte criada antes por uma cópia atual desta conversa.") };
}

std::optional<QString> failureLine(const Message& message)
{
    if (message.role != MessageRole::user || message.status != MessageStatus::failed)
        return std::nullopt;
    // A failed question without its own error text reads "Sem resposta.".
    return message.error.value_or(QStringLiteral("Sem resposta."));
}

QList<Citation> chipOrder(QList<Citation> citations)
{
    // A stable sort keeps citations of equal n in their given order: [3a, 1, 3b] becomes [1, 3a,
    // 3b].
    std::stable_sort(
        citations.begin(), citations.end(), [](const Citation& a, const Citation& b) { return a.n < b.n; });
    return citations;
}

std::optional<QString> scrollTarget(bool sending, const QList<Message>& messages)
{
    // While sending, the progress row is the target even when messages exist.
    if (sending)
        return thinkingID;
    if (messages.isEmpty())
        return std::nullopt;
    return messages.last().id;
}

} // namespace Zozodadi::ChatRules
