#include "Desktop/SafeFileName.h"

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
