#pragma once

#include "Desktop/FilePanels.h"
#include "Models/Contracts/Production.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace Zozodadi {

// Why an export wrote nothing: the production's audio could not be read, or
// the chosen file could not be written. The text names the file and gives the
// system's reason; the caller shows it as it stands.
class ExportError : public std::exception {
public:
    enum class Kind { Read, Write };

    ExportError(Kind kind, const QString& path, const QString& reason);

    Kind kind() const { return m_kind; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

// Saves a production outside the application, to a file the user picks: its
// audio as ".m4a", or its script as Markdown (".md"); the script of a slide
// deck is the deck's own Markdown.
namespace ProductionExport {

enum class Kind { audio, script };

// The production as Markdown: the deck's Markdown unchanged when there is a
// deck; otherwise the title, each chapter and each spoken turn with its
// speaker, start time and cited passages. Ends with one line break.
QString script(const ProductionDetail& detail);

// The file name the save panel proposes: the title with ":" made "-" as
// proposedFileName() makes a name of it, with the kind's extension:
// visible, "/" made "-", never hidden behind a dot, within a file name's
// 255 bytes; "Produção" when nothing of the title is left.
QString suggestedName(const ProductionDetail& detail, Kind kind);

// Asks for a place with a save panel titled "Exportar áudio" or "Exportar
// roteiro" and writes the audio file at `audioPath` (read whole) or the
// script there, replacing the chosen file whole or not at all. A panel the
// user does not confirm writes nothing and is no failure. Returns the file
// written, none when nothing was. Throws ExportError.
std::optional<QString> save(const ProductionDetail& detail, Kind kind, const QString& audioPath, FilePanels& panels);

} // namespace ProductionExport

} // namespace Zozodadi
