#pragma once

#include "App/MainContent.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QMainWindow>
#include <QPointer>

class AppUpdater;

namespace Zozodadi {

class AppMenus;

// The main window ("Zozodadi"): the menu bar and the recorder face as its
// content, 1296 x 864 when new. Closing it ends the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString windowID;
    static constexpr QSize defaultSize { 1296, 864 };

    MainWindow(const ViewEnvironment& environment, AppUpdater& updater, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* content() const { return m_content; }
    AppMenus* menus() const { return m_menus; }

Q_SIGNALS:
    // The content was shown for the first time; its start-up task begins.
    void contentShown(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_content;
    AppMenus* m_menus;
    bool m_contentShown = false;
};

} // namespace Zozodadi
