#include "Services/ProductionExport.h"

#include "Support/Clock.h"

#include <QFile>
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

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(ExportError::Kind::Read, path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ExportError(ExportError::Kind::Read, path, file.errorString());
    return bytes;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(ExportError::Kind::Write, path, file.errorString());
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
    QString name = detail.title;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    return name + QLatin1Char('.') + extension(kind);
}

void save(const ProductionDetail& detail, Kind kind, const QString& audioPath, FilePanels& panels)
{
    const std::optional<QString> destination = panels.save({
        .title = kind == Kind::audio ? QStringLiteral("Exportar áudio") : QStringLiteral("Exportar roteiro"),
        .contentTypes = { FilePanels::contentType(extension(kind)) },
        .suggestedName = suggestedName(detail, kind),
    });
    if (!destination || destination->isEmpty())
        return;
    writeAtomically(*destination, kind == Kind::audio ? readWhole(audioPath) : script(detail).toUtf8());
}

} // namespace ProductionExport

} // namespace Zozodadi
