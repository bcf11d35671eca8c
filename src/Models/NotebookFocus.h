#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace Zozodadi {

// What the notebook pane shows: an existing conversation, a source or a
// production (each by its service id), or the opening of a chat not yet
// started. Two values are equal when they are the same case with the same id.
class NotebookFocus {
public:
    enum class Kind { newConversation, conversation, source, production };

    // The new conversation.
    NotebookFocus() = default;

    static NotebookFocus newConversation() { return {}; }
    static NotebookFocus conversation(QString id) { return { Kind::conversation, std::move(id) }; }
    static NotebookFocus source(QString id) { return { Kind::source, std::move(id) }; }
    static NotebookFocus production(QString id) { return { Kind::production, std::move(id) }; }

    Kind kind() const { return m_kind; }
    // The id of a conversation, source or production; empty for the new
    // conversation.
    const QString& id() const { return m_id; }

    bool isNewConversation() const { return m_kind == Kind::newConversation; }
    // The id when the focus is of that kind, else none.
    std::optional<QString> conversationID() const { return idOf(Kind::conversation); }
    std::optional<QString> sourceID() const { return idOf(Kind::source); }
    std::optional<QString> productionID() const { return idOf(Kind::production); }

    bool operator==(const NotebookFocus&) const = default;

private:
    NotebookFocus(Kind kind, QString id)
        : m_kind(kind)
        , m_id(std::move(id))
    {
    }
    std::optional<QString> idOf(Kind kind) const
    {
        return m_kind == kind ? std::optional<QString>(m_id) : std::nullopt;
    }

    Kind m_kind = Kind::newConversation;
    QString m_id;
};

inline size_t qHash(const NotebookFocus& focus, size_t seed = 0)
{
    return qHashMulti(seed, int(focus.kind()), focus.id());
}

} // namespace Zozodadi
