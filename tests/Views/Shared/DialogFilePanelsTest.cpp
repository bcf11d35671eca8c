#include "Views/Shared/DialogFilePanels.h"
#include "Views/Shared/ReviewGrab.h"

#include "Models/NotebookFiles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QTreeView>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

namespace {

// The real panels, driven the way a user drives them: each call of the
// panel runs its own modal loop, so the steps run from inside it and end by
// closing whatever they left open.
class PanelDriver {
public:
    using Steps = std::function<void(QFileDialog&)>;

    template <class Result, class Call> Result run(Call call, Steps steps)
    {
        QTimer::singleShot(0, [steps] {
            QFileDialog* dialog = nullptr;
            const bool up = QTest::qWaitFor(
                [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; },
                5000);
            if (!up || !dialog) {
                QFAIL("no file dialog was shown");
                return;
            }
            const auto close = qScopeGuard([dialog] {
                if (auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); open && open == dialog)
                    open->reject();
            });
            steps(*dialog);
        });
        return call();
    }
};

// The dialog's parts, by the names it gives them.
template <class Part> Part& partOf(QFileDialog& dialog, const QString& name = {})
{
    Part* part = dialog.findChild<Part*>(name);
    if (!part)
        qFatal("the file dialog has no %s", qPrintable(name));
    return *part;
}

QListView& listOf(QFileDialog& dialog)
{
    return partOf<QListView>(dialog, u"listView"_s);
}

QFileSystemModel& modelOf(QFileDialog& dialog)
{
    return partOf<QFileSystemModel>(dialog);
}

QLineEdit& nameOf(QFileDialog& dialog)
{
    return partOf<QLineEdit>(dialog, u"fileNameEdit"_s);
}

// The names the dialog lists in `folder`, once it has read `count` of them.
QStringList shown(QFileDialog& dialog, const QString& folder, qsizetype count)
{
    QFileSystemModel& model = modelOf(dialog);
    if (!QTest::qWaitFor([&] { return model.rowCount(model.index(folder)) >= count; }, 5000))
        return {};
    QStringList names;
    const QModelIndex parent = model.index(folder);
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    names.sort();
    return names;
}

// Where `path` is drawn in the list, once it is.
QPoint placeOf(QFileDialog& dialog, const QString& path)
{
    QListView& list = listOf(dialog);
    QRect place;
    const bool drawn = QTest::qWaitFor(
        [&] {
            place = list.visualRect(modelOf(dialog).index(path));
            return place.isValid();
        },
        5000);
    return drawn ? place.center() : QPoint(-1, -1);
}

void typeName(QFileDialog& dialog, const QString& name)
{
    QLineEdit& field = nameOf(dialog);
    field.setFocus();
    field.clear();
    QTest::keyClicks(&field, name);
    // The completion list that typing may have opened would take the key.
    if (field.completer() && field.completer()->popup())
        field.completer()->popup()->hide();
    QTest::keyClick(&field, Qt::Key_Return);
}

// Answers the next message box with `button` once it shows, and gives its
// text through `text`.
void answerNextMessage(QMessageBox::StandardButton button, QString& text)
{
    QTimer::singleShot(0, [button, &text] {
        QMessageBox* box = nullptr;
        const bool up = QTest::qWaitFor(
            [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
        if (!up || !box)
            return;
        text = box->text();
        if (QAbstractButton* answer = box->button(button))
            answer->click();
    });
}

} // namespace

class DialogFilePanelsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_disk;
    QString m_documents = m_disk.filePath(u"Documentos"_s);
    std::shared_ptr<QSettings> m_settings
        = std::make_shared<QSettings>(m_disk.filePath(u"ajustes.ini"_s), QSettings::IniFormat);
    DialogFilePanels m_panels { m_settings };
    PanelDriver m_driver;

    QString at(const QString& name) const { return m_documents + u'/' + name; }

    QStringList open()
    {
        return m_panels.open({ .title = {},
            .contentTypes = { NotebookFiles::contentType },
            .allowsMultipleSelection = true,
            .packagesAsFiles = true });
    }
    std::optional<QString> save()
    {
        return m_panels.save({ .title = u"Salvar caderno"_s,
            .contentTypes = { NotebookFiles::contentType },
            .suggestedName = u"Novo caderno.zozodadi"_s,
            .canCreateFolders = true });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The dialog keeps its history in the user's settings.
        QStandardPaths::setTestModeEnabled(true);
        for (const char* file :
            { "Antigo.zozodadi/manifesto.json", "Antigo.zozodadi/fontes/a.txt", "Outro.zozodadi/manifesto.json",
                "Pasta/interna.txt", "nota.txt", "Fontes/a.pdf", "Fontes/b.txt", "Fontes/c.md", "Fontes/d.png" }) {
            const QString path = at(QString::fromUtf8(file));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(at(u"Antigo.zozodadi"_s), at(u"atalho"_s)));
    }

    // The open panel lists packages as single documents beside the folders
    // to look into; other files are not offered.
    void openListsPackagesAsDocuments()
    {
        QStringList names;
        QString kind;
        QFileDialog::FileMode mode {};
        m_driver.run<QStringList>([&] { return open(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_documents);
                names = shown(dialog, m_documents, 5);
                const QModelIndex package = modelOf(dialog).index(at(u"Antigo.zozodadi"_s));
                kind = modelOf(dialog).type(package);
                mode = dialog.fileMode();
            });
        QCOMPARE(
            names, (QStringList { u"Antigo.zozodadi"_s, u"Fontes"_s, u"Outro.zozodadi"_s, u"Pasta"_s, u"atalho"_s }));
        QCOMPARE(kind, u"Caderno Zozodadi"_s);
        QCOMPARE(mode, QFileDialog::ExistingFiles);
    }

    // Every way of picking takes packages whole, as files, without ever
    // showing what is inside them.
    void openPicksPackagesWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("picked");
        QTest::newRow("double click") << u"double click"_s << QStringList { u"Antigo.zozodadi"_s };
        QTest::newRow("Return in the list") << u"return"_s << QStringList { u"Antigo.zozodadi"_s };
        QTest::newRow("two chosen, then Open") << u"two"_s << QStringList { u"Antigo.zozodadi"_s, u"Outro.zozodadi"_s };
        QTest::newRow("name typed") << u"typed"_s << QStringList { u"Outro.zozodadi"_s };
        QTest::newRow("whole path typed") << u"path typed"_s << QStringList { u"Outro.zozodadi"_s };
        QTest::newRow("whole path typed, closing slash") << u"path typed/"_s << QStringList { u"Outro.zozodadi"_s };
    }
    void openPicksPackagesWhole()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, picked);
        QStringList visited;
        const QStringList chosen = m_driver.run<QStringList>([&] { return open(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_documents);
                connect(&modelOf(dialog), &QFileSystemModel::rootPathChanged, &dialog,
                    [&](const QString& root) { visited.append(root); });
                QListView& list = listOf(dialog);
                const QPoint antigo = placeOf(dialog, at(u"Antigo.zozodadi"_s));
                const QPoint outro = placeOf(dialog, at(u"Outro.zozodadi"_s));
                if (how == u"double click"_s) {
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, antigo);
                    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, antigo);
                } else if (how == u"return"_s) {
                    list.setFocus();
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, antigo);
                    QTest::keyClick(&list, Qt::Key_Return);
                } else if (how == u"two"_s) {
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, antigo);
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, outro);
                    QPushButton* openButton
                        = partOf<QDialogButtonBox>(dialog, u"buttonBox"_s).button(QDialogButtonBox::Open);
                    QVERIFY(openButton && openButton->isEnabled());
                    QTest::mouseClick(openButton, Qt::LeftButton);
                } else if (how.startsWith(u"path typed"_s)) {
                    typeName(dialog, at(u"Outro.zozodadi"_s) + how.mid(10));
                } else {
                    typeName(dialog, u"Outro.zozodadi"_s);
                }
            });
        QStringList expected;
        for (const QString& name : picked)
            expected.append(at(name));
        QStringList sorted = chosen;
        sorted.sort();
        QCOMPARE(sorted, expected);
        for (const QString& root : std::as_const(visited))
            QVERIFY2(!root.contains(u".zozodadi"_s), qPrintable(root));
    }

    // Whichever way the dialog is led into a package, it comes back to the
    // package's folder with the package chosen, and stays open; a plain
    // folder is entered as ever.
    void openNeverEntersAPackage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a path typed into it") << u"typed"_s << u"Antigo.zozodadi/fontes"_s << u""_s;
        QTest::newRow("a place or history entry") << u"set"_s << u"Antigo.zozodadi/fontes"_s << u""_s;
        QTest::newRow("a link to it") << u"set"_s << u"atalho"_s << u""_s;
        QTest::newRow("a plain folder") << u"double click"_s << u"Pasta"_s << u"Pasta"_s;
    }
    void openNeverEntersAPackage()
    {
        QFETCH(QString, how);
        QFETCH(QString, target);
        QFETCH(QString, folder);
        QString directory;
        QString name;
        bool open = false;
        const QStringList chosen = m_driver.run<QStringList>([&] { return this->open(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_documents);
                if (how == u"typed"_s) {
                    typeName(dialog, target);
                } else if (how == u"set"_s) {
                    dialog.setDirectory(at(target));
                } else {
                    const QPoint place = placeOf(dialog, at(target));
                    QTest::mouseClick(listOf(dialog).viewport(), Qt::LeftButton, {}, place);
                    QTest::mouseDClick(listOf(dialog).viewport(), Qt::LeftButton, {}, place);
                }
                // The dialog's answer to the move may take its time on a
                // loaded machine: awaited until it shows the place expected
                // (which a wrong move never shows).
                const QString expected = QDir::cleanPath(at(folder));
                const bool arrived = QTest::qWaitFor(
                    [&] {
                        return dialog.directory().absolutePath() == expected
                            && (!folder.isEmpty() || nameOf(dialog).text() == u"Antigo.zozodadi"_s);
                    },
                    10000);
                directory = dialog.directory().absolutePath();
                name = nameOf(dialog).text();
                open = dialog.isVisible();
                QVERIFY2(arrived,
                    qPrintable(u"the dialog shows %1 with “%2” chosen, not %3"_s.arg(directory, name, expected)));
            });
        QVERIFY(chosen.isEmpty());
        QVERIFY(open);
        QCOMPARE(directory, QDir::cleanPath(at(folder)));
        if (folder.isEmpty())
            QCOMPARE(name, u"Antigo.zozodadi"_s);
    }

    // No place inside a package is taken, however it is named; the dialog
    // says why and waits for another name.
    void saveRefusesAPlaceInsideAPackage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("in the package") << u"Antigo.zozodadi/Novo"_s;
        QTest::newRow("in a folder of it") << u"Antigo.zozodadi/fontes/Novo.zozodadi"_s;
        QTest::newRow("through a link to it") << u"atalho/Novo"_s;
    }
    void saveRefusesAPlaceInsideAPackage()
    {
        QFETCH(QString, typed);
        QString refusal;
        bool stayed = false;
        const std::optional<QString> chosen = m_driver.run<std::optional<QString>>([&] { return save(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_documents);
                answerNextMessage(QMessageBox::Ok, refusal);
                typeName(dialog, typed);
                stayed = dialog.isVisible();
                typeName(dialog, u"Novo"_s);
            });
        QCOMPARE(refusal,
            u"Não é possível salvar um caderno dentro de outro caderno (Antigo.zozodadi). Escolha uma pasta fora dele."_s);
        QVERIFY(stayed);
        QCOMPARE(chosen, std::optional(at(u"Novo"_s)));
    }

    // In the save panel too a package is one item: a double click asks
    // whether to replace it instead of going into it.
    void saveOffersToReplaceAPackage()
    {
        QString firstAsk;
        QString secondAsk;
        QString directory;
        const std::optional<QString> chosen = m_driver.run<std::optional<QString>>([&] { return save(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(m_documents);
                const QPoint place = placeOf(dialog, at(u"Antigo.zozodadi"_s));
                answerNextMessage(QMessageBox::No, firstAsk);
                QTest::mouseClick(listOf(dialog).viewport(), Qt::LeftButton, {}, place);
                QTest::mouseDClick(listOf(dialog).viewport(), Qt::LeftButton, {}, place);
                QVERIFY2(QTest::qWaitFor([&] { return !firstAsk.isEmpty(); }, 10000),
                    "a double click on the package asked nothing");
                directory = dialog.directory().absolutePath();
                answerNextMessage(QMessageBox::Yes, secondAsk);
                QTest::mouseDClick(listOf(dialog).viewport(), Qt::LeftButton, {}, place);
            });
        const QString ask = u"“Antigo.zozodadi” já existe. Deseja substituí-lo?"_s;
        QCOMPARE(firstAsk, ask);
        QCOMPARE(directory, m_documents);
        QCOMPARE(secondAsk, ask);
        QCOMPARE(chosen, std::optional(at(u"Antigo.zozodadi"_s)));
    }

    // The add-file panel opens on every accepted type together, so that
    // Markdown and text files show beside PDFs; each type follows alone, and
    // every type is offered by its usual endings only (the system's text
    // type also matches revision files, "*,v").
    void addFilePanelOpensOnEveryAcceptedType()
    {
        QStringList filters;
        QStringList names;
        const QStringList types { u"application/pdf"_s, u"text/plain"_s, FilePanels::contentType(u"md"_s) };
        m_driver.run<QStringList>(
            [&] {
                return m_panels.open(
                    { .title = {}, .contentTypes = types, .allowsMultipleSelection = true, .packagesAsFiles = false });
            },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(at(u"Fontes"_s));
                filters = dialog.nameFilters();
                names = shown(dialog, at(u"Fontes"_s), 3);
            });
        QCOMPARE(filters.size(), 4);
        QVERIFY2(filters.constFirst().startsWith(u"Todos os tipos aceitos ("_s), qPrintable(filters.constFirst()));
        for (const char* pattern : { "*.pdf", "*.txt", "*.md" })
            QVERIFY2(filters.constFirst().contains(QLatin1String(pattern)), qPrintable(filters.constFirst()));
        static const QRegularExpression offered(u"\\(([^)]*)\\)$"_s);
        static const QRegularExpression ending(u"^\\*(\\.[A-Za-z0-9_+-]+)+$"_s);
        for (const QString& filter : std::as_const(filters)) {
            const QRegularExpressionMatch patterns = offered.match(filter);
            QVERIFY2(patterns.hasMatch(), qPrintable(filter));
            for (const QString& pattern : patterns.captured(1).split(u' '))
                QVERIFY2(ending.match(pattern).hasMatch(), qPrintable(u"%1 in %2"_s.arg(pattern, filter)));
        }
        QCOMPARE(names, (QStringList { u"a.pdf"_s, u"b.txt"_s, u"c.md"_s }));
    }

    // A panel opens where that kind of file was picked last, else in the
    // user's documents, else in a "Documentos" at home, else at home; never
    // in the working folder.
    void panelsStartWhereThatKindWasLast()
    {
        const QString home = m_disk.filePath(u"casa"_s);
        const QString previousHome = QDir::homePath();
        qputenv("HOME", QFile::encodeName(home));
        const auto restore = qScopeGuard([&] { qputenv("HOME", QFile::encodeName(previousHome)); });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY2(documents.startsWith(home + u'/'), qPrintable(documents));
        QVERIFY(QDir().mkpath(documents));
        // Started from a folder of its own, which no panel opens in.
        const QString workingFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(at(u"Pasta"_s)));
        const auto restoreWorkingFolder = qScopeGuard([&] { QDir::setCurrent(workingFolder); });

        const QStringList sources { u"application/pdf"_s, u"text/plain"_s };
        const QStringList audio { u"audio/mp4"_s };
        const auto openSources = [&] {
            return m_panels.open(
                { .title = {}, .contentTypes = sources, .allowsMultipleSelection = true, .packagesAsFiles = false });
        };
        const auto exportAudio = [&] {
            return m_panels.save(
                { .title = u"Exportar áudio"_s, .contentTypes = audio, .suggestedName = u"Peça.m4a"_s });
        };
        QString startedIn;
        const auto noteStart = [&](QFileDialog& dialog) { startedIn = dialog.directory().absolutePath(); };

        // Nothing used yet: the documents.
        m_driver.run<QStringList>(openSources, noteStart);
        QCOMPARE(startedIn, documents);
        // A file picked among the sources: the next add-file panel opens
        // there, whatever the order of the types asked for.
        const QStringList picked = m_driver.run<QStringList>(openSources, [&](QFileDialog& dialog) {
            dialog.setDirectory(at(u"Fontes"_s));
            typeName(dialog, u"a.pdf"_s);
        });
        QCOMPARE(picked, QStringList { at(u"Fontes/a.pdf"_s) });
        m_driver.run<QStringList>(
            [&] {
                return m_panels.open({ .title = {},
                    .contentTypes = { sources.at(1), sources.at(0) },
                    .allowsMultipleSelection = false,
                    .packagesAsFiles = false });
            },
            noteStart);
        QCOMPARE(startedIn, at(u"Fontes"_s));
        QCOMPARE(m_panels.startFolder(sources), at(u"Fontes"_s));
        // Another kind keeps to the documents, with its suggested name.
        QString suggested;
        m_driver.run<std::optional<QString>>(exportAudio, [&](QFileDialog& dialog) {
            noteStart(dialog);
            suggested = nameOf(dialog).text();
        });
        QCOMPARE(startedIn, documents);
        QCOMPARE(suggested, u"Peça.m4a"_s);
        // An export saved in a folder: the next export starts there.
        const std::optional<QString> saved
            = m_driver.run<std::optional<QString>>(exportAudio, [&](QFileDialog& dialog) {
                  dialog.setDirectory(at(u"Pasta"_s));
                  // Typed once the folder is listed, as a user reads it first.
                  shown(dialog, at(u"Pasta"_s), 1);
                  typeName(dialog, u"Entrevista.m4a"_s);
              });
        QCOMPARE(saved, std::optional(at(u"Pasta/Entrevista.m4a"_s)));
        QCOMPARE(m_panels.startFolder(audio), at(u"Pasta"_s));
        // Kept in the settings: a new set of panels starts there too.
        QCOMPARE(DialogFilePanels(m_settings).startFolder(audio), at(u"Pasta"_s));

        // A remembered folder that is gone, then no documents: home.
        QVERIFY(QDir(at(u"Fontes"_s)).rename(at(u"Fontes"_s), at(u"Fontes-movidas"_s)));
        const auto moveBack = qScopeGuard([&] { QDir().rename(at(u"Fontes-movidas"_s), at(u"Fontes"_s)); });
        QCOMPARE(m_panels.startFolder(sources), documents);
        QVERIFY(QDir(documents).removeRecursively());
        m_driver.run<QStringList>(openSources, noteStart);
        QCOMPARE(startedIn, home);
        // A "Documentos" at home, which the desktop does not name (no
        // user-dirs.dirs), as a Portuguese system makes it.
        const QString documentos = home + u"/Documentos"_s;
        QVERIFY(QDir().mkpath(documentos));
        m_driver.run<QStringList>(openSources, noteStart);
        QCOMPARE(startedIn, documentos);
    }

    // The detail view at the size a panel opens at: a file's name, size,
    // kind and date each read whole, none cut to "780...tes" or "Do...DF".
    void theDetailColumnsReadWhole()
    {
        const QString folder = m_disk.filePath(u"Colunas"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const auto& [name, size] : { std::pair { u"Relatório anual de compostagem.pdf"_s, 780 },
                 std::pair { u"notas.txt"_s, 12345 } }) {
            QFile written(QDir(folder).filePath(name));
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(QByteArray(size, 'x'));
        }
        QStringList cut;
        bool listed = false;
        m_driver.run<QStringList>(
            [&] {
                return m_panels.open({ .title = {},
                    .contentTypes = { u"application/pdf"_s, u"text/plain"_s },
                    .allowsMultipleSelection = false,
                    .packagesAsFiles = false });
            },
            [&](QFileDialog& dialog) {
                dialog.setViewMode(QFileDialog::Detail);
                dialog.setDirectory(folder);
                auto* tree = dialog.findChild<QTreeView*>(u"treeView"_s);
                QFileSystemModel& model = modelOf(dialog);
                const QModelIndex parent = model.index(folder);
                // Listed, and drawn with its sizes and kinds.
                listed = tree && QTest::qWaitFor([&] {
                    return model.rowCount(parent) == 2 && !model.index(0, 2, parent).data().toString().isEmpty()
                        && tree->visualRect(model.index(1, 0, parent)).isValid();
                }, 10000);
                listed = listed && QTest::qWaitForWindowExposed(&dialog);
                if (!listed)
                    return;
                const QFontMetrics metrics(tree->font());
                const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
                for (int row = 0; row < 2; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const QModelIndex cell = model.index(row, column, parent);
                        const QString text = cell.data().toString();
                        const int decoration = column == 0 ? tree->iconSize().width() + margin : 0;
                        const int room = tree->visualRect(cell).width();
                        if (metrics.horizontalAdvance(text) + margin + decoration > room)
                            cut.append(u"%1 (%2 in %3)"_s.arg(text).arg(metrics.horizontalAdvance(text)).arg(room));
                    }
                }
                ReviewGrab::grabOnScreen(&dialog, u"file-panel-detail"_s);
            });
        QVERIFY2(listed, "the panel never showed the folder's two files with their kinds");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    // Each type once, every accepted pattern together first when there are
    // several, and a type the system does not know left out.
    void nameFilters_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("holding");
        const QString all = u"Todos os tipos aceitos ("_s;
        QTest::newRow("one type") << QStringList { u"application/pdf"_s }
                                  << QStringList { u"Documento PDF (*.pdf)"_s };
        QTest::newRow("the same type twice") << QStringList { u"application/pdf"_s, u"application/pdf"_s }
                                             << QStringList { u"Documento PDF (*.pdf)"_s };
        QTest::newRow("two types") << QStringList { u"application/pdf"_s, u"text/plain"_s }
                                   << QStringList { all + u"*.pdf *.txt"_s, u"Documento PDF (*.pdf)"_s,
                                          u"Documento de texto simples (*.txt"_s };
        // By its endings, without the system's pattern for revision files.
        QTest::newRow("plain text") << QStringList { u"text/plain"_s }
                                    << QStringList { u"Documento de texto simples (*.txt *.asc)"_s };
        // Named as the panels that offer them say them.
        QTest::newRow("markdown") << QStringList { FilePanels::contentType(u"md"_s) }
                                  << QStringList { u"Documento Markdown ("_s };
        QTest::newRow("exported audio") << QStringList { FilePanels::contentType(u"m4a"_s) }
                                        << QStringList { u"Áudio MPEG-4 ("_s };
        // Any other type by its extension, in the panel's language.
        QTest::newRow("another type") << QStringList { u"application/zip"_s } << QStringList { u"Arquivos ZIP (*.zip"_s };
        QTest::newRow("any file") << QStringList { u"application/octet-stream"_s }
                                  << QStringList { u"Todos os arquivos (*)"_s };
        QTest::newRow("unknown type") << QStringList { u"x-nada/nada"_s, u"application/pdf"_s }
                                      << QStringList { u"(*.pdf)"_s };
    }
    void nameFilters()
    {
        QFETCH(QStringList, types);
        QFETCH(QStringList, holding);
        const QStringList filters = FilePanels::nameFilters(types);
        QCOMPARE(filters.size(), holding.size());
        for (qsizetype i = 0; i < filters.size(); ++i)
            QVERIFY2(filters.at(i).contains(holding.at(i)), qPrintable(filters.at(i)));
    }
};

QTEST_MAIN(DialogFilePanelsTest)
#include "DialogFilePanelsTest.moc"
