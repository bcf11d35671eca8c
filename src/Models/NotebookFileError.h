#pragma once

#include "Text/DescribedError.h"

#include <QString>

namespace Zozodadi {

// Why a notebook package was not written or not read. `toolFailed` is a
// failure of the archiver, whose own text follows a fixed lead that says
// whether it was writing the package (saving) or reading it (opening);
// `fileFailed` a folder of the working area or the package's place on disk
// that could not be made or changed, worded whole.
class NotebookFileError : public DescribedError {
public:
    enum class Kind { toolFailed, fileFailed };

    // "Não foi possível gravar o caderno no disco: " and `output` trimmed.
    static NotebookFileError toolFailed(const QString& output);
    // "Não foi possível ler o caderno no disco: " and `output` trimmed; of
    // the kind toolFailed.
    static NotebookFileError readFailed(const QString& output);
    static NotebookFileError fileFailed(QString description);

    Kind kind() const { return m_kind; }

private:
    NotebookFileError(Kind kind, QString description);

    Kind m_kind;
};

} // namespace Zozodadi
