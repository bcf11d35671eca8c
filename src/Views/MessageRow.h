#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/CitationChip.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace Zozodadi {

class TextBlock;

// One message of the chat. The user's question is a bubble on the trailing
// side, never nearer than 80 units to the leading edge, as wide as its text
// up to that; under a failed question, its error (or "Sem resposta.") and
// "Tentar de novo". The answer stands on the leading side, at most 640 units
// wide, with its citation marks raised and, under it, one chip per citation
// by number. Texts are selectable and shown as written.
//
// The row lays out its parts itself; its height follows the width given.
class MessageRow : public QWidget {
    Q_OBJECT
public:
    MessageRow(Message message, PassageLoader loader, QWidget* parent = nullptr);

    const Message& message() const { return m_message; }
    // The chips under an answer, in the order shown.
    const QList<CitationChip*>& chips() const { return m_chips; }

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // The height of a row showing `message` at `width` pixels and `scale`
    // pixels per design unit, its chips still saying "trecho": what a list
    // needs to size the rows it has not made yet.
    static int heightFor(const Message& message, int width, qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // "Tentar de novo" was pressed.
    void retryRequested(const ::Message& message);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Parts;
    struct Layout;
    Layout layout(int width) const;
    static Layout layoutOf(const Message& message, const Parts& parts, qreal scale, int width);
    void applyLook();
    void place();

    Message m_message;
    qreal m_scale = 1;
    TextBlock* m_text;
    TextBlock* m_failure = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_chipRow = nullptr;
    QList<CitationChip*> m_chips;
    // The height at the width last asked; forgotten when a part changes.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace Zozodadi
