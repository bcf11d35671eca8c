/*
 * Builds the sample data behind the reporter review and preview modes. It takes the folder from
 * the command line and points later settings objects into it. It then writes a notebook, one
 * production and its listing into a local archive there, and renders a synthetic tone as that
 * production's audio. makeModel writes these in order and wraps the archive in a model with the
 * service off. Every audio failure reaches callers as ToneError, with the library's own text going
 * only to the log.
 */
#include "Models/ReporterReview.h"

#include "Models/AppModel.h"
#include "Models/Audio/MediaModule.h"
#include "Services/LocalArchive.h"
#include "Services/TokenStore.h"
#include "Text/SystemReason.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Zozodadi::ReporterReview {

namespace {

// Tone parameters: sample rate in Hz, sine frequency in Hz and AAC bit rate in bit/s, as
// toneSample and writeAudio use them.
constexpr int toneRate = 22050;
constexpr double carrier = 220;
constexpr int toneBitRate = 64000;

// Shared by the saved notebook and the production's notebookId, which files the production under
// that notebook.
const QString notebookID = QStringLiteral("reporter-review");
const QString title = QStringLiteral("O espaço das ideias");

ProductionTurn turn(const char* voice, double start, double end, const QString& text)
{
    // Every sample turn is plain content with no linked passages; the voice is an ASCII literal,
    // so Latin-1 decoding keeps it intact.
    return { .voice = QString::fromLatin1(voice),
        .kind = QStringLiteral("content"),
        .text = text,
        .start = start,
        .end = end,
        .passageIds = {} };
}

// The library words its failures in English: the user reads the reason of
// a system error in Portuguese, the log the library's text.
[[noreturn]] void fail(const QString& step, int code = 0, const QString& libraryText = {})
{
    QString reason = step;
    // Only negative codes come from the library: with code 0 the step alone is shown and nothing
    // is logged, while code -2 appends the system's reason for error number 2 in parentheses.
    if (code < 0) {
        SystemReason::note(step, libraryText);
        // Errors of the system are negative errno values; the library's own
        // are tags far beyond them.
        if (const int number = -code; number > 0 && number < 4096)
            reason += QStringLiteral(" (%1)").arg(SystemReason::ofError(number));
    }
    // Whatever the step, it follows one fixed lead, so every failure reads as the test audio not
    // being written.
    throw ToneError(QStringLiteral("Não foi possível gravar o áudio de teste: %1").arg(reason));
}

} // namespace

QString folderPath(const QString& argument, const QString& workingDirectory)
{
    // absoluteFilePath leaves an absolute argument as it is, and cleanPath then drops ".", ".."
    // and a trailing slash: "../out/" against "/tmp/run" gives "/tmp/out".
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument));
}

std::optional<QString> destination(const QStringList& arguments, const QString& workingDirectory)
{
    // Starts at 1 to skip the program and stops at the first flag: for ["app",
    // "--review-reporter"] it returns none without looking further.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument != QLatin1String(reviewFlag) && argument != QLatin1String(previewFlag))
            continue;
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return folderPath(arguments.at(i + 1), workingDirectory);
    }
    return std::nullopt;
}

bool captures(const QStringList& arguments)
{
    // mid(1) drops the program, so a program path equal to the flag does not count.
    return arguments.mid(1).contains(QLatin1String(reviewFlag));
}

ProductionDetail sample()
{
    // The five turns cover 0 to 24 s without gaps, matching the chapter's end, the production's
    // duration and writeAudio's default length.
    const ProductionChapter chapter { .unitId = QStringLiteral("ideias"),
        .title = QStringLiteral("Toda ideia começa"),
        .start = 0,
        .end = 24,
        .turns = {
            turn("ana", 0, 5, QStringLiteral("Às vezes, a melhor forma de entender o mundo é fazer uma pergunta.")),
            turn("bruno", 5, 9, QStringLiteral("Toda ideia começa com uma pergunta.")),
            turn("ana", 9, 15,
                QStringLiteral("É curioso como uma pergunta simples pode abrir caminhos tão inesperados.")),
            turn("bruno", 15, 20, QStringLiteral("Talvez seja isso que nos mova: a busca constante por respostas.")),
            turn("ana", 20, 24, QStringLiteral("E o que aprendemos pelo caminho.")),
        } };
    // The voice ids "ana" and "bruno" are exactly the ones the turns name.
    return { .id = QStringLiteral("reporter-review-audio"),
        .notebookId = notebookID,
        .missionId = QStringLiteral("review"),
        .format = QStringLiteral("podcast"),
        .variant = QStringLiteral("conversa"),
        .title = title,
        .duration = 24,
        .createdAt = QDateTime::currentDateTimeUtc(),
        .voices = {
            { QStringLiteral("ana"), QStringLiteral("Apresentadora"), QStringLiteral("Ana"), QStringLiteral("local-a") },
            { QStringLiteral("bruno"), QStringLiteral("Convidado"), QStringLiteral("Bruno"),
                QStringLiteral("local-b") },
        },
        .chapters = { chapter },
        .warnings = {},
        .deck = std::nullopt };
}

void keepSettingsIn(const QString& folder)
{
    // QSettings::setPath only affects settings objects built after it, which is why this must run
    // before the first one.
    const QString path = QDir(folder).filePath(QLatin1String(settingsFolder));
    // The native format is the same files here; both are set so that no
    // settings object finds the user's, whichever format it asks for.
    for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, path);
}

std::unique_ptr<AppModel> makeModel(const QString& folder, DazizivTelemetry::Telemetry& telemetry, QObject* parent)
{
    const LocalArchive archive(QDir(folder).filePath(QLatin1String(archiveFolder)));
    const ProductionDetail production = sample();
    const QDateTime created = QDateTime::currentDateTimeUtc();
    // The order is notebook list, production detail, listing under the notebook, then audio; a
    // throw stops the sequence at that step.
    archive.saveNotebooks({ Notebook { .id = notebookID,
        .title = title,
        .externalProcessing = false,
        .createdAt = created,
        .updatedAt = QDateTime::currentDateTimeUtc() } });
    archive.saveProduction(production);
    archive.saveProductions({ production.listing() }, notebookID);
    // The audio is named after the production id inside the archive's productions folder, and
    // writeAudio's default 24 s matches the sample's duration.
    writeAudio(QDir(archive.productionsDirectory()).filePath(production.id + QStringLiteral(".m4a")));
    // No token is ever read with the service disabled; the store only fills
    // the model's place for one.
    return std::make_unique<AppModel>(archive, false, nullptr, std::make_shared<MemoryTokenStore>(), telemetry,
        std::make_shared<QNetworkAccessManager>(), JobEventStreamOptions {}, parent);
}

float toneSample(qint64 index)
{
    // t counts seconds from the start, and floor(t) % 4 == 3 silences seconds 3 to 4, 7 to 8 and
    // so on: index 66150 gives t = 3.0 and a zero sample. Otherwise the amplitude swings between
    // 0.12 and 0.32.
    const double t = double(index) / toneRate;
    const bool silent = qint64(std::floor(t)) % 4 == 3;
    const double amplitude = silent ? 0 : 0.12 + 0.2 * std::abs(std::sin(t * 3));
    return float(std::sin(t * 2 * std::numbers::pi * carrier) * amplitude);
}

void writeAudio(const QString& path, double seconds)
{
    // isfinite comes first because NaN fails both later comparisons and would pass them; the upper
    // bound keeps the frame count within quint32, so 24 s gives 529200 frames.
    if (!std::isfinite(seconds) || seconds < 0 || toneRate * seconds > double(std::numeric_limits<quint32>::max()))
        fail(QStringLiteral("duração inválida"));
    const quint32 frames = quint32(toneRate * seconds);
    std::vector<float> samples(frames);
    for (quint32 i = 0; i < frames; ++i)
        samples[i] = toneSample(i);

    // An earlier file that cannot be removed fails here with its own message, before any samples
    // are encoded.
    if (QFile::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("o arquivo anterior não pôde ser removido"));
    // Encoded by the media module, which holds every use of FFmpeg.
    if (const auto failed = MediaModule::writeAac(path, samples, toneRate, toneBitRate))
        fail(failed->step, failed->code, failed->libraryText);
    // Narrowed to owner read and write only once the file is complete.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace Zozodadi::ReporterReview
