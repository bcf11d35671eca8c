#pragma once

// How a benchmark of the views opens: a virtual display of its own, the
// application object on it, and the bundled faces registered, so that its
// windows are drawn and sent as a window on a desktop is, in the faces the
// program draws in. Made first in main() and kept for as long as it runs.

#include "Look/BundledFonts.h"
#include "common/VirtualDisplay.h"

#include <QApplication>
#include <optional>

class ViewsBenchOpening {
public:
    ViewsBenchOpening(const char* benchmark, int& argc, char** argv)
        : m_display(benchmark)
    {
        if (!m_display.ready())
            return;
        m_application.emplace(argc, argv);
        Zozodadi::BundledFonts::registerFonts();
    }
    ViewsBenchOpening(const ViewsBenchOpening&) = delete;
    ViewsBenchOpening& operator=(const ViewsBenchOpening&) = delete;

    // Whether the display started (it said why not on stderr otherwise).
    bool ready() const { return m_application.has_value(); }

private:
    BenchDisplay::Own m_display;
    std::optional<QApplication> m_application;
};
