#pragma once

// What the tests of the application's views share: a model over the fake
// service (tests/Models/AppModelFixture.h), and the rest of the view
// environment made for the test: the bundle's symbol icons, a reduced-motion
// choice of its own, a window registry and scripted file panels.

#include "Look/SymbolIcons.h"
#include "Models/AppModelFixture.h"
#include "Testing/ScriptedFilePanels.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ViewEnvironment.h"

#include <optional>

namespace ViewFixture {

using namespace AppModelFixture;

struct ViewsFixture : ModelFixture {
    PaneTesting::Motion motion;
    Zozodadi::AppWindows windows;
    Zozodadi::Testing::ScriptedFilePanels panels;

    // The environment of the model made by make() or connected().
    Zozodadi::ViewEnvironment environment()
    {
        Q_ASSERT(model);
        return { *model, Zozodadi::SymbolIcons::shared(), motion.preference(), windows, panels };
    }
};

} // namespace ViewFixture
