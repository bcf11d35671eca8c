#pragma once

#include "App/MainContent.h"
#include "Views/ViewEnvironment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>
#include <exception>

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
class SnapshotError : public std::exception {
public:
    explicit SnapshotError(QString description);

    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

struct Snapshot {
    QString file;
    QSize size;
};

// The files in the order they are taken, with their sizes.
QList<Snapshot> snapshots();

// Creates the folder, loads the sample production into the model's player at
// 6 s, and writes the snapshots one after the other; the player plays,
// silent, for the one while playing. Throws SnapshotError at the first
// failure; the files written before stay.
QCoro::Task<void> capture(AppModel& model, QString folder, ViewEnvironment environment);

// Shows `view` (which it takes) alone in a frameless window of `size`, lets
// it settle and writes what it draws into `path`, replacing a file there
// whole or not at all.
QCoro::Task<void> captureView(QWidget* view, QSize size, QString path);

// The two sheets, for their snapshots.
QWidget* controlStateSheet();
QWidget* knobSheet();

} // namespace ReviewSnapshots

} // namespace Zozodadi
