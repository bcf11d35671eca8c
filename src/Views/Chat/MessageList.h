#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Shared/ItemArea.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;

namespace Zozodadi {

class EmptyState;
class SymbolIcons;
class Thinking;

// The scrolling content of the chat: the introduction (60 units down) while
// it stands, or in its place why the messages could not be read (centred,
// at most 420 units wide), one row
// per message, and the progress row while a question is answered, one under
// the other 18 units apart, inset 8 units.
//
// Rows are made only as they come into the part of the list that is on
// screen, so a long conversation makes the few rows in sight; the others
// are sized without being made. A row stays made while its message is
// unchanged. The rows are stacked by hand, not by a layout, so that adding a
// message costs little however long the list is.
//
// It sits in a scroll area that resizes it to the width of its viewport; it
// sets its own height. The keys walk its messages and enter their rows
// (ItemArea::Column): a row's text, retry button and chips.
class MessageList : public QWidget, public ItemArea::Column {
    Q_OBJECT
public:
    MessageList(SymbolIcons& icons, QWidget* parent = nullptr);
    ~MessageList() override;

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // None: no introduction.
    void setIntroduction(const std::optional<ChatRules::Introduction>& introduction);
    // Why the messages could not be read, in the failure colour where the
    // introduction would stand; none: nothing.
    void setLoadFailure(const std::optional<QString>& failure);
    // The rows of unchanged messages stay as they are; chips made from now
    // on ask `loader` for their passages.
    void setMessages(const QList<Message>& messages, const PassageLoader& loader);
    void setThinking(bool thinking);

    qsizetype count() const { return m_entries.size(); }
    const Message& message(qsizetype index) const { return m_entries.at(index).message; }
    // The row of a message; none until it has come on screen.
    MessageRow* row(qsizetype index) const { return m_entries.at(index).row; }
    // How many rows are made.
    qsizetype madeCount() const;
    Thinking* thinking() const { return m_thinking; }
    // The introduction while it stands, else none.
    EmptyState* introduction() const;
    // The text of a failed read while it stands, else none.
    QLabel* loadFailure() const;

    // Where the row of a message, and the progress row, stand in the list,
    // made or not.
    QRect rowRect(qsizetype index) const;
    QRect thinkingRect() const;
    qsizetype itemCount() const override { return count(); }
    QWidget* madeItem(qsizetype index) const override { return row(index); }
    QRect itemRect(qsizetype index) const override { return rowRect(index); }
    qsizetype itemReaching(int y) const override;
    // Makes and places the row of a message wherever it stands.
    void makeItem(qsizetype index) override;
    QList<QWidget*> stopsOf(qsizetype index) const override;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The retry button of a failed question was pressed.
    void retryRequested(const Zozodadi::Message& message);

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        // As it came, and as the row shows it: its text made safe to lay
        // out (Text/LayoutSafe.h), so that what the user copies from it is
        // what is shown.
        Message message;
        Message shown;
        MessageRow* row = nullptr;
        // What sizes a row not made; the row made takes it over.
        mutable std::shared_ptr<const MessageRow::Measure> measure {};
        // The height of a row not made, at a width and scale.
        mutable int measuredWidth = -1;
        mutable qreal measuredScale = 0;
        mutable int measuredHeight = 0;
    };
    struct Placement {
        QRect introduction;
        QRect failure;
        QList<QRect> rows;
        QRect thinking;
        int height = 0;
    };

    Placement placement(int width) const;
    int heightOf(const Entry& entry, int width) const;
    // The part of the list its viewport shows.
    QRect shownArea() const;
    MessageRow* make(Entry& entry);
    // Takes the height the content needs, places what is made and makes the
    // rows that came on screen.
    void relayout();
    void place();

    SymbolIcons& m_icons;
    qreal m_scale = 1;
    EmptyState* m_introduction = nullptr;
    std::optional<ChatRules::Introduction> m_introductionWords;
    QLabel* m_failure;
    QList<Entry> m_entries;
    PassageLoader m_loader;
    Thinking* m_thinking;
    bool m_placing = false;
};

} // namespace Zozodadi
