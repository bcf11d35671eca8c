#pragma once

#include "App/MainContent.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace DazizivUpdater {
class AppUpdater;
}

namespace Zozodadi {

class AppMenus;

// The main window ("Zozodadi"): the menu bar and the recorder face as its
// content, 1296 x 864 when new. Closing it, or the quit command, ends the
// application: at once while no notebook's package is being saved; while
// one is, the user is asked first (quitQuestion), as a save cut short would
// leave the package as it was before it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString windowID;
    static constexpr QSize defaultSize { 1296, 864 };
    // The question a quit asks while a package is being saved, and its
    // answers: wait for the saves and then quit (the default), quit now,
    // or stay.
    static const QString quitQuestion;
    static const QString quitExplanation;
    static const QString quitWhenSaved;
    static const QString quitNow;

    MainWindow(const ViewEnvironment& environment, DazizivUpdater::AppUpdater& updater, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* content() const { return m_content; }
    AppMenus* menus() const { return m_menus; }
    // The question while it is shown.
    QMessageBox* quitAlert() const { return m_question; }
    // The user chose to quit once the saves under way end.
    bool quitsWhenSaved() const { return m_quitWhenSaved; }

    // Ends the application as the user asked: at once while no package is
    // being saved, else once the user answered the question.
    void leave();

Q_SIGNALS:
    // The content was shown for the first time; its start-up task begins.
    void contentShown(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ask();
    // A save ended while the user wanted to leave: the quit goes on once
    // the last ends written; a failed one calls it off, and the status line
    // says why.
    void saveEnded(bool written);
    void quitApplication();

    ViewEnvironment m_environment;
    QPointer<QWidget> m_content;
    AppMenus* m_menus;
    QPointer<QMessageBox> m_question;
    bool m_contentShown = false;
    bool m_quitWhenSaved = false;
    bool m_quitting = false;
};

} // namespace Zozodadi
