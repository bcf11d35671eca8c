#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>

namespace Zozodadi {

class AppModel;

// Receives the notebook files the desktop asks the application to open (its
// own file arguments, and those a second start hands over) and keeps them
// until the model is handed to it by the main window's start-up task. Then
// they leave as one batch, opened through AppModel::open() once no
// connection check is running; files asked for later leave at once, each
// request a batch of its own. The model is watched, not owned. Main thread
// only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // How often a batch looks again whether the connection check is over.
    static constexpr std::chrono::milliseconds pollInterval { 200 };

    explicit AppDelegate(QObject* parent = nullptr);

    // Every assignment, also of the same model, hands over what is pending.
    void setModel(AppModel* model);

    // Appends `paths` in their order to the pending files and hands them
    // over when a model is there.
    void open(const QStringList& paths);

private:
    void flush();

    QPointer<AppModel> m_model;
    QStringList m_pending;
};

} // namespace Zozodadi
