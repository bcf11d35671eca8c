#pragma once

namespace Zozodadi {

class AppModel;
class AppWindows;
class FilePanels;
class MotionPreference;
class SymbolIcons;

// What every window and view of the application reads and calls besides its
// own presentation state: the one application model, our symbol icons, the
// reduced-motion choice, the window registry and the file panels. The entry
// point makes each of these once and hands the environment down; a view
// takes it in its constructor and keeps the reference.
struct ViewEnvironment {
    AppModel& model;
    SymbolIcons& icons;
    MotionPreference& motion;
    AppWindows& windows;
    FilePanels& panels;
};

} // namespace Zozodadi
