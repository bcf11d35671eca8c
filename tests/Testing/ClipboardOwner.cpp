// A second X client that puts a text on the clipboard and on the selection,
// and quits: what a program does that copied something and was closed,
// where no clipboard manager keeps what it held. The clipboard then names no
// owner, or one that no longer answers.

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = QStringLiteral("copiado por um programa que já fechou");
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
    // Long enough for the server to have taken the ownership.
    QTimer::singleShot(200, &application, &QGuiApplication::quit);
    return application.exec();
}
