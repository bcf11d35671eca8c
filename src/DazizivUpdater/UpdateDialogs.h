#pragma once

#include "DazizivUpdater/UpdateUserDriver.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace DazizivUpdater {

// The standard dialogs of a check: message boxes over `window` (or free
// standing without one). A confirmation waits for the user's answer without
// blocking the event loop.
class UpdateDialogs : public UpdateUserDriver {
    Q_OBJECT

public:
    explicit UpdateDialogs(QWidget* window = nullptr, QObject* parent = nullptr);

    // The window the dialogs open over and belong to (deleted with it); until
    // there is one they are windows of their own.
    void setWindow(QWidget* window) { m_window = window; }

    QCoro::Task<bool> confirmDownload(AppcastItem item, QVersionNumber current) override;
    void showUpToDate(const QVersionNumber& current) override;
    void notifyUpdateAvailable(const AppcastItem& item) override;
    void showDownloaded(const AppcastItem& item, const QString& path) override;
    void showError(const UpdateError& error) override;

private:
    void inform(QMessageBox::Icon icon, const QString& text, const QString& detail = {});

    QPointer<QWidget> m_window;
};

} // namespace DazizivUpdater
