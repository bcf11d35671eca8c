#include "Views/Shared/DialogFilePanels.h"

#include "DazizivTelemetry/DocumentsFolder.h"
#include "Look/Icons/IconArt.h"
#include "Models/NotebookFiles.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace Zozodadi {

namespace {

const QString packageFilter = QStringLiteral("Cadernos Zozodadi (*.zozodadi)");
const QString packageKind = QStringLiteral("Caderno Zozodadi");

bool isPackage(const QFileInfo& info)
{
    return info.isDir() && NotebookFiles::isPackageName(info.fileName());
}

bool isPackage(const QString& path)
{
    return isPackage(QFileInfo(path));
}

// The package that `folder` is, or lies inside; none outside every package.
std::optional<QString> packageHolding(const QString& folder)
{
    return NotebookFiles::enclosingPackage(QDir(folder).filePath(QStringLiteral("x")));
}

// What the dialogs show of a package: the notebook document's picture and
// its kind, as for any one document; every other item as the system shows
// it. The file system model asks from its own thread, so the picture is
// drawn once, beforehand, on the main thread.
class PackageIcons : public QAbstractFileIconProvider {
public:
    PackageIcons()
    {
        for (const int side : { 16, 24, 32, 48, 64, 128 })
            m_document.addPixmap(
                QPixmap::fromImage(QImage::fromData(IconArt::png(IconArt::documentIcon(side), side), "png")));
    }

    // Made on the main thread on first use; it must outlive every model
    // that holds it, the dialogs' included.
    static PackageIcons& shared()
    {
        static PackageIcons* icons = new PackageIcons;
        return *icons;
    }

    QIcon icon(IconType type) const override { return m_base.icon(type); }
    QIcon icon(const QFileInfo& info) const override { return isPackage(info) ? m_document : m_base.icon(info); }
    QString type(const QFileInfo& info) const override { return isPackage(info) ? packageKind : m_base.type(info); }
    void setOptions(Options options) override { m_base.setOptions(options); }
    Options options() const override { return m_base.options(); }

private:
    QFileIconProvider m_base;
    QIcon m_document;
};

// The size a panel opens at, cut to the screen where it must: Qt's own
// opens at about 640 x 410, where its detail view cuts the size, type and
// date of a file to "780...tes" and "Do...DF".
constexpr QSize panelSize { 900, 560 };

// Every column of the detail view but the name as wide as what it says;
// the name takes the rest, and where the panel is too narrow for all of
// them the list scrolls sideways rather than cutting a word. The dialog
// makes its views when it is first shown (none when the desktop's own is
// used): they are fitted then.
class ColumnFit : public QObject {
public:
    explicit ColumnFit(QFileDialog* dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* tree = watched->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = tree->header();
            header->setStretchLastSection(false);
            header->setMinimumSectionSize(header->fontMetrics().averageCharWidth() * 12);
            for (int column = 0; column < header->count(); ++column)
                header->setSectionResizeMode(
                    column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        }
        return false;
    }
};

void fitColumns(QFileDialog& dialog)
{
    dialog.resize(dialog.sizeHint().expandedTo(panelSize));
    new ColumnFit(&dialog);
}

// A file dialog of our own (never the desktop's, which would browse into
// packages) in which a package is one item: shown with its document
// picture, picked by a double click or Return like a file, never entered,
// whichever way the user tries (the folder list, the path typed, the places
// and history); and no place inside a package can be chosen to save.
class PackageDialog : public QFileDialog {
public:
    PackageDialog(QWidget* parent, const QString& title, AcceptMode mode)
        : QFileDialog(parent, title)
    {
        setOption(DontUseNativeDialog, true);
        fitColumns(*this);
        setAcceptMode(mode);
        setFileMode(mode == AcceptSave ? AnyFile : ExistingFile);
        setNameFilter(packageFilter);
        setIconProvider(&PackageIcons::shared());
        if (auto* model = findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::rootPathChanged, this, &PackageDialog::leavePackage);
        for (const char* name : { "listView", "treeView" }) {
            if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
                view->installEventFilter(this);
                view->viewport()->installEventFilter(this);
                m_views.append(view);
            }
        }
        if (auto* list = findChild<QListView*>(QStringLiteral("listView")))
            connect(
                list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PackageDialog::showPackageNames);
    }

    void accept() override
    {
        if (acceptMode() == AcceptSave) {
            acceptSave();
            return;
        }
        const QStringList chosen = chosenHere();
        if (std::any_of(chosen.cbegin(), chosen.cend(), [](const QString& path) { return isPackage(path); })
            && std::none_of(chosen.cbegin(), chosen.cend(),
                [](const QString& path) { return QFileInfo(path).isDir() && !isPackage(path); })) {
            // Packages (and files) as they are; the dialog would browse into them.
            m_chosen = chosen;
            QDialog::accept();
            return;
        }
        m_chosen = chosen;
        QFileDialog::accept();
    }

    // What the user chose, once the dialog is accepted.
    QStringList chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        for (QAbstractItemView* view : std::as_const(m_views)) {
            if (event->type() == QEvent::MouseButtonDblClick && watched == view->viewport()) {
                const auto* click = static_cast<QMouseEvent*>(event);
                if (pick(view->indexAt(click->position().toPoint())))
                    return true;
            } else if (event->type() == QEvent::KeyPress && watched == view) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pick(view->currentIndex()))
                    return true;
            }
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // What the dialog says was chosen. A whole path typed in the name field
    // has it take every folder on the way for a choice of its own ("/",
    // "/home", …), which would have it enter the first: those go, the
    // entries of the folder shown stay. Not for a path that leads into a
    // package, which the dialog leads the user out of.
    QStringList chosenHere() const
    {
        QStringList chosen = selectedFiles();
        if (std::any_of(chosen.cbegin(), chosen.cend(),
                [](const QString& path) { return NotebookFiles::enclosingPackage(path).has_value(); }))
            return chosen;
        const QString shown = directory().absolutePath();
        QStringList here = chosen;
        here.removeIf([&](const QString& path) { return QFileInfo(path).absolutePath() != shown; });
        return here.isEmpty() ? chosen : here;
    }

    // A package activated in a list is chosen like a file; false for any
    // other item, which the dialog handles itself.
    bool pick(const QModelIndex& index)
    {
        if (!index.isValid() || !isPackage(index.data(QFileSystemModel::FilePathRole).toString()))
            return false;
        accept();
        return true;
    }

    // The name field says where to save: the list's selection, which the
    // dialog would rather take, may still hold a row that typing passed by.
    // A chosen package is shown in the field too (showPackageNames).
    QString saveTarget() const
    {
        QLineEdit* field = nameField();
        QString typed = field ? field->text().trimmed() : QString();
        if (typed.size() > 1 && typed.startsWith(QLatin1Char('"')) && typed.endsWith(QLatin1Char('"')))
            typed = typed.mid(1, typed.size() - 2);
        if (typed.isEmpty()) {
            const QStringList selected = selectedFiles();
            return selected.isEmpty() ? QString() : selected.constFirst();
        }
        return QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed));
    }

    void acceptSave()
    {
        QString target = saveTarget();
        if (target.isEmpty())
            return;
        // A plain folder is gone into, as the dialog does.
        if (QFileInfo(target).isDir() && !isPackage(target)) {
            setDirectory(target);
            if (QLineEdit* field = nameField())
                field->clear();
            return;
        }
        const QString given = target;
        // The name the package will bear.
        if (!NotebookFiles::isPackageName(target))
            target += QLatin1Char('.') + NotebookFiles::extension;
        if (const std::optional<QString> outer = NotebookFiles::enclosingPackage(target)) {
            QMessageBox::warning(this, windowTitle(), NotebookFiles::insidePackageText(*outer));
            return;
        }
        if (QFileInfo::exists(target)
            && QMessageBox::warning(this, windowTitle(),
                   QStringLiteral("“%1” já existe. Deseja substituí-lo?").arg(QFileInfo(target).fileName()),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
            return;
        m_chosen = { given };
        QDialog::accept();
    }

    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // Whatever way the dialog came to show a package's contents, it goes
    // back to the folder that holds the package, with the package chosen.
    void leavePackage(const QString& root)
    {
        const std::optional<QString> package = packageHolding(root);
        if (!package)
            return;
        // Not while the dialog is still changing its folder.
        QTimer::singleShot(0, this, [this, package = *package] {
            setDirectory(QFileInfo(package).absolutePath());
            selectFile(QFileInfo(package).fileName());
            // Also while the user is typing in the name field, which the
            // dialog would leave as it was.
            if (QLineEdit* field = nameField())
                field->setText(QFileInfo(package).fileName());
        });
    }

    // The name field shows chosen packages as it shows chosen files, so
    // that it says what Open or Save will take.
    void showPackageNames()
    {
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        QLineEdit* field = nameField();
        if (!list || !field || field->hasFocus())
            return;
        QStringList names;
        bool packages = false;
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
            const QFileInfo info(row.data(QFileSystemModel::FilePathRole).toString());
            packages = packages || isPackage(info);
            if (!info.isDir() || isPackage(info))
                names.append(info.fileName());
        }
        if (!packages)
            return;
        if (names.size() > 1) {
            for (QString& each : names)
                each = QLatin1Char('"') + each + QLatin1Char('"');
        }
        field->setText(names.join(QLatin1Char(' ')));
    }

    QList<QPointer<QAbstractItemView>> m_views;
    QStringList m_chosen;
};

bool offersPackages(const QStringList& contentTypes)
{
    return contentTypes.contains(NotebookFiles::contentType);
}

// Where the folder last used for a kind of file is kept: one key per set
// of content types, in any order.
QString lastFolderKey(QStringList contentTypes)
{
    contentTypes.sort();
    contentTypes.removeDuplicates();
    return QStringLiteral("lastFolders/")
        + QString::fromLatin1(QUrl::toPercentEncoding(contentTypes.join(QLatin1Char(' '))));
}

} // namespace

DialogFilePanels::DialogFilePanels(std::shared_ptr<QSettings> settings)
    : m_settings(settings ? std::move(settings)
                          : std::make_shared<QSettings>(QStringLiteral("studio.daziziv"), QStringLiteral("zozodadi")))
{
}

QString DialogFilePanels::startFolder(const QStringList& contentTypes) const
{
    const QString last = m_settings->value(lastFolderKey(contentTypes)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return DazizivTelemetry::documentsFolder();
}

void DialogFilePanels::remember(const QStringList& contentTypes, const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    m_settings->setValue(lastFolderKey(contentTypes), QFileInfo(chosen).absolutePath());
}

std::optional<QString> DialogFilePanels::save(const SavePanelOptions& options)
{
    const auto prepare = [&](QFileDialog& dialog) {
        if (!options.canCreateFolders)
            dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setDirectory(startFolder(options.contentTypes));
        dialog.selectFile(options.suggestedName);
    };
    const auto first = [&](const QStringList& chosen) -> std::optional<QString> {
        if (chosen.isEmpty())
            return std::nullopt;
        remember(options.contentTypes, chosen.constFirst());
        return chosen.constFirst();
    };
    if (offersPackages(options.contentTypes)) {
        PackageDialog dialog(QApplication::activeWindow(), options.title, QFileDialog::AcceptSave);
        prepare(dialog);
        return dialog.exec() == QDialog::Accepted ? first(dialog.chosen()) : std::nullopt;
    }
    QFileDialog dialog(QApplication::activeWindow(), options.title);
    fitColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FilePanels::nameFilters(options.contentTypes));
    prepare(dialog);
    return dialog.exec() == QDialog::Accepted ? first(dialog.selectedFiles()) : std::nullopt;
}

QStringList DialogFilePanels::open(const OpenPanelOptions& options)
{
    const QFileDialog::FileMode mode
        = options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
    const auto chosen = [&](const QStringList& paths) {
        if (!paths.isEmpty())
            remember(options.contentTypes, paths.constFirst());
        return paths;
    };
    if (options.packagesAsFiles) {
        PackageDialog dialog(QApplication::activeWindow(), options.title, QFileDialog::AcceptOpen);
        dialog.setFileMode(mode);
        dialog.setDirectory(startFolder(options.contentTypes));
        return dialog.exec() == QDialog::Accepted ? chosen(dialog.chosen()) : QStringList();
    }
    QFileDialog dialog(QApplication::activeWindow(), options.title);
    fitColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilters(FilePanels::nameFilters(options.contentTypes));
    dialog.setDirectory(startFolder(options.contentTypes));
    return dialog.exec() == QDialog::Accepted ? chosen(dialog.selectedFiles()) : QStringList();
}

} // namespace Zozodadi
