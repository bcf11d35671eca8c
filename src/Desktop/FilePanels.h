#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

// What a save panel asks of the user.
struct SavePanelOptions {
    QString title;
    // The kinds of file offered, as MIME type names ("audio/mp4").
    QStringList contentTypes;
    // The proposed file name, extension included.
    QString suggestedName;
    bool canCreateFolders = true;
};

// What an open panel asks of the user.
struct OpenPanelOptions {
    // Empty: the panel's own title.
    QString title;
    QStringList contentTypes;
    bool allowsMultipleSelection = false;
    // A package (a folder of a package type) is picked whole, as one file,
    // and not browsed into.
    bool packagesAsFiles = false;
};

// The modal file panels through which the user picks where to save and what
// to open. The models ask through this interface; the views provide the real
// dialogs, and tests a scripted stand-in. Each call returns only once the
// panel has closed. Main thread only.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // The chosen path, or none when the user did not confirm.
    virtual std::optional<QString> save(const SavePanelOptions& options) = 0;
    // The chosen paths; empty when the user did not confirm.
    virtual QStringList open(const OpenPanelOptions& options) = 0;

    // The MIME type the system knows for files with this extension ("m4a"),
    // or the generic "application/octet-stream" when it knows none.
    static QString contentType(const QString& extension);
    // The name filters a file dialog offers for `contentTypes`, in their
    // order, each type once, as "<name> (<patterns>)", the patterns the
    // type's plain endings ("*.txt", never "*,v"; a type without one is
    // left out), the name
    // Portuguese whatever the desktop's language ("Documento PDF"). With more
    // than one, every offered pattern together comes first, so that the
    // panel opens on everything that may be chosen.
    static QStringList nameFilters(const QStringList& contentTypes);
};

} // namespace Zozodadi
