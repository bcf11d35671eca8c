#include "Look/BundledFonts.h"

#include "Desktop/AppResources.h"
#include "Look/Theme.h"

#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <future>

using namespace Zozodadi;

class BundledFontsTest : public QObject {
    Q_OBJECT
private:
    static QString bundledFonts() { return AppResources::resource(QStringLiteral("Fonts")); }

    static QString bundledFile(const QString& name) { return bundledFonts() + QLatin1Char('/') + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDir(bundledFonts()).exists(),
            qPrintable(
                QStringLiteral("no Fonts folder in %1: build the resources first").arg(AppResources::bundle().path())));
    }

    // Every face file of the bundle registers, and each belongs to one of the
    // families the theme names.
    void everyBundledFaceRegisters()
    {
        const QStringList files
            = QDir(bundledFonts())
                  .entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 7);
        QCOMPARE(BundledFonts::registerFolder(bundledFonts()), files);
        const QStringList families { Theme::titleFamily, Theme::textFamily, Theme::monospacedFamily,
            Theme::serifFamily };
        for (const QString& file : files) {
            const QRawFont raw(bundledFile(file), 12);
            QVERIFY2(raw.isValid(), qPrintable(file));
            QVERIFY2(families.contains(raw.familyName()), qPrintable(file + QLatin1String(": ") + raw.familyName()));
        }
    }

    void secondRegistrationIsSilent()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        BundledFonts::registerFonts();
        QVERIFY(BundledFonts::registerFolder(bundledFonts()).isEmpty());
    }

    // The registration on a worker starts only once fontconfig's
    // configuration, read on a thread of its own, is in: asked before,
    // fontconfig would read a second one beside it.
    void backgroundRegistrationWaitsForTheConfiguration()
    {
        std::promise<void> configuration;
        QFuture<void> registering = BundledFonts::registerFontsInBackground(configuration.get_future().share());
        QTest::qWait(100);
        QVERIFY(!registering.isFinished());
        configuration.set_value();
        registering.waitForFinished();
        QVERIFY(registering.isFinished());
    }

    void facesResolveToTheirFamilies_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("weight");
        QTest::newRow("title") << Theme::title(28) << QString(Theme::titleFamily) << false << int(QFont::Normal);
        QTest::newRow("title-italic") << Theme::titleItalic(28) << QString(Theme::titleFamily) << true
                                      << int(QFont::Normal);
        QTest::newRow("text-regular") << Theme::text() << QString(Theme::textFamily) << false << int(QFont::Normal);
        QTest::newRow("text-medium") << Theme::text(12, QFont::Medium) << QString(Theme::textFamily) << false
                                     << int(QFont::Medium);
        QTest::newRow("text-semibold") << Theme::text(9, QFont::DemiBold) << QString(Theme::textFamily) << false
                                       << int(QFont::DemiBold);
        QTest::newRow("text-bold") << Theme::text(17, QFont::Bold) << QString(Theme::textFamily) << false
                                   << int(QFont::Bold);
        QTest::newRow("serif-regular") << Theme::serif(21) << QString(Theme::serifFamily) << false << int(QFont::Normal);
        QTest::newRow("serif-bold") << Theme::serif(39, QFont::Bold) << QString(Theme::serifFamily) << false
                                    << int(QFont::Bold);
        QTest::newRow("label") << Theme::label() << QString(Theme::textFamily) << false << int(QFont::Medium);
        QTest::newRow("monospaced") << Theme::monospaced(23) << QString(Theme::monospacedFamily) << false
                                    << int(QFont::Normal);
    }
    void facesResolveToTheirFamilies()
    {
        QFETCH(QFont, font);
        QFETCH(QString, family);
        QFETCH(bool, italic);
        QFETCH(int, weight);
        BundledFonts::registerFonts();
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.italic(), italic);
        QCOMPARE(info.weight(), weight);
        QCOMPARE(info.pixelSize(), font.pixelSize());
    }

    // Numbers and ids in the title face stand on lining figures: every digit
    // reaches from the baseline to about the capitals' height, so "c-1"
    // never reads "c-I" and no digit hangs below the line.
    void titleFaceHasLiningFigures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("regular") << QStringLiteral("ZozodadiTitle-Regular.ttf");
        QTest::newRow("italic") << QStringLiteral("ZozodadiTitle-Italic.ttf");
    }
    void titleFaceHasLiningFigures()
    {
        QFETCH(QString, file);
        const QRawFont raw(bundledFile(file), 100);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), QString(Theme::titleFamily));
        const auto ink = [&raw](QChar c) {
            const QList<quint32> glyph = raw.glyphIndexesForString(QString(c));
            return raw.pathForGlyph(glyph.first()).boundingRect();
        };
        const QRectF capital = ink(u'H');
        for (const QChar digit : QStringLiteral("0123456789")) {
            const QRectF figure = ink(digit);
            const QString which = file + u' ' + digit;
            QVERIFY2(figure.top() < capital.top() * 0.85,
                qPrintable(which + QStringLiteral(" stops short of the capitals")));
            // The face's lining 3, 5, 7 and 9 dip a little, its old-style
            // ones by a fifth of the size.
            QVERIFY2(figure.bottom() < 100 * 0.06, qPrintable(which + QStringLiteral(" falls below the baseline")));
        }
    }

    // The faces their packages draw in PostScript outlines are bundled in
    // TrueType outlines, which load several times faster glyph by glyph, and
    // under family names of their own; each copy draws as the packaged face
    // does: the same glyphs for the same text, the same advances, and
    // outlines within a thousandth of the em of the original's.
    void bundledCopiesDrawAsTheirOriginals_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("original");
        QTest::newRow("text") << QStringLiteral("ZozodadiText-Regular.ttf")
                              << QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf");
        QTest::newRow("text bold") << QStringLiteral("ZozodadiText-Bold.ttf")
                                   << QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Bold.otf");
        QTest::newRow("serif") << QStringLiteral("ZozodadiSerif-Regular.ttf")
                               << QStringLiteral("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf");
        QTest::newRow("title italic") << QStringLiteral("ZozodadiTitle-Italic.ttf")
                                      << QStringLiteral("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf");
    }
    void bundledCopiesDrawAsTheirOriginals()
    {
        QFETCH(QString, copy);
        QFETCH(QString, original);
        const qreal em = 1000;
        const QRawFont bundled(bundledFile(copy), em, QFont::PreferNoHinting);
        const QRawFont packaged(original, em, QFont::PreferNoHinting);
        QVERIFY2(bundled.isValid() && packaged.isValid(), qPrintable(copy + QLatin1String(", ") + original));
        QVERIFY(!bundled.fontTable("glyf").isEmpty());
        QVERIFY(bundled.fontTable("CFF ").isEmpty());
        QVERIFY(!packaged.fontTable("CFF ").isEmpty());
        QVERIFY(bundled.familyName() != packaged.familyName());

        // No digits: the title face's copy draws its lining figures for them.
        const QString sample = QStringLiteral("Ação, pães e óculos — «Já vêm!» Wyatt fê-lo às três?");
        const QList<quint32> glyphs = bundled.glyphIndexesForString(sample);
        QCOMPARE(glyphs, packaged.glyphIndexesForString(sample));
        const QList<QPointF> advances = bundled.advancesForGlyphIndexes(glyphs);
        const QList<QPointF> packagedAdvances = packaged.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QString which = copy + QStringLiteral(" '") + sample.at(i) + QLatin1Char('\'');
            QVERIFY2(qAbs(advances.at(i).x() - packagedAdvances.at(i).x()) < 0.01, qPrintable(which));
            const QRectF drawn = bundled.pathForGlyph(glyphs.at(i)).boundingRect();
            const QRectF meant = packaged.pathForGlyph(glyphs.at(i)).boundingRect();
            for (const qreal gap : { drawn.left() - meant.left(), drawn.top() - meant.top(),
                     drawn.right() - meant.right(), drawn.bottom() - meant.bottom() })
                QVERIFY2(qAbs(gap) <= em / 1000, qPrintable(which + QStringLiteral(" strays %1").arg(gap)));
        }
    }

    // Code is set character by character: the code face draws each typed
    // character's own glyph, never the arrow or sign its ligatures would
    // put in place of a sequence.
    void codeFaceSetsNoLigatures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("diagram edge") << QStringLiteral("A --> B");
        QTest::newRow("thick edge") << QStringLiteral("A ==> B");
        QTest::newRow("not equal") << QStringLiteral("a != b");
        QTest::newRow("arrow") << QStringLiteral("x -> y");
        QTest::newRow("comparison") << QStringLiteral("a <= b >= c");
        QTest::newRow("comment") << QStringLiteral("// nota");
    }
    void codeFaceSetsNoLigatures()
    {
        QFETCH(QString, code);
        BundledFonts::registerFonts();
        QTextLayout layout(code, Theme::monospaced(12));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName(), QString(Theme::monospacedFamily));
        QCOMPARE(runs.first().glyphIndexes(), runs.first().rawFont().glyphIndexesForString(code));
    }

    // The faces that set Portuguese text have its letters themselves, so no
    // substitute face shows through in the middle of a word.
    void facesHaveTheLanguagesLetters_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("serif regular") << QStringLiteral("ZozodadiSerif-Regular.ttf");
        QTest::newRow("serif bold") << QStringLiteral("ZozodadiSerif-Bold.ttf");
        QTest::newRow("title") << QStringLiteral("ZozodadiTitle-Regular.ttf");
        QTest::newRow("text") << QStringLiteral("ZozodadiText-Regular.ttf");
        QTest::newRow("text bold") << QStringLiteral("ZozodadiText-Bold.ttf");
    }
    void facesHaveTheLanguagesLetters()
    {
        QFETCH(QString, file);
        const QRawFont raw(bundledFile(file), 12);
        QVERIFY(raw.isValid());
        for (const QChar letter : QStringLiteral("áàâãçéêíóôõúüÁÀÂÃÇÉÊÍÓÔÕÚ·–—“”"))
            QVERIFY2(raw.supportsCharacter(letter), qPrintable(file + u' ' + letter));
    }

    // Only lower-case "ttf" and "otf" files register; a file that is no font
    // is logged by name and the ones after it still register.
    void fixtureFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString font = bundledFile(QStringLiteral("JetBrainsMono-Regular.ttf"));
        QVERIFY(QFile::copy(font, folder.filePath(QStringLiteral("Capital.TTF"))));
        QVERIFY(QFile::copy(font, folder.filePath(QStringLiteral("lower.ttf"))));
        QVERIFY(QFile::copy(font, folder.filePath(QStringLiteral("notes.txt"))));
        QFile broken(folder.filePath(QStringLiteral("broken.ttf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a font at all");
        broken.close();

        QTest::ignoreMessage(QtWarningMsg, "Zozodadi: falha ao registrar fonte broken.ttf");
        QCOMPARE(BundledFonts::registerFolder(folder.path()), QStringList { QStringLiteral("lower.ttf") });
    }

#ifdef QT_NO_DEBUG
    // A release build runs on without the folder, on substitute faces.
    void missingFolderRegistersNothing()
    {
        QVERIFY(BundledFonts::registerFolder(QStringLiteral("/nonexistent/Fonts")).isEmpty());
    }
#endif
};

QTEST_MAIN(BundledFontsTest)
#include "BundledFontsTest.moc"
