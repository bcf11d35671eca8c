// The bare Qt Widgets program the start-up of the application is compared
// with: a window of the main window's size with one line of text, nothing
// else linked than Qt Widgets. Like the application under the start-up mark,
// it writes "desenhado" on standard output at the end of the turn of the
// event loop that painted its content, and then waits to be ended.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* content)
        : m_content(content)
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_written) {
            m_written = true;
            QTimer::singleShot(0, this, [] {
                std::fputs("desenhado\n", stdout);
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    QWidget* m_content;
    bool m_written = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLabel(QStringLiteral("Caderno de pesquisa número 0"));
    layout->addWidget(text);
    FirstPaint mark(text);
    window.resize(1296, 864);
    window.show();
    return application.exec();
}
