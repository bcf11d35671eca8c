/*
 * Shows the update dialogs as window-modal message boxes opened with open(), so none blocks the
 * caller. confirmDownload is a coroutine that resumes on the box's finished signal and reports
 * whether the accept button was clicked. Every other method goes through inform, which builds a
 * plain-text box that deletes itself when closed.
 */
#include "DazizivUpdater/UpdateDialogs.h"

#include <QCoroSignal>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace DazizivUpdater {

namespace {

const QString dialogTitle = QStringLiteral("Atualizações");

// The texts of a dialog shown as written: a download's path holds a name
// taken from the feed, which a label left to guess would read as markup.
// The dialog's own setting reaches only its first text; the explanation has
// a label of its own.
void showPlain(QMessageBox* box)
{
    box->setTextFormat(Qt::PlainText);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

UpdateDialogs::UpdateDialogs(QWidget* window, QObject* parent)
    : UpdateUserDriver(parent)
    , m_window(window)
{
}

QCoro::Task<bool> UpdateDialogs::confirmDownload(AppcastItem item, QVersionNumber current)
{
    // The box has no WA_DeleteOnClose, so clickedButton is still readable after finished. It is
    // held by QPointer because deleting m_window also deletes the box while the coroutine waits.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, dialogTitle,
        QStringLiteral("A versão %1 está disponível. Você tem a versão %2.")
            .arg(item.version.toString(), current.toString()),
        QMessageBox::NoButton, m_window);
    box->setInformativeText(QStringLiteral("Deseja baixar a atualização? Ela será verificada e mostrada no "
                                           "gerenciador de arquivos para você instalar."));
    QPushButton* download = box->addButton(QStringLiteral("Baixar"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Agora não"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    box->open();
    co_await qCoro(box.data(), &QMessageBox::finished);
    // A box destroyed with its window counts as a refusal.
    if (!box)
        co_return false;
    const bool confirmed = box->clickedButton() == download;
    box->deleteLater();
    co_return confirmed;
}

void UpdateDialogs::showUpToDate(const QVersionNumber& current)
{
    inform(QMessageBox::Information, QStringLiteral("Você já tem a versão mais recente (%1).").arg(current.toString()));
}

void UpdateDialogs::notifyUpdateAvailable(const AppcastItem& item)
{
    inform(QMessageBox::Information, QStringLiteral("A versão %1 está disponível.").arg(item.version.toString()),
        QStringLiteral("Use “Buscar atualizações…” para baixá-la."));
}

void UpdateDialogs::showDownloaded(const AppcastItem& item, const QString& path)
{
    inform(QMessageBox::Information,
        QStringLiteral("A versão %1 foi baixada e verificada.").arg(item.version.toString()),
        QStringLiteral("Feche o aplicativo e instale a nova versão a partir de %1.").arg(path));
}

void UpdateDialogs::showError(const UpdateError& error)
{
    inform(QMessageBox::Warning, error.description());
}

void UpdateDialogs::inform(QMessageBox::Icon icon, const QString& text, const QString& detail)
{
    auto* box = new QMessageBox(icon, dialogTitle, text, QMessageBox::Ok, m_window);
    box->setInformativeText(detail);
    showPlain(box);
    // Nothing keeps the pointer, so closing the box is the only thing that frees it. Without a
    // window it stands as a top-level window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace DazizivUpdater
