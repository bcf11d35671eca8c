#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

// A test function that needs a setting the rest of its program must not
// have (no session bus, no audio output) runs again alone, in a child of
// this same program whose environment has that setting added. The child's
// result is the function's, so a normal run always exercises it instead of
// leaving it to a registration of its own that a run by hand would miss.
namespace SelfRun {

using Settings = QList<QPair<QString, QString>>;

// Runs the current test function alone (of a table, the current row alone)
// in a child with `settings`. Empty when the child passed; otherwise what it
// printed, for the failure.
inline QString alone(const Settings& settings, int timeoutMs = 90'000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : settings)
        environment.insert(name, value);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* row = QTest::currentDataTag())
        function += u':' + QString::fromUtf8(row);
    child.start(QCoreApplication::applicationFilePath(), { function });
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the child did not end in time:\n") + QString::fromLocal8Bit(child.readAll());
    }
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return {};
    return QString::fromLocal8Bit(child.readAll());
}

} // namespace SelfRun
