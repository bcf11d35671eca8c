#pragma once

#include "Text/DescribedError.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QSize>
#include <QString>

class QWidget;

namespace Zozodadi {

class AppModel;

// The review mode's snapshots of the recorder, taken on the sample model:
// the main window's content on its three pages, at two sizes and once while
// playing, the production inspector, and two sheets of the key cap's four
// states and the knob at four angles. Each is drawn in a window of its own
// at one pixel per unit and written as PNG into the folder.
namespace ReviewSnapshots {

// Why a snapshot could not be taken or written; the text is shown as is.
class SnapshotError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// Creates the folder, loads the sample production into the model's player at
// 6 s, and writes the snapshots one after the other; the player plays,
// silent, for the one while playing. Each view is shown alone in a
// frameless window of its snapshot's size, left to settle and written as it
// draws itself, replacing a file there whole or not at all. Throws
// SnapshotError at the first failure, a player that cannot play the sample
// (no audio output) included, with the player's text; the files written
// before stay.
QCoro::Task<void> capture(AppModel& model, QString folder, ViewEnvironment environment);

// One snapshot: `view` (taken over and deleted) shown alone in a frameless
// window of `size`, left to settle and written to `path` at one pixel per
// point. Throws SnapshotError when the window does not take that size or
// the file cannot be written; nothing is written then.
QCoro::Task<void> captureView(QWidget* view, QSize size, QString path);

} // namespace ReviewSnapshots

} // namespace Zozodadi
