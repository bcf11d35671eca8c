#include "Services/ProductionExport.h"

#include "Desktop/SafeFileName.h"
#include "Text/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace Zozodadi {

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
    return kind == Kind::audio ? QStringLiteral("m4a") : QStringLiteral("md");
}

// The display name of the voice a turn names by its role; the role itself
// when no voice has it.
QString speaker(const ProductionDetail& detail, const QString& role)
{
    for (const ProductionVoice& voice : detail.voices) {
        if (voice.role == role)
            return voice.name;
    }
    return role;
}

// Why a file could not be read or written, in the user's words: the
// system's own text is English.
QString reason(ExportError::Kind kind, const QFileDevice& file, const QString& path)
{
    const QFileInfo info(path);
    if (kind == ExportError::Kind::Write && !info.absoluteDir().exists())
        return QStringLiteral("a pasta não existe");
    if (kind == ExportError::Kind::Read && !info.exists())
        return QStringLiteral("o arquivo não existe");
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return kind == ExportError::Kind::Read ? QStringLiteral("sem permissão para ler o arquivo")
                                               : QStringLiteral("sem permissão para gravar nesta pasta");
    case QFileDevice::ReadError:
        return QStringLiteral("a leitura falhou");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return QStringLiteral("a gravação falhou; o disco pode estar cheio");
    default:
        return QStringLiteral("o sistema recusou a operação");
    }
}

QByteArray readWhole(const QString& path)
{
    constexpr ExportError::Kind kind = ExportError::Kind::Read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(kind, path, reason(kind, file, path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ExportError(kind, path, reason(kind, file, path));
    return bytes;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    constexpr ExportError::Kind kind = ExportError::Kind::Write;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(kind, path, reason(kind, file, path));
}

} // namespace

QString script(const ProductionDetail& detail)
{
    if (detail.deck)
        return detail.deck->markdown;

    QStringList lines { QStringLiteral("# ") + detail.title, QString() };
    for (const ProductionChapter& chapter : detail.chapters) {
        lines << QStringLiteral("## ") + chapter.title << QString();
        for (const ProductionTurn& turn : chapter.turns) {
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
    if (!destination || destination->isEmpty())
        return std::nullopt;
    writeAtomically(*destination, kind == Kind::audio ? readWhole(audioPath) : script(detail).toUtf8());
    return destination;
}

} // namespace ProductionExport

} // namespace Zozodadi
