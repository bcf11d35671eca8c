#pragma once

// A virtual X display of a benchmark's own (Xvfb), for figures taken in a
// real window: the offscreen platform leaves out what every program pays on
// a desktop (the connection to the display, the platform plugin's
// libraries, mapping the window, sending each frame to the display).

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdio>

namespace BenchDisplay {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

// Starts `server` on a free display that Xvfb picks itself and names on
// its standard output (-displayfd), so that benchmarks run side by side
// never meet on one; its screen `size` ("1920x1200"), with `more` arguments
// for Xvfb. The display's name, or the empty text when none started (the
// server is then ended). The server's errors go to the benchmark's own.
inline QString start(QProcess& server, const QString& size = QStringLiteral("1920x1200"), const QStringList& more = {})
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        QStringLiteral("-noreset") };
    server.start(QStringLiteral("Xvfb"), arguments + more);
    if (!server.waitForStarted(10000))
        return {};
    QElapsedTimer waited;
    waited.start();
    QByteArray told;
    while (server.state() == QProcess::Running && !told.contains('\n') && waited.elapsed() < 10000) {
        server.waitForReadyRead(100);
        told += server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = told.trimmed().toInt(&isNumber);
    if (told.contains('\n') && isNumber)
        return QStringLiteral(":%1").arg(number);
    server.kill();
    server.waitForFinished(5000);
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
