#include "App/AppDelegate.h"

#include "Models/AppModel.h"

#include <QCoroTimer>

namespace Zozodadi {

namespace {

// Waits while `model` checks its connection, then opens the batch once. The
// model may go away meanwhile; the batch then goes with it.
QCoro::Task<void> openAfterCheck(QPointer<AppModel> model, QStringList batch)
{
    for (;;) {
        AppModel* current = model.data();
        if (!current)
            co_return;
        if (current->connection().kind() != ConnectionState::Kind::checking) {
            co_await current->open(std::move(batch));
            co_return;
        }
        co_await QCoro::sleepFor(AppDelegate::pollInterval);
    }
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

void AppDelegate::setModel(AppModel* model)
{
    m_model = model;
    flush();
}

void AppDelegate::open(const QStringList& paths)
{
    m_pending.append(paths);
    flush();
}

void AppDelegate::flush()
{
    if (!m_model || m_pending.isEmpty())
        return;
    // The batch leaves the list before anything can run: no file is ever
    // handed over twice.
    // Its task starts in the next turn of the event loop: the start-up task
    // hands the model over and then starts the connection check, which must
    // be seen running.
    QStringList batch = std::exchange(m_pending, {});
    QMetaObject::invokeMethod(
        this, [model = m_model, batch] { openAfterCheck(model, batch); }, Qt::QueuedConnection);
}

} // namespace Zozodadi
