#include "App/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>

namespace Zozodadi::QtTranslations {

namespace {

struct Text {
    const char* context;
    const char* source;
    const char* portuguese;
};

// Qt's texts that still showed in English beside ours, or that Qt's own
// catalogue words otherwise. Matched by context and text alone: the note a
// text carries for translators changes between Qt releases.
constexpr std::array<Text, 5> texts { {
    // The file dialogs' type column and the drives of "Computador"; Qt's
    // catalogue has them only under the file system model's old context.
    { "QAbstractFileIconProvider", "Folder", "Pasta" },
    { "QAbstractFileIconProvider", "Drive", "Unidade" },
    { "QAbstractFileIconProvider", "Alias", "Atalho" },
    { "QAbstractFileIconProvider", "Unknown", "Desconhecido" },
    // A file is "arquivo": replaced as "-lo", as our own panels ask.
    { "QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 já existe.\nDeseja substituí-lo?" },
} };

class PortugueseTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (!context || !source)
            return {};
        for (const Text& text : texts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(source, text.source) == 0)
                return QString::fromUtf8(text.portuguese);
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool install(QCoreApplication& application)
{
    // "qt" names every catalogue of Qt's modules at once (qtbase,
    // qtmultimedia, ...).
    auto* catalogue = new QTranslator(&application);
    const bool found = catalogue->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(catalogue);
    else
        delete catalogue;
    // The translator installed last is asked first.
    QCoreApplication::installTranslator(new PortugueseTexts(&application));
    return found;
}

} // namespace Zozodadi::QtTranslations
