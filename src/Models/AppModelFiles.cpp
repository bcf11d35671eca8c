#include "DazizivTelemetry/Telemetry.h"
#include "Desktop/FileManager.h"
#include "Desktop/FilePanels.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/ZozodadiEvent.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Zozodadi {

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

// The format of a session's newest production, for the badge of its
// notebook's icon; none without a session, a production or a format the
// catalogue knows.
std::optional<FormatKind> latestFormat(const NotebookSession* session)
{
    if (!session || session->productions().isEmpty())
        return std::nullopt;
    return FormatKind::fromProduction(session->productions().constFirst().format);
}

} // namespace

// ---- notebook package files -----------------------------------------------------

QCoro::Task<void> AppModel::saveNotebook(bool asNew, FilePanels& panels)
{
    // Not a coroutine itself: the panel is asked before anything waits.
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Notebook> notebook = selectedNotebook();
    if (!client || !notebook)
        return nothing();
    std::optional<QString> location;
    if (!asNew) {
        if (const std::optional<QUrl> remembered = m_files.url(notebook->id))
            location = remembered->toLocalFile();
    }
    if (!location)
        location = m_files.chooseLocation(*notebook, panels);
    if (!location)
        return nothing();
    return writePackage(*notebook, *location, *client, latestFormat(m_session.get()));
}

void AppModel::saveAfterProduction(const QString& notebookID, const std::shared_ptr<NotebookSession>& session)
{
    // The session's own notebook, though the user may have selected another
    // meanwhile: its productions are those the badge must show.
    const std::optional<QUrl> location = m_files.url(notebookID);
    const std::optional<ServiceClient> client = this->client();
    const std::optional<Notebook> notebook = listedNotebook(notebookID);
    if (location && client && notebook)
        writePackage(*notebook, location->toLocalFile(), *client, latestFormat(session.get()));
}

QCoro::Task<void> AppModel::writePackage(
    Notebook notebook, QString location, ServiceClient client, std::optional<FormatKind> format)
{
    setFileMessage(notebook.id, QStringLiteral("Salvando o caderno…"));
    ++m_savesUnderWay;
    Q_EMIT saveBegan();
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> writing = m_files.write(notebook, location, client, format);
        co_await std::move(writing);
    } catch (...) {
        failure = failureText();
    }
    if (!self)
        co_return;
    if (failure) {
        setFileMessage(notebook.id, *failure);
    } else {
        m_telemetry.record(ZozodadiEvent::notebookSaved);
        const QFileInfo saved(QDir::cleanPath(QFileInfo(location).absoluteFilePath()));
        setFileMessage(notebook.id, QStringLiteral("Salvo em %1/%2").arg(saved.dir().dirName(), saved.fileName()));
    }
    --m_savesUnderWay;
    Q_EMIT saveEnded(!failure);
}

QCoro::Task<void> AppModel::open(QStringList paths)
{
    const std::optional<ServiceClient> client = accountClient();
    if (!client) {
        setFileMessage(QStringLiteral("Conecte-se ao serviço para abrir cadernos."));
        co_return;
    }
    QPointer<AppModel> self(this);
    const quint64 account = m_accountMoves;
    for (const QString& given : paths) {
        // A folder named with a closing "/" is the same package.
        const QString path = QDir::cleanPath(given);
        const QString name = QFileInfo(path).fileName();
        if (QFileInfo(path).suffix() != NotebookFiles::extension)
            continue;
        std::optional<BundleImport> imported;
        QString failure;
        try {
            QCoro::Task<BundleImport> importing = m_files.importPackage(path, *client);
            imported = co_await std::move(importing);
        } catch (...) {
            failure = failureText();
        }
        // Another account's list is no place for this notebook.
        if (!self || account != m_accountMoves)
            co_return;
        if (!imported) {
            setFileMessage(QStringLiteral("Não foi possível abrir %1: %2").arg(name, failure));
            continue;
        }
        if (!listedNotebook(imported->notebook.id))
            apply(QList<Notebook> { imported->notebook } + m_notebooks);
        // A notebook the service already had is opened all the same: the
        // user is told so, not left with nothing. Said before the notebook is
        // shown, the message comes on the status line together with it.
        setFileMessage(imported->notebook.id,
            QStringLiteral("Caderno aberto: ") + imported->notebook.title
                + (imported->created ? QString() : QStringLiteral(" (já estava no serviço)")));
        setSelectedNotebookID(imported->notebook.id);
    }
}

QCoro::Task<void> AppModel::openPanel(FilePanels& panels)
{
    // Not a coroutine itself: the panel is asked before anything waits.
    const QStringList chosen = panels.open({
        .title = {},
        .contentTypes = { NotebookFiles::contentType },
        .allowsMultipleSelection = true,
        .packagesAsFiles = true,
    });
    return chosen.isEmpty() ? nothing() : open(chosen);
}

void AppModel::noteExported(const QString& path, const QString& productionID)
{
    const QFileInfo exported(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    setFileMessage(m_selectedNotebookID,
        QStringLiteral("Exportado em %1/%2").arg(exported.dir().dirName(), exported.fileName()), productionID);
}

void AppModel::revealNotebook()
{
    const std::optional<QUrl> package = selectedNotebookURL();
    if (!package)
        return;
    QPointer<AppModel> self(this);
    FileManager::reveal(package->toLocalFile(), [self, notebookID = m_selectedNotebookID] {
        if (self)
            self->setFileMessage(notebookID, revealFailed);
    });
}

} // namespace Zozodadi
