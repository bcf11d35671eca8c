#pragma once

#include "Models/Contracts/Conversation.h"
#include "Models/Contracts/Production.h"
#include "Views/Chat/CitationChip.h"

#include <QWidget>

namespace Zozodadi {

class TextBlock;

// One spoken line of a script: who speaks, in capitals, in a narrow column;
// what is said in the reading serif with its stage cues set smaller and
// dimmed; and the passages it cites, as chips numbered from 1 for the first
// four. The line being played is marked: its speaker in the accent and the
// row washed in the accent. A click anywhere in the row (but on a chip,
// which opens its passage) taps it, as Space or Return do while it holds the
// keyboard focus (shown by the focus edge); the Up and Down arrows ask for
// the line before or after. To a screen reader it is a button whose press
// taps it.
class TurnRow : public QWidget {
    Q_OBJECT
public:
    // At most this many chips per line.
    static constexpr qsizetype chipLimit = 4;

    // Who speaks, in capitals: the name of the voice whose role the line
    // names, the first voice's when no role matches, and the line's own
    // voice text only for a production without voices.
    static QString speaker(const ProductionTurn& turn, const ProductionDetail& detail);
    // The chips' citations: the first four passage ids, numbered 1 to 4.
    static QList<Citation> citations(const ProductionTurn& turn);

    TurnRow(const ProductionTurn& turn, const QString& speaker, PassageLoader loader, bool current, qreal scale,
        QWidget* parent = nullptr);

    const ProductionTurn& turn() const { return m_turn; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    TextBlock* speakerLabel() const { return m_speaker; }
    TextBlock* spokenText() const { return m_spoken; }

Q_SIGNALS:
    void tapped();
    // The arrow keys: -1 for the line before, +1 for the line after.
    void stepRequested(int by);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProductionTurn m_turn;
    bool m_current;
    qreal m_scale;
    bool m_pressed = false;
    TextBlock* m_speaker;
    TextBlock* m_spoken;
};

} // namespace Zozodadi
