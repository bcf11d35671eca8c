#include "App/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Zozodadi::QtTranslations {

bool install(QCoreApplication& application, const QLocale& locale)
{
    // "qt" names every catalogue of Qt's modules at once (qtbase,
    // qtmultimedia, ...); it is tried for each of the locale's languages in
    // turn, "pt_BR" before "pt".
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace Zozodadi::QtTranslations
