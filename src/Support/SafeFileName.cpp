#include "Support/SafeFileName.h"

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
