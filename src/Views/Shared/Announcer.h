#pragma once

#include <QString>
#include <QWidget>

namespace Zozodadi {

// Tells a screen reader of a change that happens away from the keyboard's
// focus (an answer that arrives, a mission's new step, an error), which it
// would not hear otherwise.
//
// Qt 6.4 has no announcement of its own, and its desktop bridge passes no
// Alert event on; what the bridge does pass on is an element's becoming
// shown, and desktop screen readers present a notification element the
// moment it shows, reading its name. So the announcer is such an element:
// invisible (it draws nothing, takes no clicks and no focus), named by the
// text, and shown anew for each announcement. It stays shown with the last
// text until the next one, or until what holds it (its page, its window)
// goes out of sight: shown again with it, the announcer would say that text
// again, long after it was news.
class Announcer : public QWidget {
    Q_OBJECT
public:
    // The most characters said at once: an answer or an error may be long,
    // a notification should not be.
    static constexpr qsizetype spokenLimit = 500;

    explicit Announcer(QWidget* parent);

    // The text as it is said: on one line, cut after spokenLimit characters
    // without splitting one.
    static QString spoken(const QString& text);

    // Says `text`; an empty text says nothing.
    void announce(const QString& text);
    // What was said last.
    QString lastAnnounced() const { return accessibleName(); }

protected:
    void hideEvent(QHideEvent* event) override;
};

} // namespace Zozodadi
