#include "Desktop/SafeFileName.h"

#include <QChar>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace Zozodadi {

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    }
    return true;
}

QString safeFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    if (!isSafeFileName(name))
        return {};
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + name + suffix;
}

namespace {

// Letters and symbols drawn as nothing at all, which a name made of them
// alone would hide behind: the Hangul fillers, the blank Braille cell and
// the Khmer inherent vowels.
bool isFiller(char32_t c)
{
    switch (c) {
    case 0x115F:
    case 0x1160:
    case 0x17B4:
    case 0x17B5:
    case 0x2800:
    case 0x3164:
    case 0xFFA0:
        return true;
    default:
        return false;
    }
}

bool hidesItself(QChar::Category category)
{
    switch (category) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString visibleFileName(const QString& name)
{
    QString visible;
    visible.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        // A half of a pair without its other half stays a surrogate, whose
        // category drops it.
        char32_t c = unit.unicode();
        const bool pair = unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(unit, name.at(i + 1));
        if (!isFiller(c) && !hidesItself(QChar::category(c)))
            visible += pair ? name.mid(i, 2) : QString(unit);
        if (pair)
            ++i;
    }
    return visible;
}

QString proposedFileName(const QString& title, const QString& extension, const QString& fallback)
{
    // A title may hold what a file name cannot, or what would make the name
    // read otherwise than it is.
    QString name = visibleFileName(title);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == u'.' || name.at(start).isSpace()))
        ++start;
    const QString ending = QLatin1Char('.') + extension;
    name = fittingBytes(name.mid(start), maximumFileNameBytes - ending.toUtf8().size()).trimmed();
    if (name.isEmpty())
        name = fallback;
    return name + ending;
}

QString fittingBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    qsizetype fits = 0;
    qsizetype used = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        used += QStringView(text).sliced(fits, end - fits).toUtf8().size();
        if (used > bytes)
            break;
        fits = end;
    }
    if (fits > 0)
        return text.left(fits);
    used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += QStringView(text).sliced(i, units).toUtf8().size();
        if (used > bytes)
            return text.left(i);
        i += units;
    }
    return text;
}

} // namespace Zozodadi
