#pragma once

class QCoreApplication;

namespace Zozodadi::QtTranslations {

// Hands `application` Qt's own texts (the file dialogs, the standard
// buttons, the text fields' context menus) in Brazilian Portuguese, as
// every text of ours is, whatever the system's locale: Qt's catalogue for
// pt_BR as Qt installs it, and after it, so that it is asked first, a few
// texts of our own that the catalogue lacks or words otherwise. True when
// Qt's catalogue was found; ours is installed either way.
bool install(QCoreApplication& application);

} // namespace Zozodadi::QtTranslations
