#pragma once

class QWidget;

namespace Zozodadi {

struct ViewEnvironment;

// What fills the main window: made in this one place, for the main window
// and for the review's snapshots of it.
namespace MainContent {

// The pages the face can open on, named as the review's snapshots are.
enum class Page { script, sources, productions };

// A new content on `page`, unparented.
QWidget* make(const ViewEnvironment& environment, Page page = Page::script);

} // namespace MainContent

} // namespace Zozodadi
