#pragma once

// A desktop of the test's own: the XDG data folders point into a temporary
// folder, and applications installed there are small programs that write
// down the files they were started with, one per line.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace Zozodadi::Testing {

class FakeDesktop {
public:
    // Points XDG_DATA_HOME and XDG_DATA_DIRS at folders of its own: make it
    // before anything reads the standard folders (the standard archive
    // keeps the first it sees).
    FakeDesktop()
    {
        QDir().mkpath(dataHome() + QStringLiteral("/applications"));
        QDir().mkpath(systemData() + QStringLiteral("/applications"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(systemData()));
    }

    QString dataHome() const { return m_folder.filePath(QStringLiteral("home")); }
    QString systemData() const { return m_folder.filePath(QStringLiteral("system")); }
    QString entryPath(const QString& entry, const QString& data) const
    {
        return data + QStringLiteral("/applications/") + entry;
    }

    // Installs the desktop entry `entry` in the data folder `data` (the
    // user's by default), its program writing down what it is given; `keys`
    // are further lines of the entry ("Hidden=true"; "Path=" and a folder
    // that does not exist, for an entry the desktop fails to start). Gives
    // the entry's path.
    QString install(const QString& entry, const QByteArray& keys = {}, QString data = {})
    {
        if (data.isEmpty())
            data = dataHome();
        writeProgram();
        const QString path = entryPath(entry, data);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write("[Desktop Entry]\nType=Application\nName=Radedavu\nExec=" + QFile::encodeName(program())
            + " %f\n" + keys);
        return path;
    }

    void uninstall(const QString& entry) { QFile::remove(entryPath(entry, dataHome())); }


    // The files the program was started with, in order.
    QStringList launches() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits until the program has been started `count` times in all.
    bool waitForLaunches(qsizetype count, int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([&] { return launches().size() >= count; }, timeoutMs);
    }

private:
    void writeProgram()
    {
        QFile file(program());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write("#!/bin/sh\nfor f in \"$@\"; do printf '%s\\n' \"$f\" >> '" + QFile::encodeName(record())
            + "'; done\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString program() const { return m_folder.filePath(QStringLiteral("radedavu")); }
    QString record() const { return m_folder.filePath(QStringLiteral("launched.txt")); }

    QTemporaryDir m_folder;
};

} // namespace Zozodadi::Testing
