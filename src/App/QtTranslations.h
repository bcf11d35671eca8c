#pragma once

class QCoreApplication;
class QLocale;

namespace Zozodadi::QtTranslations {

// Loads Qt's own texts (the file dialogs, the standard buttons, the text
// fields' context menus) in the language of `locale`, from the catalogues
// Qt installs, and hands them to `application`. Our own texts are
// Portuguese whatever the locale; Qt's would otherwise stay English. A
// locale Qt has no catalogue for leaves them English. True when a
// catalogue was installed.
bool install(QCoreApplication& application, const QLocale& locale);

} // namespace Zozodadi::QtTranslations
