#pragma once

#include "Support/FilePanels.h"

#include <QPointer>
#include <QWidget>

namespace Zozodadi {

// The file panels of the desktop: modal file dialogs over the window in
// front. A package type's folders ("*.zozodadi") are picked whole, as files.
class DialogFilePanels : public FilePanels {
public:
    std::optional<QString> save(const SavePanelOptions& options) override;
    QStringList open(const OpenPanelOptions& options) override;
};

} // namespace Zozodadi
