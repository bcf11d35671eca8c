// svgrender: renders one or more SVG files, one over the other, into a PNG of
// a given pixel size. Used at build time to turn the artwork sources into the
// bitmaps of the resource bundle.
//
//   svgrender <output.png> <width> <height> <layer.svg> [<layer.svg> ...]
//             [--erase <cutout.svg> ...] [--cut <x> <y> <w> <h>]
//
// Every input is stretched to the whole picture, so inputs drawn in the same
// view box line up. Layers are painted in order, each over the ones before;
// whatever a cutout paints is then cleared to transparent, so a bitmap can
// carry shapes (a key cap with round corners) that crop cleanly out of it.
// With --cut only that rectangle of the picture, in its pixels, is written:
// a small part of a large face the program shows on its own, without
// decoding the whole face for it.
// A warning of the SVG renderer (for instance a reference it cannot resolve)
// fails the run.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

int svgWarnings = 0;
QtMessageHandler previousHandler = nullptr;

void countSvgWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category != nullptr
        && qstrncmp(context.category, "qt.svg", 6) == 0) {
        ++svgWarnings;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

int fail(const QString& message)
{
    std::fprintf(stderr, "svgrender: %s\n", qPrintable(message));
    return EXIT_FAILURE;
}

int positive(const char* text)
{
    bool ok = false;
    const int value = QString::fromLocal8Bit(text).toInt(&ok);
    return ok && value > 0 && value <= 16384 ? value : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The tool runs on build machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(countSvgWarnings);

    QStringList inputs;
    for (int i = 4; i < argc; ++i)
        inputs.append(QString::fromLocal8Bit(argv[i]));
    QRect cut;
    const qsizetype cutAt = inputs.indexOf(QLatin1String("--cut"));
    if (cutAt >= 0) {
        if (inputs.size() < cutAt + 5)
            return fail(QStringLiteral("--cut pede <x> <y> <largura> <altura>"));
        bool ok[4] = {};
        cut = QRect(inputs.at(cutAt + 1).toInt(&ok[0]), inputs.at(cutAt + 2).toInt(&ok[1]),
            inputs.at(cutAt + 3).toInt(&ok[2]), inputs.at(cutAt + 4).toInt(&ok[3]));
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || cut.isEmpty())
            return fail(QStringLiteral("recorte inválido: %1").arg(inputs.mid(cutAt + 1, 4).join(u' ')));
        inputs.remove(cutAt, 5);
    }
    if (argc < 5 || inputs.isEmpty()) {
        return fail(QStringLiteral("uso: svgrender <saida.png> <largura> <altura> <camada.svg> ... "
                                   "[--erase <recorte.svg> ...] [--cut <x> <y> <largura> <altura>]"));
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = positive(argv[2]);
    const int height = positive(argv[3]);
    if (width == 0 || height == 0) {
        return fail(QStringLiteral("tamanho inválido: %1 x %2")
                        .arg(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])));
    }

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (!cut.isEmpty() && !QRect(0, 0, width, height).contains(cut)) {
        return fail(QStringLiteral("recorte fora da imagem: %1,%2 %3 x %4")
                        .arg(cut.x())
                        .arg(cut.y())
                        .arg(cut.width())
                        .arg(cut.height()));
    }
    int layers = 0;
    for (const QString& input : std::as_const(inputs)) {
        if (input == QLatin1String("--erase")) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            continue;
        }
        QSvgRenderer renderer(input);
        if (!renderer.isValid()) {
            return fail(QStringLiteral("SVG inválido: %1").arg(input));
        }
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(0, 0, width, height));
        if (painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
            ++layers;
        }
    }
    painter.end();
    if (layers == 0) {
        return fail(QStringLiteral("nenhuma camada a desenhar"));
    }

    if (svgWarnings > 0) {
        return fail(QStringLiteral("%1 aviso(s) do renderizador de SVG; corrija a arte").arg(svgWarnings));
    }
    if (!cut.isEmpty())
        image = image.copy(cut);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        return fail(QStringLiteral("não foi possível gravar %1").arg(output));
    }
    return EXIT_SUCCESS;
}
