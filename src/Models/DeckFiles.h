#pragma once

#include "Models/Contracts/Production.h"
#include "Services/LocalArchive.h"
#include "Text/DescribedError.h"

#include <QCoroTask>
#include <QLatin1String>
#include <QString>
#include <QUrl>
#include <optional>

// The hand-off of a slide deck to the presentation application Radedavu:
// one editable copy of the deck's Markdown per production, kept in
// "Apresentações/<production id>.md" under the standard archive's root
// (outside the account folders, so every account of the user shares it), and
// opened with the application's desktop entry.
//
// The copy is written once. A file already at its place is opened as it is
// and never rewritten: the user's edits survive, and later changes of the
// deck on the service do not reach it.
namespace Zozodadi::DeckFiles {

// The desktop entry the application installs, found on the XDG data path
// ("applications/" under each data folder).
inline constexpr QLatin1String desktopEntry { "studio.daziziv.radedavu.desktop" };

// The hand-off's own failures; folder and file failures are ArchiveError.
class HandOffError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// The installed application's desktop entry, looked up anew on every call:
// the first data folder that holds it decides, and only an entry the desktop
// would launch counts (an application entry, not hidden, whose program
// exists). None when the application is not installed.
std::optional<QUrl> applicationURL();

// Where the editable copy of a production lies under `root`; empty when the
// id cannot be a file name.
QString copyPath(const QString& root, const QString& productionID);

// Makes sure the editable copy of `detail`'s deck exists under `root` and
// has the application open it, through the desktop (no shell), with that one
// file; returns once the application has been started. Returns at once,
// doing nothing, when the application is not installed or the detail has no
// deck.
//
// Throws HandOffError when the id is not a safe file name (before anything
// is written) and when the desktop cannot start the application;
// ArchiveError when the folder ("Apresentações", 0700, parents too) or the
// file cannot be made. Nothing is undone: a copy written stays, and the next
// hand-off only opens it. Main thread; the copy is made without a pause, so
// two hand-offs never both write it.
QCoro::Task<void> open(ProductionDetail detail, QString root = LocalArchive::standard().directory());

} // namespace Zozodadi::DeckFiles
