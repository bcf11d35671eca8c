#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

namespace Zozodadi {

// A title that shows or hides what it holds: a chevron pointing to the
// title while collapsed and down while expanded, then the title; a click
// (or Space with the focus on it) turns it. It starts collapsed. To
// assistive technology the title is an expandable button, expanded or
// collapsed, told of each turn (in its description too: "expandido",
// "recolhido"). The title
// keeps room round it for the keyboard's focus edge. The content stands
// under the title, `contentTop` pixels below it and in line with the
// title's text.
class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    DisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

    // Face and colour of the title, and pixels between title and content.
    void setTitleLook(const QFont& font, const QColor& ink, int contentTop);

    QAbstractButton* toggle() const;
    QWidget* content() const { return m_content; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    class Toggle;

    Toggle* m_toggle;
    QWidget* m_content;
    // The content with its indent; hidden while collapsed.
    QWidget* m_holder;
};

} // namespace Zozodadi
