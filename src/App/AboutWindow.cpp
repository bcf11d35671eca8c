/*
 * Builds the about window: a column of fixed width holding the wordmark and the version, set in an
 * outer layout that fixes the window to the column's size, with keys that close it. declare()
 * hands the registry a factory under windowID, which the menus open by.
 */
#include "App/AboutWindow.h"

#include "Look/Theme.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/Wordmark.h"
#include "Views/Styles/PaneLook.h"

#include <QCoreApplication>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace Zozodadi {

const QString AboutWindow::windowID = QStringLiteral("sobre");

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Sobre o Zozodadi"));
    setPaperLook(this);
    setPalette(lightPalette());

    // The column is as wide as the title bar needs for its words; the
    // window is as large as the column.
    auto* column = new QWidget(this);
    column->setFixedWidth(columnWidth);
    auto* layout = new QVBoxLayout(column);
    constexpr int padding = 24;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    layout->addWidget(new Wordmark(30), 0, Qt::AlignHCenter);
    // The version is read once, at construction; the accessible name below repeats it.
    m_version = plainLabel(QStringLiteral("Versão %1").arg(QCoreApplication::applicationVersion()), Theme::inkDim);
    m_version->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_version);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(column);
    // SetFixedSize gives the window the layout's size and keeps it from being resized; with no
    // outer margins its width is the column's 320.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setAccessibleName(QStringLiteral("Zozodadi, versão %1").arg(QCoreApplication::applicationVersion()));

    // The window closes as the settings do.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) })
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
}

void AboutWindow::declare(AppWindows& windows)
{
    // The factory passes no parent, so each window it makes is top-level.
    windows.registerWindow(windowID, [] { return new AboutWindow; });
}

} // namespace Zozodadi
