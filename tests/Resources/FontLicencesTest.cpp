// The faces of the resource bundle's Fonts/ folder as the build makes them,
// read against the licence files beside them: each face ships with the
// licence its own name table says it was released under, and a face we
// changed (converted, its figures reworked) bears none of the names its
// licence reserves for the original, but a family name of ours.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// Far above any face or licence file the bundle holds: a larger file is no
// font of ours.
constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

// The name table's records this test reads.
enum NameId : quint16 {
    Copyright = 0,
    Family = 1,
    UniqueId = 3,
    FullName = 4,
    PostScriptName = 6,
    LicenceNotice = 13,
    LicenceUrl = 14,
    TypographicFamily = 16,
    MacintoshFullName = 18,
    PostScriptCidName = 20,
    WwsFamily = 21,
    VariationsPrefix = 25,
};

// The names that say which face it is, as a user or a program picks it.
constexpr std::array faceNameIds { Family, UniqueId, FullName, PostScriptName, TypographicFamily, MacintoshFullName,
    PostScriptCidName, WwsFamily, VariationsPrefix };
constexpr std::array familyIds { Family, TypographicFamily, WwsFamily };
// Where a face states its copyright and licence, reserved names included.
constexpr std::array noticeIds { Copyright, LicenceNotice, LicenceUrl };

// The names our modified faces take: families "Zozodadi <what it sets>",
// and the other names made from them.
const QString ourFamily = QStringLiteral("Zozodadi ");
const QString ourName = QStringLiteral("Zozodadi");

QString fontsFolder()
{
    return QStringLiteral(ZOZODADI_APP_DIR "/Resources/Zozodadi_Zozodadi.bundle/Fonts");
}

QString fontsPath(const QString& name)
{
    return fontsFolder() + QLatin1Char('/') + name;
}

QStringList faceFiles()
{
    return QDir(fontsFolder()).entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
}

// A family's faces ("ZozodadiSerif-Bold.ttf") share one licence file
// ("ZozodadiSerif-LICENSE.txt").
QString licenceFileOf(const QString& face)
{
    return face.section(QLatin1Char('-'), 0, 0) + QStringLiteral("-LICENSE.txt");
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (file.size() > maxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

struct Name {
    quint16 id;
    QString text;
};

// The records of a face's name table; none if the table is cut short.
QList<Name> nameRecords(const QString& face)
{
    const QByteArray table = QRawFont(face, 12).fontTable("name");
    const auto word = [&table](qsizetype at) { return qFromBigEndian<quint16>(table.constData() + at); };
    if (table.size() < 6)
        return {};
    const qsizetype count = word(2);
    const qsizetype storage = word(4);
    QList<Name> names;
    for (qsizetype record = 6; record < 6 + 12 * count; record += 12) {
        if (record + 12 > table.size())
            return {};
        const quint16 platform = word(record);
        const qsizetype length = word(record + 8);
        const qsizetype at = storage + word(record + 10);
        if (at + length > table.size())
            return {};
        const QByteArray bytes = table.mid(at, length);
        // Macintosh names are in Mac Roman, whose first half is ASCII, all
        // a name compared here needs; the others in UTF-16.
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        names.append({ word(record + 6), platform == 1 ? QString::fromLatin1(bytes) : QString(utf16(bytes)) });
    }
    return names;
}

template <std::size_t N> bool isOneOf(const std::array<NameId, N>& ids, quint16 id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

template <std::size_t N> QString joined(const QList<Name>& names, const std::array<NameId, N>& ids)
{
    QStringList texts;
    for (const Name& name : names) {
        if (isOneOf(ids, name.id))
            texts.append(name.text);
    }
    return texts.join(QLatin1Char('\n'));
}

// The licences a text names, each by one name.
QStringList licencesNamed(const QString& text)
{
    static const std::array<std::pair<QString, QRegularExpression>, 3> licences { {
        { QStringLiteral("SIL Open Font License"),
            QRegularExpression(
                QStringLiteral("Open Font License|\\bOFL\\b"), QRegularExpression::CaseInsensitiveOption) },
        { QStringLiteral("Apache License"),
            QRegularExpression(
                QStringLiteral("Apache License|\\bApache-2"), QRegularExpression::CaseInsensitiveOption) },
        { QStringLiteral("GNU General Public License"),
            QRegularExpression(QStringLiteral("General Public License|\\bGPL\\b")) },
    } };
    QStringList named;
    for (const auto& [name, pattern] : licences) {
        if (text.contains(pattern))
            named.append(name);
    }
    return named;
}

struct Reserved {
    QStringList names;
    // Mentions of reserved names in a wording this reader does not know:
    // a name could hide in them.
    QStringList unreadable;
};

// The Reserved Font Names a licence declares, in the ways licences write
// them: after the copyright line ("with Reserved Font Names "A" and "B"") or
// as a sentence of their own (""A" is a Reserved Font Name"). The licence's
// own wording of the term, its definition and the condition on it, declares
// none.
Reserved reservedNames(const QString& licence)
{
    const QString text = licence.simplified();
    static const QRegularExpression mention(
        QStringLiteral("Reserved Font Names?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wording(QStringLiteral("^([\"”]? refers to|\\(s\\))"));
    static const QRegularExpression listed(
        QStringLiteral("^\\s*:?\\s*((?:[\"“'‘][^\"“”'‘’]+[\"”'’](?:\\s*,?\\s+and\\s+|\\s*,\\s*)?)+)"));
    static const QRegularExpression quoted(QStringLiteral("[\"“'‘]([^\"“”'‘’]+)[\"”'’]"));
    static const QRegularExpression named(
        QStringLiteral("[\"“'‘]([^\"“”'‘’]+)[\"”'’]\\s+(?:is|are)\\s+(?:a\\s+|the\\s+)?$"));
    Reserved reserved;
    for (const QRegularExpressionMatch& found : mention.globalMatch(text)) {
        const QString after = text.mid(found.capturedEnd());
        const QString before = text.left(found.capturedStart());
        if (after.contains(wording))
            continue;
        if (const QRegularExpressionMatch list = listed.match(after); list.hasMatch()) {
            for (const QRegularExpressionMatch& name : quoted.globalMatch(list.captured(1)))
                reserved.names.append(name.captured(1));
        } else if (const QRegularExpressionMatch single = named.match(before); single.hasMatch()) {
            reserved.names.append(single.captured(1));
        } else {
            reserved.unreadable.append(text.mid(qMax(0, found.capturedStart() - 40), 100));
        }
    }
    return reserved;
}

// Whether a name bears a reserved one, in any case, and with its spaces
// squeezed out as PostScript names have them.
bool bears(const QString& name, const QString& reserved)
{
    const auto squeezed = [](QString text) { return text.remove(QLatin1Char(' ')); };
    return name.contains(reserved, Qt::CaseInsensitive)
        || squeezed(name).contains(squeezed(reserved), Qt::CaseInsensitive);
}

// Whether a face is, byte for byte, one a font package installed: the
// original itself, which bears its own names by right.
bool isPackagedFace(const QString& path)
{
    const std::optional<QByteArray> face = readAll(path);
    if (!face)
        return false;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("fonts"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            if (files.fileInfo().size() == face->size() && readAll(files.filePath()) == face)
                return true;
        }
    }
    return false;
}

} // namespace

class FontLicencesTest : public QObject {
    Q_OBJECT

private:
    static void addFaceRows()
    {
        QTest::addColumn<QString>("face");
        for (const QString& face : faceFiles())
            QTest::newRow(qPrintable(face)) << face;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!faceFiles().isEmpty(), qPrintable(QStringLiteral("no faces in %1").arg(fontsFolder())));
    }

    void reservedNamesAreRead_data()
    {
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("readable");
        QTest::newRow("after the copyright")
            << QStringLiteral("Copyright 2010 The Sample Authors (https://example.org), with Reserved Font Name "
                              "\"Sample Serif\".")
            << QStringList { QStringLiteral("Sample Serif") } << true;
        QTest::newRow("two, in single quotes")
            << QStringLiteral("Copyright 2014 Maker, with Reserved Font Names 'Sample' and 'Sample Pro'.")
            << QStringList { QStringLiteral("Sample"), QStringLiteral("Sample Pro") } << true;
        QTest::newRow("a list") << QStringLiteral("with Reserved Font Names “A”, “B”, and “C”. Permission")
                                << QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }
                                << true;
        QTest::newRow("a sentence of its own")
            << QStringLiteral("Comment: \"Sample Serif\" is a Reserved Font Name for this Font Software.")
            << QStringList { QStringLiteral("Sample Serif") } << true;
        QTest::newRow("over packaging lines")
            << QStringLiteral("Copyright: 2012 Maker, with Reserved\n Font Name\n \"Sample\".")
            << QStringList { QStringLiteral("Sample") } << true;
        QTest::newRow("the licence's own wording")
            << QStringLiteral("\"Reserved Font Name\" refers to any names specified as such after the copyright "
                              "statement(s).\n Reserved Font Name refers to any names\n 3) No Modified Version of "
                              "the Font Software may use the Reserved Font Name(s) unless explicit written "
                              "permission is granted")
            << QStringList {} << true;
        QTest::newRow("unquoted") << QStringLiteral("Copyright 2010 Maker, with Reserved Font Name Sample.")
                                  << QStringList {} << false;
    }
    void reservedNamesAreRead()
    {
        QFETCH(QString, licence);
        QFETCH(QStringList, names);
        QFETCH(bool, readable);
        const Reserved reserved = reservedNames(licence);
        QCOMPARE(reserved.names, names);
        QCOMPARE(reserved.unreadable.isEmpty(), readable);
    }

    // Fonts/ holds faces and their licence files, nothing else: each face
    // has its family's licence beside it, and a licence file no face is
    // left of (an earlier build's) would speak of a face not bundled.
    void everyFaceHasItsLicenceFile()
    {
        const QStringList faces = faceFiles();
        QStringList licences;
        for (const QString& face : faces) {
            const QString licence = licenceFileOf(face);
            QVERIFY2(QFile::exists(fontsPath(licence)), qPrintable(face + QStringLiteral(": no ") + licence));
            if (!licences.contains(licence))
                licences.append(licence);
        }
        QStringList expected = faces + licences;
        expected.sort();
        QCOMPARE(QDir(fontsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    }

    // The licence file beside a face names each licence the face's own
    // notices name: a file left from another licence than the face's is not
    // its licence.
    void licenceFileNamesTheFacesLicence_data() { addFaceRows(); }
    void licenceFileNamesTheFacesLicence()
    {
        QFETCH(QString, face);
        const QList<Name> names = nameRecords(fontsPath(face));
        QVERIFY2(!names.isEmpty(), qPrintable(face + QStringLiteral(": no name table")));
        const QStringList stated = licencesNamed(joined(names, noticeIds));
        QVERIFY2(!stated.isEmpty(), qPrintable(face + QStringLiteral(" names no licence")));
        const QString licenceFile = licenceFileOf(face);
        const std::optional<QByteArray> licence = readAll(fontsPath(licenceFile));
        QVERIFY2(licence, qPrintable(licenceFile));
        const QStringList named = licencesNamed(QString::fromUtf8(*licence));
        for (const QString& licenceName : stated) {
            QVERIFY2(named.contains(licenceName),
                qPrintable(QStringLiteral("%1 is under the %2; %3 names %4")
                               .arg(face, licenceName, licenceFile, named.join(QStringLiteral(", ")))));
        }
    }

    // A face we changed is a modified version of it: it bears none of the
    // names the face's licence reserves, neither in its name table nor in
    // its PostScript outlines' own names, and every name that says which
    // face it is is one of ours (a PostScript name left as "LinLibertineO"
    // is still the original's). The face as its package installed it bears
    // its names by right.
    void changedFaceBearsNoReservedName_data() { addFaceRows(); }
    void changedFaceBearsNoReservedName()
    {
        QFETCH(QString, face);
        const QString path = fontsPath(face);
        if (isPackagedFace(path))
            return;
        const QList<Name> names = nameRecords(path);
        QVERIFY2(!names.isEmpty(), qPrintable(face + QStringLiteral(": no name table")));
        const std::optional<QByteArray> licence = readAll(fontsPath(licenceFileOf(face)));
        QVERIFY2(licence, qPrintable(licenceFileOf(face)));
        const Reserved reserved
            = reservedNames(QString::fromUtf8(*licence) + QLatin1Char('\n') + joined(names, noticeIds));
        QVERIFY2(reserved.unreadable.isEmpty(),
            qPrintable(face + QStringLiteral(": a reserved name not read in «")
                + reserved.unreadable.join(QStringLiteral("», «")) + QStringLiteral("»")));

        const QString faceNames = joined(names, faceNameIds);
        const QString outlineNames = QString::fromLatin1(QRawFont(path, 12).fontTable("CFF "));
        for (const QString& name : reserved.names) {
            QVERIFY2(!bears(faceNames, name),
                qPrintable(QStringLiteral("%1 bears the reserved name «%2»: %3")
                               .arg(face, name, QString(faceNames).replace(QLatin1Char('\n'), QStringLiteral(" | ")))));
            QVERIFY2(!bears(outlineNames, name),
                qPrintable(QStringLiteral("%1's outlines bear the reserved name «%2»").arg(face, name)));
        }
        for (const Name& name : names) {
            if (!isOneOf(faceNameIds, name.id))
                continue;
            const bool ours
                = isOneOf(familyIds, name.id) ? name.text.startsWith(ourFamily) : name.text.contains(ourName);
            QVERIFY2(ours,
                qPrintable(
                    QStringLiteral("%1: name %2, «%3», is not one of ours").arg(face).arg(name.id).arg(name.text)));
        }
    }
};

QTEST_MAIN(FontLicencesTest)
#include "FontLicencesTest.moc"
