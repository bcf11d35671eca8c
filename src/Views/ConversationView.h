#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/ViewEnvironment.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Zozodadi {

class Composer;
class EmptyState;
class MessageRow;
class Thinking;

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
// last message meets the bottom of the list.
class ConversationView : public QWidget {
    Q_OBJECT
public:
    ConversationView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~ConversationView() override;

    QScrollArea* list() const { return m_scroll; }
    Composer* composer() const { return m_composer; }
    // The rows of the messages, in order.
    const QList<MessageRow*>& rows() const { return m_rows; }
    // The progress row, hidden while nothing is on its way.
    Thinking* thinking() const { return m_thinking; }
    // The introduction, while it stands.
    EmptyState* introduction() const { return m_intro; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Header;

    void followSession();
    void scheduleSync();
    void sync();
    void syncRows(const QList<Message>& messages);
    void syncIntroduction(bool shown, bool hasSources);
    void scrollTo(QWidget* row);
    void followScale();
    void applyLook();
    void retry(const Message& message);
    void sendToSources();

    AppModel& m_model;
    SymbolIcons& m_icons;
    qreal m_scale = 1;
    Header* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    QWidget* m_introHolder;
    EmptyState* m_intro = nullptr;
    std::optional<bool> m_introHasSources;
    QList<MessageRow*> m_rows;
    Thinking* m_thinking;
    Composer* m_composer;
    QPropertyAnimation* m_scrolling;
    // Parent of the connections to the current session: replaced with it.
    QObject* m_sessionLink = nullptr;
    bool m_syncScheduled = false;
    // The number of messages last shown; none before the first showing.
    std::optional<qsizetype> m_shownCount;
};

} // namespace Zozodadi
