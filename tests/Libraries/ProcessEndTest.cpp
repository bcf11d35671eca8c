#include "Libraries/ProcessEnd.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>

// The program's end: its status and what it wrote reach the parent, and
// nothing registered to run at exit runs (the libraries' exit-time
// teardown, where Qt's sound connection races its own thread, is skipped).
class ProcessEndTest : public QObject {
    Q_OBJECT

public:
    static constexpr char child[] = "ZOZODADI_TEST_PROCESS_END_CHILD";

private Q_SLOTS:
    void endsWithTheStatusAndWhatWasWritten()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(child), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(process.waitForFinished(60'000), "the child did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 7);
        // Written without a line's end, so still in the stream's buffer.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("written before the end"));
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ProcessEndTest::child)) {
        std::atexit([] { std::fputs("a teardown at exit ran", stderr); });
        std::fputs("written before the end", stdout);
        Zozodadi::endProcess(7);
    }
    QCoreApplication application(argc, argv);
    ProcessEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProcessEndTest.moc"
