#pragma once

#include <QString>

namespace Zozodadi {

// The text of the failure being handled, as the failing layer words it: every
// error of the project carries its Portuguese text in what(). Call it only
// inside a catch block.
QString failureText();

} // namespace Zozodadi
