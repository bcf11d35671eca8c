#pragma once

#include "Models/Contracts/Conversation.h"
#include "Models/Contracts/Source.h"
#include "Views/Chat/PassagePopover.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class QPainter;

namespace Zozodadi {

class VisibleAreaWatch;

// Fetches the passage with the given id; none when it cannot be had. Never
// throws. The open notebook's passage operation, which answers from its cache
// when it can and shares a request already on its way.
using PassageLoader = std::function<QCoro::Task<std::optional<PassageView>>(QString passageId)>;

// The button of one citation: the number on an accent capsule and, beside
// it, where the passage lies ("trecho" until the passage is loaded), cut at
// 260 units. Hover help and the screen-reader label name the source and the
// place once the passage is loaded. A click opens the passage's popover
// below the chip. A passage that cannot be had turns the chip to its failure
// state: "trecho indisponível" in the failure colour, with "Não foi possível
// carregar este trecho." as its hover help and in its popover.
//
// The chip asks for its passage when it comes into the part of its window
// that is on screen (scrolled into view, not merely shown), so a long chat
// asks only for the chips in sight. It asks once: an ask still on its way
// when the chip leaves the screen is answered all the same, and a chip that
// has its passage asks nothing more. Only a chip whose passage could not be
// had asks again, the next time it comes into sight.
//
// The keyboard reaches a chip only once it is named by its passage (or by
// its failure): a screen reader reads a chip's name as it takes the focus,
// and would read "trecho" there, the real name a moment later. So that the
// keyboard finds it named, a chip also asks as soon as it stands next to
// the focus in the keyboard's order, a Tab or a Shift+Tab away, on screen
// or not.
class CitationChip : public QAbstractButton {
    Q_OBJECT
public:
    // What a chip shows beside its number: its passage once it arrived, or
    // that it could not be had; before either, "trecho".
    struct Shown {
        std::optional<PassageView> passage;
        bool failed = false;

        bool operator==(const Shown&) const = default;
    };

    CitationChip(Citation citation, PassageLoader loader, QWidget* parent = nullptr);
    ~CitationChip() override;

    const Citation& citation() const { return m_citation; }
    const std::optional<PassageView>& passage() const { return m_shown.passage; }
    // The last ask found no passage.
    bool failed() const { return m_shown.failed; }
    const Shown& shown() const { return m_shown; }
    // The words beside the number, as shown (cut to fit).
    QString label() const;
    // The open popover, if any.
    PassagePopover* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Shows what is already known of the passage, as if it had just
    // arrived: a chip made again for a citation whose passage came before.
    // One shown failed asks again when it comes on screen.
    void setShown(Shown shown);
    // How the chip takes the focus once named (until then, from a click
    // only): a list that walks its chips itself keeps them out of Tab's
    // order with Qt::ClickFocus.
    void setNamedFocusPolicy(Qt::FocusPolicy policy);
    bool isNamed() const { return m_shown.passage || m_shown.failed; }

    // The size of a chip numbered `number` before its passage arrives, at
    // `scale` pixels per design unit: what a list needs to size a chip it
    // has not made yet.
    static QSize unloadedSize(qint64 number, qreal scale);
    // The size of such a chip showing `shown`.
    static QSize sizeFor(qint64 number, const Shown& shown, qreal scale);
    // Draws, within `place`, a chip at rest numbered `number` that shows
    // `shown`, as the chip itself draws: what stands in for a chip not made.
    static void paint(QPainter& painter, const QRect& place, qint64 number, const Shown& shown, qreal scale);

    // The hover help and the popover's words for a passage that cannot be
    // had.
    static const QString failureText;

    // While `area` is held, the chips within it that come on screen do not
    // ask: a list scrolling itself to a row far off shows the chips on its
    // way for a frame each, and a long answer's hundreds of chips would each
    // ask for a passage no one saw. Let go, the chips then on screen ask.
    static void holdAsks(QWidget* area, bool held);

Q_SIGNALS:
    // The passage arrived, or could not be had.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    struct Metrics;
    Metrics metrics() const;
    static Metrics measure(qint64 number, const Shown& shown, qreal scale);
    static void paint(QPainter& painter, const Metrics& m, int width);
    static QString labelText(const Shown& shown);
    void onScreenChanged(bool onScreen);
    // Whether an ancestor's asks are held.
    bool asksHeld() const;
    void ask();
    // Has the chips a Tab or a Shift+Tab away from `focus` ask.
    static void askNextTo(QWidget* focus);
    void openPopover();
    static QCoro::Task<> load(QPointer<CitationChip> chip, PassageLoader loader, QString passageId);

    Citation m_citation;
    PassageLoader m_loader;
    Shown m_shown;
    VisibleAreaWatch* m_watch;
    QPointer<PassagePopover> m_popover;
    // An ask is on its way.
    bool m_asking = false;
    // How the chip takes the focus once it is named.
    Qt::FocusPolicy m_namedFocus = Qt::StrongFocus;
    mutable qreal m_laidOutScale = 0;
    mutable QSize m_sizeHint;
};

} // namespace Zozodadi
