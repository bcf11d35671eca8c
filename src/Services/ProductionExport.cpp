/*
 * Saves a production to a file the user picks. save() asks FilePanels for a destination, then
 * either copies the audio through copyAudio() or turns script() into UTF-8 and writes that. Both
 * paths go through writeWhole(), which opens a WholeFile, lets a callback fill it and only then
 * commits it. An exception from the callback therefore skips commit(). Every failure leaves as
 * ExportError, with a Portuguese reason chosen by readReason() or failWriting().
 */
#include "Services/ProductionExport.h"

#include "Desktop/SafeFileName.h"
#include "Services/WholeFile.h"
#include "Text/Clock.h"
#include "Text/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>

namespace Zozodadi {

// m_utf8 is initialised from m_description, and it relies on being declared after it. Keeping the
// UTF-8 bytes as a member lets what() return a pointer that lives as long as the error does.
ExportError::ExportError(Kind kind, const QString& path, const QString& reason)
    : m_kind(kind)
    , m_description((kind == Kind::Read ? QStringLiteral("Não foi possível ler %1: %2")
                                        : QStringLiteral("Não foi possível gravar %1: %2"))
                        .arg(path, reason))
    , m_utf8(m_description.toUtf8())
{
}

namespace ProductionExport {

namespace {

QString extension(Kind kind)
{
    // Every kind other than audio gets "md", so the script is the Markdown case.
    return kind == Kind::audio ? QStringLiteral("m4a") : QStringLiteral("md");
}

// The display name of the voice a turn names by its role; the role itself
// when no voice has it.
QString speaker(const ProductionDetail& detail, const QString& role)
{
    // The first voice with a matching role wins; later voices with the same role are never
    // reached.
    for (const ProductionVoice& voice : detail.voices) {
        if (voice.role == role)
            return voice.name;
    }
    return role;
}

// Why the audio could not be read, in the user's words: the system's own
// text is English.
QString readReason(const QFileDevice& file, const QString& path)
{
    // A file that is absent is reported as such before the error code is looked at, whatever that
    // code says.
    if (!QFileInfo::exists(path))
        return QStringLiteral("o arquivo não existe");
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return QStringLiteral("sem permissão para ler o arquivo");
    default:
        return QStringLiteral("a leitura falhou");
    }
}

// A destination whose folder is gone is told apart from other write failures; all other failures
// word the failure's errno through SystemReason::ofWriting().
[[noreturn]] void failWriting(const WholeFile::Failure& failed, const QString& path)
{
    const QFileInfo info(path);
    throw ExportError(ExportError::Kind::Write, path,
                      !info.absoluteDir().exists() ? QStringLiteral("a pasta não existe")
                                                   : SystemReason::ofWriting(failed.error));
}

// Writes the chosen file whole, or leaves what was there: `fill` hands the
// bytes over in pieces.
void writeWhole(const QString& path, const std::function<void(WholeFile&)>& fill)
{
    // commit() is reached only when fill() returns without throwing, so a read failure halfway
    // through the audio never commits a partial file.
    WholeFile file(path, WholeFile::Access::user);
    if (const std::optional<WholeFile::Failure> failed = file.open())
        failWriting(*failed, path);
    fill(file);
    if (const std::optional<WholeFile::Failure> failed = file.commit())
        failWriting(*failed, path);
}

void writeAll(WholeFile& file, QByteArrayView bytes, const QString& path)
{
    if (const std::optional<WholeFile::Failure> failed = file.write(bytes))
        failWriting(*failed, path);
}

// The audio file copied in pieces: an hour of audio is never held whole.
void copyAudio(const QString& audioPath, const QString& destination)
{
    constexpr ExportError::Kind kind = ExportError::Kind::Read;
    QFile source(audioPath);
    if (!source.open(QIODevice::ReadOnly))
        throw ExportError(kind, audioPath, readReason(source, audioPath));
    writeWhole(destination, [&](WholeFile& file) {
        // One 1 MiB buffer is reused for every piece. It needs no zeroing, because only the `got`
        // bytes that read() filled are ever written.
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = source.read(piece.data(), piece.size());
            // QFile::read() answers -1 on a failure and 0 at the end of the file.
            if (got < 0)
                throw ExportError(kind, audioPath, readReason(source, audioPath));
            if (got == 0)
                return;
            // A short read writes just what arrived. For example, a 2.5 MiB file goes out as 1
            // MiB, 1 MiB and 0.5 MiB, and then read() answers 0.
            writeAll(file, QByteArrayView(piece.constData(), got), destination);
        }
    });
}

} // namespace

QString script(const ProductionDetail& detail)
{
    if (detail.deck)
        return detail.deck->markdown;

    // Every block is followed by an empty entry, so the join leaves a blank line between blocks
    // and exactly one trailing line break. A title "A" with no chapters gives "# A\n".
    QStringList lines { QStringLiteral("# ") + detail.title, QString() };
    for (const ProductionChapter& chapter : detail.chapters) {
        lines << QStringLiteral("## ") + chapter.title << QString();
        for (const ProductionTurn& turn : chapter.turns) {
            // A turn reads "**Name** · <start>", a blank line, its text and a blank line; the
            // passage ids follow only when there are any.
            lines << QStringLiteral("**") + speaker(detail, turn.voice) + QStringLiteral("** · ")
                    + Clock::format(turn.start)
                  << QString() << turn.text << QString();
            if (!turn.passageIds.isEmpty())
                lines << QStringLiteral("Fontes (trechos): ") + turn.passageIds.join(QStringLiteral(", ")) << QString();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString suggestedName(const ProductionDetail& detail, Kind kind)
{
    // Colons become dashes before proposedFileName() does the rest, and "Produção" stands in when
    // nothing usable of the title is left.
    return proposedFileName(QString(detail.title).replace(QLatin1Char(':'), QLatin1Char('-')), extension(kind),
                            QStringLiteral("Produção"));
}

std::optional<QString> save(const ProductionDetail& detail, Kind kind, const QString& audioPath, FilePanels& panels)
{
    const std::optional<QString> destination = panels.save({
        .title = kind == Kind::audio ? QStringLiteral("Exportar áudio") : QStringLiteral("Exportar roteiro"),
        .contentTypes = { FilePanels::contentType(extension(kind)) },
        .suggestedName = suggestedName(detail, kind),
    });
    // An empty path is handled like an unconfirmed panel: nothing is written and nothing is
    // thrown.
    if (!destination || destination->isEmpty())
        return std::nullopt;
    // audioPath is read only for the audio kind; a script export ignores it.
    if (kind == Kind::audio) {
        copyAudio(audioPath, *destination);
    } else {
        const QByteArray markdown = script(detail).toUtf8();
        writeWhole(*destination, [&](WholeFile& file) { writeAll(file, markdown, *destination); });
    }
    return destination;
}

} // namespace ProductionExport

} // namespace Zozodadi
