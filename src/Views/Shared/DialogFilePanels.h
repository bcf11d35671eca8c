#pragma once

#include "Desktop/FilePanels.h"

#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace Zozodadi {

// The file panels of the desktop: modal file dialogs over the window in
// front. Where notebook packages are asked for, a dialog of our own shows
// each package ("*.zozodadi" folder) as one document: picked whole, never
// entered, and never a place to save into. Several types to open are
// offered all together first, then one by one.
//
// A panel opens in the folder last used for its kind of file (the same
// content types), else in the user's documents folder (a "Documentos" at
// home where the desktop names none), else in the home folder; never in
// the folder the program was started from.
class DialogFilePanels : public FilePanels {
public:
    // `settings` keeps the folders last used (null: the application's
    // standard settings).
    explicit DialogFilePanels(std::shared_ptr<QSettings> settings = nullptr);

    std::optional<QString> save(const SavePanelOptions& options) override;
    QStringList open(const OpenPanelOptions& options) override;

    // The folder a panel for `contentTypes` opens in.
    QString startFolder(const QStringList& contentTypes) const;

private:
    // `chosen` was picked in a panel for `contentTypes`: its folder is the
    // one to start in next time.
    void remember(const QStringList& contentTypes, const QString& chosen);

    std::shared_ptr<QSettings> m_settings;
};

} // namespace Zozodadi
