#pragma once

#include "DazizivUpdater/Appcast.h"
#include "DazizivUpdater/UpdateError.h"

#include <QCoroTask>
#include <QObject>
#include <QVersionNumber>

namespace DazizivUpdater {

// What the user sees of a check: the engine decides, the driver shows. The
// standard driver is made of dialogs (DazizivUpdaterWidgets); without a
// driver nothing is ever confirmed, so nothing is downloaded.
class UpdateUserDriver : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A check the user asked for found `item`: whether to download it.
    virtual QCoro::Task<bool> confirmDownload(AppcastItem item, QVersionNumber current) = 0;
    // A check the user asked for found nothing newer than `current`.
    virtual void showUpToDate(const QVersionNumber& current) = 0;
    // An automatic check found `item`; it is only announced.
    virtual void notifyUpdateAvailable(const AppcastItem& item) = 0;
    // The confirmed download was verified and kept at `path`.
    virtual void showDownloaded(const AppcastItem& item, const QString& path) = 0;
    // A check the user asked for failed.
    virtual void showError(const UpdateError& error) = 0;
};

} // namespace DazizivUpdater
