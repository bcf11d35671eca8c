#pragma once

#include "Support/FilePanels.h"

#include <QPointer>
#include <QWidget>

namespace Zozodadi {

// The file panels of the desktop: modal file dialogs over the window in
// front. Where notebook packages are asked for, a dialog of our own shows
// each package ("*.zozodadi" folder) as one document: picked whole, never
// entered, and never a place to save into. Several types to open are
// offered all together first, then one by one.
class DialogFilePanels : public FilePanels {
public:
    std::optional<QString> save(const SavePanelOptions& options) override;
    QStringList open(const OpenPanelOptions& options) override;
};

} // namespace Zozodadi
