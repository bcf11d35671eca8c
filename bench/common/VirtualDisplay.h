#pragma once

// A virtual X display of a benchmark's own (Xvfb), for figures taken in a
// real window: the offscreen platform leaves out what every program pays on
// a desktop (the connection to the display, the platform plugin's
// libraries, mapping the window, sending each frame to the display).

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdio>

namespace BenchDisplay {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

// Starts `server` on the first free display from :90 on, its screen `size`
// ("1920x1200"), with `more` arguments for Xvfb; the display's name, or the
// empty text when none started.
inline QString start(QProcess& server, const QString& size = QStringLiteral("1920x1200"), const QStringList& more = {})
{
    for (int number = 90; number < 110; ++number) {
        const QString name = QStringLiteral(":%1").arg(number);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QStringList arguments { name, QStringLiteral("-screen"), QStringLiteral("0"),
            size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") };
        server.start(QStringLiteral("Xvfb"), arguments + more);
        if (!server.waitForStarted(10000))
            return {};
        QElapsedTimer waited;
        waited.start();
        while (server.state() == QProcess::Running && waited.elapsed() < 10000) {
            if (QFile::exists(socket))
                return name;
            server.waitForFinished(20);
        }
        server.kill();
        server.waitForFinished(5000);
    }
    return {};
}

// Ends a display started by start().
inline void stop(QProcess& server)
{
    server.terminate();
    server.waitForFinished(5000);
}

// A display of the benchmark's own for its windows, made before its
// QApplication and gone after it: DISPLAY and the platform plugin point at
// it. When Xvfb is missing or the display does not start, it says so on
// stderr under the benchmark's name and is not ready.
class Own {
public:
    explicit Own(const char* benchmark, const QString& size = QStringLiteral("1920x1200"))
    {
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!available()) {
            std::fprintf(stderr, "%s: needs Xvfb\n", benchmark);
            return;
        }
        const QString name = start(m_server, size);
        if (name.isEmpty()) {
            std::fprintf(stderr, "%s: the virtual display did not start\n", benchmark);
            return;
        }
        m_ready = true;
        qputenv("DISPLAY", name.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ~Own()
    {
        if (m_ready)
            stop(m_server);
    }
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;

    bool ready() const { return m_ready; }

private:
    QProcess m_server;
    bool m_ready = false;
};

} // namespace BenchDisplay
