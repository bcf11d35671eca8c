#pragma once

#include <QObject>
#include <QSettings>
#include <memory>

namespace Zozodadi {

// Whether the user asked for reduced motion. The desktop offers no such
// setting to Qt, so it is ours: "reduceMotion" in the user defaults, off
// unless stored. Reels, counter, knob and the pulse of a running step read
// it; one instance is made at start-up and handed to the views.
class MotionPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    static constexpr char key[] = "reduceMotion";

    // `defaults` holds the stored value; the application's user defaults
    // ("studio.daziziv", "zozodadi") when none is given.
    explicit MotionPreference(std::shared_ptr<QSettings> defaults = {}, QObject* parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    // Stores the choice and tells every view that reads it.
    void setReduceMotion(bool reduce);

Q_SIGNALS:
    void reduceMotionChanged(bool reduce);

private:
    std::shared_ptr<QSettings> m_defaults;
    bool m_reduceMotion = false;
};

} // namespace Zozodadi
