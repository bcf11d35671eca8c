/*
 * Answers the FilePanels requests with modal Qt file dialogs placed over the active window.
 * offer() turns the requested content types into MIME filters and leaves out inode/ types. save()
 * returns the first path chosen, or nothing when the dialog is cancelled. open() returns every
 * path chosen. When packages are to be picked as files, it uses Qt's own dialog in folder mode.
 */
#include "Views/DialogFilePanels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>

namespace Zozodadi {

namespace {

void offer(QFileDialog& dialog, const QStringList& contentTypes)
{
    QStringList types;
    for (const QString& type : contentTypes) {
        // A package type is no file type the dialog knows.
        if (!type.startsWith(QLatin1String("inode/")))
            types.append(type);
    }
    // When every type was left out, or none was given, no filter is set and the dialog keeps its
    // default filter.
    if (!types.isEmpty())
        dialog.setMimeTypeFilters(types);
}

} // namespace

std::optional<QString> DialogFilePanels::save(const SavePanelOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    // A read-only dialog offers no way to create folders.
    if (!options.canCreateFolders)
        dialog.setOption(QFileDialog::ReadOnly, true);
    offer(dialog, options.contentTypes);
    dialog.selectFile(options.suggestedName);
    // A cancelled dialog, or one accepted with nothing selected, gives no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList DialogFilePanels::open(const OpenPanelOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (options.packagesAsFiles) {
        // Packages are folders: the dialog picks folders, our own dialog so
        // that several can be picked at once.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setNameFilter(QStringLiteral("Cadernos Zozodadi (*.zozodadi)"));
        if (options.allowsMultipleSelection) {
            // Directory mode picks one folder. Widening the item views of the non-native dialog
            // lets several folders be selected together.
            for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    } else {
        dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        offer(dialog, options.contentTypes);
    }
    // A cancelled dialog gives an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace Zozodadi
