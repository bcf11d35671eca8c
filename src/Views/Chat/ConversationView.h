#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/Shared/ItemArea.h"
#include "Views/Shared/OncePerTurn.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QWidget>
#include <optional>

class QPropertyAnimation;

namespace Zozodadi {

class Composer;
class MessageList;

// The chat of the open notebook: a header naming the conversation (with the
// offer to send it to the notebook's sources) or the notebook (for a new
// conversation), the scrolling list of the messages with an introduction
// while it is empty and a progress row while a question is answered, and the
// composer at the foot.
//
// It shows the model's current session and follows it when it is replaced,
// keeping no hold on the old one. Everything it shows is read from the
// session and the model; what changed within one turn of the event loop is
// shown together at the end of that turn. When the number of messages
// changes (never on the first showing) the list scrolls, over 0.2 s, until
// the bottom of the progress row (while a question is on its way) or of the
// last message meets the bottom of the list, and keeps it there while the
// rows settle (a long text laid out, chips given their words), until the
// user scrolls or another conversation is shown.
class ConversationView : public QWidget {
    Q_OBJECT
public:
    // What a screen reader calls the scrolling list of the messages.
    static const QString messagesName;

    ConversationView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~ConversationView() override;

    ItemArea* scrollArea() const { return m_scroll; }
    MessageList* messageList() const { return m_list; }
    Composer* composer() const { return m_composer; }

private:
    class Header;

    void followSession();
    void scheduleSync();
    void sync();
    // Scrolls, animated, until the bottom of the row `target` (the last
    // message's id, or the progress row's) meets the bottom of the visible
    // part, and keeps it there.
    void follow(const QString& target);
    // The scroll bar's value that puts the followed row's bottom there;
    // none when there is no row to follow.
    std::optional<int> followedValue() const;
    // Brings the followed row back to the bottom after the list changed.
    void keepFollowing();
    void stopFollowing();
    void applyLook(qreal scale);
    void retry(const Message& message);
    void sendToSources();

    AppModel& m_model;
    Header* m_header;
    ItemArea* m_scroll;
    MessageList* m_list;
    Composer* m_composer;
    QPropertyAnimation* m_scrolling;
    OncePerTurn m_sync { this, [this] { sync(); } };
    // The number of messages last shown, and of which conversation; none
    // before the first showing.
    std::optional<qsizetype> m_shownCount;
    QString m_shownConversation;
    // The row kept at the bottom, until the user scrolls.
    std::optional<QString> m_following;
    // The list is being moved to keep it there.
    bool m_keeping = false;
};

} // namespace Zozodadi
