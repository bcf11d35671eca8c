#pragma once

#include "Desktop/FilePanels.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace Zozodadi::Testing {

// File panels that answer from a script instead of asking anyone: each call
// takes the next scripted answer (none or an empty list once the script is
// used up, as if the user cancelled) and keeps the options it was shown.
class ScriptedFilePanels : public FilePanels {
public:
    QList<std::optional<QString>> saveAnswers;
    QList<QStringList> openAnswers;

    QList<SavePanelOptions> savesShown;
    QList<OpenPanelOptions> opensShown;

    std::optional<QString> save(const SavePanelOptions& options) override
    {
        savesShown.append(options);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }

    QStringList open(const OpenPanelOptions& options) override
    {
        opensShown.append(options);
        return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
};

} // namespace Zozodadi::Testing
