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

// Fetches the passage with the given id; none when it cannot be had. The
// open notebook's passage operation, which answers from its cache when it
// can.
using PassageLoader = std::function<QCoro::Task<std::optional<PassageView>>(QString passageId)>;

// The button of one citation: the number on an accent capsule and, beside
// it, where the passage lies ("trecho" until the passage is loaded), cut at
// 260 units. Hover help and the screen-reader label name the source and the
// place once the passage is loaded. A click opens the passage's popover
// below the chip.
//
// Each time the chip comes into the part of its window that is on screen
// (scrolled into view, not merely shown) it asks for its passage again, so a
// long chat asks only for the chips in sight. An answer that arrives after
// the chip left the screen, or after a newer ask, is dropped.
class CitationChip : public QAbstractButton {
    Q_OBJECT
public:
    CitationChip(Citation citation, PassageLoader loader, QWidget* parent = nullptr);
    ~CitationChip() override;

    const Citation& citation() const { return m_citation; }
    const std::optional<PassageView>& passage() const { return m_passage; }
    // The words beside the number, as shown (cut to fit).
    QString label() const;
    // The open popover, if any.
    PassagePopover* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Shows what is already known of the passage, as if it had just
    // arrived: a chip made again for a citation whose passage came before.
    void setPassage(std::optional<PassageView> passage);

    // The size of a chip numbered `number` before its passage arrives, at
    // `scale` pixels per design unit: what a list needs to size a chip it
    // has not made yet.
    static QSize unloadedSize(qint64 number, qreal scale);
    // The size of such a chip showing `passage`, none: "trecho".
    static QSize sizeFor(qint64 number, const std::optional<PassageView>& passage, qreal scale);
    // Draws, within `place`, a chip at rest numbered `number` that shows
    // `passage`, as the chip itself draws: what stands in for a chip not
    // made.
    static void paint(
        QPainter& painter, const QRect& place, qint64 number, const std::optional<PassageView>& passage, qreal scale);

Q_SIGNALS:
    void passageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    struct Metrics;
    Metrics metrics() const;
    static Metrics measure(qint64 number, const QString& label, qreal scale);
    static void paint(QPainter& painter, const Metrics& m, int width);
    static QString labelText(const std::optional<PassageView>& passage);
    void onScreenChanged(bool onScreen);
    void openPopover();
    static QCoro::Task<> load(QPointer<CitationChip> chip, PassageLoader loader, QString passageId, quint64 generation);

    Citation m_citation;
    PassageLoader m_loader;
    std::optional<PassageView> m_passage;
    VisibleAreaWatch* m_watch;
    QPointer<PassagePopover> m_popover;
    quint64 m_generation = 0;
    mutable qreal m_laidOutScale = 0;
    mutable QSize m_sizeHint;
};

} // namespace Zozodadi
