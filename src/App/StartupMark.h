#pragma once

#include <QObject>

namespace Zozodadi {

// Tells a start-up measured from outside when the open notebook is on
// screen: with the environment variable `variable` set, the process writes
// `line` on standard output at the end of the turn of the event loop that
// painted the page of the open notebook in the main window for the first
// time (the rest of that paint and its flush included). Nothing else changes;
// without the variable nothing is watched.
class StartupMark : public QObject {
public:
    static constexpr char variable[] = "ZOZODADI_STARTUP_MARK";
    static constexpr char line[] = "desenhado\n";

    // Watches the application's paints when the variable is set.
    static void installIfAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_written = false;
};

} // namespace Zozodadi
