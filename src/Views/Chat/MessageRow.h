#pragma once

#include "Models/Contracts/Conversation.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Shared/OncePerTurn.h"
#include "Views/Shared/TextBlock.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>

class QPushButton;

namespace Zozodadi {

// One message of the chat. The user's question is a bubble on the trailing
// side, never nearer than 80 units to the leading edge, as wide as its text
// up to that; under a failed question, its error (or "Sem resposta.") and
// "Tentar de novo". The answer stands on the leading side, at most 640 units
// wide, with its citation marks raised and, under it, one chip per citation
// by number. Texts are selectable and shown as written.
//
// The row lays out its parts itself; its height follows the width given.
// Its texts are measured once per scale and laid out once per width; a chip
// that changes its size moves the chips after it and leaves the text alone,
// and a text whose height settles moves the chips' area, not each chip.
//
// Every chip has its place, so the row's height is exact, but a chip is made
// only near the part of the row its list shows (those in it at once, those
// near it on the next turn); the others are drawn as they would look. A chip
// keeps what it showed (its passage, or that it could not be had) when it is
// let go of and made again. The first and the last chip are always made, so
// the keyboard can enter the chips from either end, and the chip with the
// focus makes its neighbours, so the keyboard walks them all.
class MessageRow : public QWidget {
    Q_OBJECT
public:
    // What a row's height is made of, measured without a widget, its chips
    // still saying "trecho": a list sizes with it the rows it has not made
    // yet, and hands it to the row it makes, which measures with it too. A
    // long answer is so measured once, and laid out once per width.
    class Measure {
    public:
        Measure(const Message& message, qreal scale);
        // The measure of `message` at `scale` made from `old`, its measure
        // at another scale, whose texts it takes and restyles: `old` must be
        // held by no one but the row showing it, which takes this one.
        Measure(const Message& message, qreal scale, const Measure& old);
        qreal scale() const { return m_scale; }
        int heightForWidth(int width) const;

    private:
        friend class MessageRow;
        // No texts yet.
        Measure(qreal scale, MessageRole role)
            : m_scale(scale)
            , m_role(role)
        {
        }

        qreal m_scale;
        MessageRole m_role;
        // The text is too long to lay out in one turn.
        bool m_long = false;
        std::shared_ptr<TextBlock::Measure> m_text;
        std::shared_ptr<TextBlock::Measure> m_failure;
        QSize m_retry;
        QList<QSizeF> m_chips;
    };

    // `measure`, when given, is the measure of `message` at the row's scale.
    MessageRow(Message message, PassageLoader loader, QWidget* parent = nullptr);
    MessageRow(
        Message message, PassageLoader loader, std::shared_ptr<const Measure> measure, QWidget* parent = nullptr);

    const Message& message() const { return m_message; }
    // How many chips stand under an answer.
    qsizetype chipCount() const { return m_citations.size(); }
    // The chips made, in the order shown.
    const QList<CitationChip*>& chips() const { return m_madeChips; }
    // What the keyboard stops at in the row, in order: its text, the
    // failure and "Tentar de novo" under a failed question, and the chips
    // made that are named.
    QList<QWidget*> keyStops() const;
    // Where a chip stands in the row, made or not; none before the row is
    // placed.
    QRect chipRect(qsizetype index) const;

    // The part of the row its list shows, in the row's own coordinates:
    // chips are made only near it. Until told, all of the row is shown.
    void setShownArea(const QRect& area);

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    // The height of a row showing `message` at `width` pixels and `scale`
    // pixels per design unit, its chips still saying "trecho".
    static int heightFor(const Message& message, int width, qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // "Tentar de novo" was pressed.
    void retryRequested(const Zozodadi::Message& message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ChipArea;
    struct Layout;
    Layout layout(int width) const;
    static Layout layoutOf(const Measure& measure, const QList<QSizeF>& chips, int width);
    void applyLook(std::shared_ptr<const Measure> measure = nullptr);
    // Whether the texts of `measure` are held by no one but it and the
    // blocks of this row.
    bool shownOnly(const Measure& measure) const;
    // The texts in the look of the measure, where `layout` places them, or
    // where they stand when the row has no place yet.
    void showLook(const Layout* layout);
    // The chips' sizes read again; true when one changed.
    bool readChipSizes();
    // The last chip that stood within a screen past what the list showed;
    // every chip when the row was not placed or all of it shown.
    qsizetype lastChipNearSight() const;
    // The last chip whose place starts at or above `y` (in the chip area);
    // -1 when none.
    qsizetype lastChipFrom(int y) const;
    // Sizes the chips up to `upTo` that were only estimated at a new
    // scale and places the row again with their sizes; true when there
    // were any.
    bool sizeChipsNow(qsizetype upTo);
    // Sets the parts where they stand at the row's width, then makes the
    // chips near what is shown.
    void place();
    // The first half of that; false when the row has no chips to make or
    // no place yet.
    bool arrange();
    // Makes the chips that are wanted and lets go of those far from sight.
    void makeNearChips();
    enum class Reach { sight, near };
    void makeChips(Reach reach);
    void makeChip(qsizetype index);
    void unmakeChip(qsizetype index);
    void paintUnmadeChips(QPainter& painter, const QRect& area) const;

    Message m_message;
    PassageLoader m_loader;
    qreal m_scale = 1;
    std::shared_ptr<const Measure> m_measure;
    TextBlock* m_text;
    TextBlock* m_failure = nullptr;
    QPushButton* m_retry = nullptr;
    // The chips stand in an area of their own under the text, which moves
    // as one when the text's height changes.
    ChipArea* m_chipArea = nullptr;
    // By chip, in the order shown: its citation, what it last showed (its
    // passage, or that it could not be had), the chip if made, its size and
    // its place in the area.
    QList<Citation> m_citations;
    QList<CitationChip::Shown> m_shown;
    QList<CitationChip*> m_chips;
    QList<QSizeF> m_chipSizes;
    QList<QRect> m_chipPlaces;
    // Chips not made whose size at a new scale is an estimate until sized.
    QList<bool> m_sizeDue;
    QTimer m_dueSizes;
    // At a new scale the chips that fall out of sight are let go of after
    // its first frame, which taking them apart held back.
    QTimer m_letGo;
    QList<CitationChip*> m_madeChips;
    std::optional<QRect> m_shownArea;
    // The chips near sight are made on the next turn.
    OncePerTurn m_nearChips { this, [this] { makeChips(Reach::near); } };
    // The texts are to take the look of the measure where the row is placed
    // next.
    bool m_lookDue = false;
    // The height at the width last asked; forgotten when a part changes.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace Zozodadi
