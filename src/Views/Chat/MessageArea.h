#pragma once

#include "Views/Shared/ItemArea.h"

namespace Zozodadi {

class MessageList;
class SymbolIcons;

// The chat's scrolling messages as one stop of the keyboard: the arrows walk
// the messages, made or not, and Tab enters the current one, its text, its
// retry button and its chips in turn (ItemArea).
class MessageArea : public ItemArea {
    Q_OBJECT
public:
    explicit MessageArea(SymbolIcons& icons, QWidget* parent = nullptr);
    ~MessageArea() override;

    MessageList* list() const { return m_list; }

    qsizetype count() const override;
    QWidget* row(qsizetype index) const override;
    QList<qsizetype> madeItems() const override;

protected:
    QRect itemRect(qsizetype index) const override;
    qsizetype itemReaching(int y) const override;
    void makeItem(qsizetype index) override;
    QList<QWidget*> stopsOf(qsizetype index) const override;

private:
    MessageList* m_list;
};

} // namespace Zozodadi
