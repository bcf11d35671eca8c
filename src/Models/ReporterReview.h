#pragma once

#include "Models/Contracts/Contracts.h"
#include "Text/DescribedError.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QObject;

namespace DazizivTelemetry {
class Telemetry;
}

namespace Zozodadi {

class AppModel;

// The two command-line modes that run the recorder on built-in sample data
// with the service switched off: the review mode ("--review-reporter"
// <folder>) writes snapshots of the interface into the folder and quits, the
// preview mode ("--preview-reporter" <folder>) opens the interface on the
// same data and keeps running. This half holds what needs no window: the
// reading of the flags, the sample production, the sample archive in the
// folder's "dados" and the test tone that stands in for the production's
// audio. The snapshots themselves belong to the application (they need
// widgets). Main thread only.
namespace ReporterReview {

inline constexpr char reviewFlag[] = "--review-reporter";
inline constexpr char previewFlag[] = "--preview-reporter";
// The archive's folder inside the given one.
inline constexpr char archiveFolder[] = "dados";
// The folder inside the given one that holds the modes' own settings.
inline constexpr char settingsFolder[] = "ajustes";

// Why the sample audio could not be written; the text is shown as is.
class ToneError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// `argument` as a folder path: a relative one resolved against
// `workingDirectory`.
QString folderPath(const QString& argument, const QString& workingDirectory);

// The folder after the first of the two flags, whichever comes first, even
// when that argument is itself a flag; none when neither flag is given or
// the first one is the last argument. `arguments` starts with the program.
std::optional<QString> destination(const QStringList& arguments, const QString& workingDirectory = QDir::currentPath());
// The review flag stands anywhere among the arguments: snapshots are taken.
bool captures(const QStringList& arguments);

// Makes every settings object of the process that is made from now on keep
// its values in `folder`/"ajustes" instead of the user's own settings: what
// a run on the sample data stores (the address saved in its settings
// window, a consent, a panel's last folder) stays with that data and
// changes nothing of the user's. Called before the process makes its first
// settings object.
void keepSettingsIn(const QString& folder);

// A fresh copy of the sample production, made now.
ProductionDetail sample();

// Writes the sample archive into `folder`/"dados" (the notebook list, the
// production's list and detail, and the tone as its audio), replacing the
// files of an earlier run, and gives a model over it with the service
// disabled: the sample notebook selected, its production focused. Throws the
// first failure (the archive's or ToneError); what was written stays.
// `telemetry` must outlive the model.
std::unique_ptr<AppModel> makeModel(
    const QString& folder, DazizivTelemetry::Telemetry& telemetry, QObject* parent = nullptr);

// The test tone: a 220 Hz sine at 22050 Hz, mono, whose amplitude
// 0.12 + 0.2 × |sin 3t| is 0 in every fourth second, encoded as AAC at 64
// kbit/s into an MPEG-4 audio file made anew at `path`. `seconds` must be
// finite and not negative. Throws ToneError.
void writeAudio(const QString& path, double seconds = 24);

// The tone's sample at frame `index`, before encoding.
float toneSample(qint64 index);

} // namespace ReporterReview

} // namespace Zozodadi
