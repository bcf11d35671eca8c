#include "Models/ReporterReview.h"

#include "Models/AppModel.h"
#include "Models/Audio/FFmpegHandles.h"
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

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace Zozodadi::ReporterReview {

namespace {

constexpr int toneRate = 22050;
constexpr double carrier = 220;
constexpr int toneBitRate = 64000;

const QString notebookID = QStringLiteral("reporter-review");
const QString title = QStringLiteral("O espaço das ideias");

ProductionTurn turn(const char* voice, double start, double end, const QString& text)
{
    return { .voice = QString::fromLatin1(voice),
        .kind = QStringLiteral("content"),
        .text = text,
        .start = start,
        .end = end,
        .passageIds = {} };
}

// ---- the tone's encoder ------------------------------------------------------

// The library words its failures in English: the user reads the reason of
// a system error in Portuguese, the log the library's text.
[[noreturn]] void fail(const QString& step, int code = 0)
{
    QString reason = step;
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        SystemReason::note(step, QString::fromUtf8(text));
        // Errors of the system are negative errno values; the library's own
        // are tags far beyond them.
        if (const int number = AVUNERROR(code); number > 0 && number < 4096)
            reason += QStringLiteral(" (%1)").arg(SystemReason::ofError(number));
    }
    throw ToneError(QStringLiteral("Não foi possível gravar o áudio de teste: %1").arg(reason));
}

void check(int code, const char* step)
{
    if (code < 0)
        fail(QString::fromUtf8(step), code);
}

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// Writes whatever packets the encoder has ready.
void drain(AVCodecContext* codec, AVFormatContext* output, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "codificação");
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet), "escrita");
    }
}

} // namespace

QString folderPath(const QString& argument, const QString& workingDirectory)
{
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument));
}

std::optional<QString> destination(const QStringList& arguments, const QString& workingDirectory)
{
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
    return arguments.mid(1).contains(QLatin1String(reviewFlag));
}

ProductionDetail sample()
{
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
    archive.saveNotebooks({ Notebook { .id = notebookID,
        .title = title,
        .externalProcessing = false,
        .createdAt = created,
        .updatedAt = QDateTime::currentDateTimeUtc() } });
    archive.saveProduction(production);
    archive.saveProductions({ production.listing() }, notebookID);
    writeAudio(QDir(archive.productionsDirectory()).filePath(production.id + QStringLiteral(".m4a")));
    // No token is ever read with the service disabled; the store only fills
    // the model's place for one.
    return std::make_unique<AppModel>(archive, false, nullptr, std::make_shared<MemoryTokenStore>(), telemetry,
        std::make_shared<QNetworkAccessManager>(), JobEventStreamOptions {}, parent);
}

float toneSample(qint64 index)
{
    const double t = double(index) / toneRate;
    const bool silent = qint64(std::floor(t)) % 4 == 3;
    const double amplitude = silent ? 0 : 0.12 + 0.2 * std::abs(std::sin(t * 3));
    return float(std::sin(t * 2 * std::numbers::pi * carrier) * amplitude);
}

void writeAudio(const QString& path, double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || toneRate * seconds > double(std::numeric_limits<quint32>::max()))
        fail(QStringLiteral("duração inválida"));
    const quint32 frames = quint32(toneRate * seconds);
    std::vector<float> samples(frames);
    for (quint32 i = 0; i < frames; ++i)
        samples[i] = toneSample(i);

    const QByteArray file = QFile::encodeName(path);
    if (QFile::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("o arquivo anterior não pôde ser removido"));
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, nullptr, nullptr, file.constData()), "formato");
    const std::unique_ptr<AVFormatContext, OutputCloser> output(made);

    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        fail(QStringLiteral("sem codificador AAC"));
    const FFmpegHandles::Codec codec(avcodec_alloc_context3(encoder));
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!codec || !stream)
        fail(QStringLiteral("sem memória"));
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = toneRate;
    codec->bit_rate = toneBitRate;
    codec->time_base = { 1, toneRate };
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(av_channel_layout_copy(&codec->ch_layout, &mono), "canais");
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(codec.get(), encoder, nullptr), "codificador");
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "parâmetros");
    stream->time_base = codec->time_base;

    check(avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE), "abertura");
    check(avformat_write_header(output.get(), nullptr), "cabeçalho");

    const FFmpegHandles::Packet packet(av_packet_alloc());
    const FFmpegHandles::Frame frame(av_frame_alloc());
    if (!packet || !frame)
        fail(QStringLiteral("sem memória"));
    const int block = codec->frame_size > 0 ? codec->frame_size : 1024;
    for (quint32 offset = 0; offset < frames; offset += quint32(block)) {
        const int count = int(std::min<quint32>(quint32(block), frames - offset));
        av_frame_unref(frame.get());
        frame->nb_samples = count;
        frame->format = codec->sample_fmt;
        frame->sample_rate = toneRate;
        check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "canais");
        check(av_frame_get_buffer(frame.get(), 0), "memória");
        std::copy_n(samples.data() + offset, count, reinterpret_cast<float*>(frame->data[0]));
        frame->pts = offset;
        check(avcodec_send_frame(codec.get(), frame.get()), "codificação");
        drain(codec.get(), output.get(), stream, packet.get());
    }
    check(avcodec_send_frame(codec.get(), nullptr), "codificação");
    drain(codec.get(), output.get(), stream, packet.get());
    check(av_write_trailer(output.get()), "fechamento");
    check(avio_closep(&output->pb), "fechamento");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace Zozodadi::ReporterReview
