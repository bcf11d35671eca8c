/*
 * Tests SymbolIcons, which renders symbols from the bundle's Icons folder in a given tint. Every
 * `.svg` there must render at 48 by 48 in nothing but the tint. A 4x scaled painter must give the
 * same pixels as an image rendered directly at 96 by 96. A missing symbol must end the process
 * with a crash and a message. For that last check the test binary reruns itself with
 * `--missing-symbol`, which `main` handles before any test runs.
 */
#include "Look/SymbolIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace Zozodadi;

namespace {

const QString iconFolder = QStringLiteral(ZOZODADI_APP_DIR "/Resources/Zozodadi_Zozodadi.bundle/Icons");

// Every covered pixel carries exactly the tint, in proportion to its coverage.
bool onlyTint(const QImage& image, const QColor& tint, int* covered)
{
    *covered = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor colour = pixels.pixelColor(x, y);
            if (colour.alpha() == 0)
                continue;
            ++*covered;
            if (colour.alpha() > 64 && (std::abs(colour.red() - tint.red()) > 2 || std::abs(colour.green() - tint.green()) > 2
                                        || std::abs(colour.blue() - tint.blue()) > 2))
                return false;
        }
    }
    return true;
}

} // namespace

class SymbolIconsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySymbolTakesAnyTint_data()
    {
        QTest::addColumn<QString>("name");
        // The file names come sorted by name. `chopped(4)` strips ".svg" to give the symbol name.
        const QStringList files = QDir(iconFolder).entryList({ QStringLiteral("*.svg") }, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(iconFolder));
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << file.chopped(4);
    }
    void everySymbolTakesAnyTint()
    {
        QFETCH(QString, name);
        SymbolIcons icons(iconFolder);
        // A dark red and a near-white tint, so a symbol whose colours are fixed fails at least one
        // of them.
        for (const QColor& tint : { QColor(0xC8, 0x3A, 0x2E), QColor(0xF4, 0xEF, 0xE2) }) {
            const QImage image = icons.image(name, QSize(48, 48), tint);
            QCOMPARE(image.size(), QSize(48, 48));
            int covered = 0;
            QVERIFY2(onlyTint(image, tint, &covered), qPrintable(tint.name()));
            // More than 20 of the 2304 pixels must be covered, so an empty rendering fails.
            QVERIFY(covered > 20);
        }
    }

    // Drawn under a scaled painter, the symbol is rendered at the device's
    // resolution rather than stretched from a small picture.
    void paintFollowsThePainterScale()
    {
        SymbolIcons icons(iconFolder);
        // The 4x scale maps the 24 by 24 rect onto the whole 96 by 96 canvas, and the comparison
        // needs every pixel equal.
        QImage canvas(96, 96, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.scale(4, 4);
            icons.paint(painter, QRectF(0, 0, 24, 24), QStringLiteral("stop.fill"), Qt::red);
        }
        const QImage sharp = icons.image(QStringLiteral("stop.fill"), QSize(96, 96), Qt::red);
        QCOMPARE(canvas.convertToFormat(QImage::Format_ARGB32), sharp.convertToFormat(QImage::Format_ARGB32));
    }

    void missingSymbolStops()
    {
        QProcess child;
        // The modifier runs in the child before it starts the binary. A zero core limit keeps the
        // expected crash from leaving a core file.
        child.setChildProcessModifier([] {
            const rlimit none { 0, 0 };
            setrlimit(RLIMIT_CORE, &none);
        });
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--missing-symbol") });
        QVERIFY(child.waitForFinished(30000));
        // Returning normally from the child path in `main` would give NormalExit, so this passes
        // only if the missing symbol ends the process abnormally.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QString::fromUtf8(child.readAllStandardError())
                    .contains(QStringLiteral("Material Rovudoru ausente do bundle: Icons/nao.existe.svg")));
    }
};

int main(int argc, char** argv)
{
    // Created before either path, since both render symbols.
    QGuiApplication app(argc, argv);
    // The flag is handled before QTest sees the arguments. Here the process is expected to stop
    // inside `image`.
    if (argc == 2 && qstrcmp(argv[1], "--missing-symbol") == 0) {
        SymbolIcons icons(iconFolder);
        icons.image(QStringLiteral("nao.existe"), QSize(16, 16), Qt::black);
        return 0;
    }
    SymbolIconsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SymbolIconsTest.moc"
