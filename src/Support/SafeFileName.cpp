/*
 * Checks that a name can stand as one path component, joins a checked name onto a folder, and
 * strips control, format, surrogate and line or paragraph separator characters from a name.
 */
#include "Support/SafeFileName.h"

#include <QChar>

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

// An unsafe name gives an empty string; a folder already ending in "/" gets no second one, so
// ("a/", "b", ".txt") gives "a/b.txt".
QString safeFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    if (!isSafeFileName(name))
        return {};
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + name + suffix;
}

QString visibleFileName(const QString& name)
{
    QString visible;
    visible.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        // A half of a pair without its other half stays a surrogate, whose
        // category drops it.
        char32_t c = unit.unicode();
        // A high surrogate followed by a low one is classified as one code point, kept or dropped
        // as a pair, and its second half is then skipped.
        const bool pair = unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(unit, name.at(i + 1));
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            break;
        default:
            visible += pair ? name.mid(i, 2) : QString(unit);
        }
        if (pair)
            ++i;
    }
    return visible;
}
