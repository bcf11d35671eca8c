#pragma once

#include <QWidget>

class QLabel;

namespace Zozodadi {

class AppWindows;

// "Sobre o Zozodadi": the wordmark and the version on the paper of the
// settings window, as large as what it holds, the title bar's words
// included.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static const QString windowID;
    static constexpr int columnWidth = 320;

    explicit AboutWindow(QWidget* parent = nullptr);

    // Declares the window with the registry.
    static void declare(AppWindows& windows);

    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_version;
};

} // namespace Zozodadi
