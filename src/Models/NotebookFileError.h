#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace Zozodadi {

// Why a notebook package was not written or not read. `toolFailed` is a
// failure of the archiver, whose own text follows one fixed lead for saving
// and opening alike; `fileFailed` a folder of the working area or the
// package's place on disk that could not be made or changed, worded whole.
class NotebookFileError : public std::exception {
public:
    enum class Kind { toolFailed, fileFailed };

    // "Não foi possível gravar o caderno no disco: " and `output` trimmed.
    static NotebookFileError toolFailed(const QString& output);
    static NotebookFileError fileFailed(QString description);

    Kind kind() const { return m_kind; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    NotebookFileError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

} // namespace Zozodadi
