/*
 * Checks LaunchArguments::read against a table of argument lists, each prefixed with a program
 * path and resolved against /trabalho as the working folder. The rows show how --render-icons,
 * --review-reporter and --preview-reporter pick a mode and a folder, and which of the remaining
 * arguments count as notebook files.
 */
#include "App/LaunchArguments.h"

#include <QTest>

using namespace Zozodadi;
using Mode = LaunchArguments::Mode;

// Lets Mode be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(LaunchArguments::Mode)

// What a start makes of its arguments, read from /trabalho.
class LaunchArgumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        const QStringList none;
        QTest::newRow("nothing") << QStringList {} << Mode::normal << QString() << none;
        // A relative folder is joined to /trabalho; the next row keeps an absolute one as given.
        QTest::newRow("icons") << QStringList { u"--render-icons"_qs, u"icones"_qs } << Mode::icons
                               << u"/trabalho/icones"_qs << none;
        QTest::newRow("icons, absolute folder")
            << QStringList { u"--render-icons"_qs, u"/tmp/i"_qs } << Mode::icons << u"/tmp/i"_qs << none;
        // A flag with no word after it does not count, so this is a normal start and x.zozodadi
        // stays a file.
        QTest::newRow("icons last: ignored") << QStringList { u"x.zozodadi"_qs, u"--render-icons"_qs } << Mode::normal
                                             << QString() << QStringList { u"/trabalho/x.zozodadi"_qs };
        // A bare --render-icons at the end falls back on the review flag before it.
        QTest::newRow("icons last, review given")
            << QStringList { u"--review-reporter"_qs, u"r"_qs, u"--render-icons"_qs } << Mode::review
            << u"/trabalho/r"_qs << none;
        QTest::newRow("the first icons flag wins")
            << QStringList { u"--render-icons"_qs, u"a"_qs, u"--render-icons"_qs, u"b"_qs } << Mode::icons
            << u"/trabalho/a"_qs << none;
        // --render-icons with a folder wins over an earlier review flag.
        QTest::newRow("icons before any review flag")
            << QStringList { u"--review-reporter"_qs, u"r"_qs, u"--render-icons"_qs, u"i"_qs } << Mode::icons
            << u"/trabalho/i"_qs << none;
        QTest::newRow("review") << QStringList { u"--review-reporter"_qs, u"r"_qs } << Mode::review << u"/trabalho/r"_qs
                                << none;
        // "../p" from /trabalho resolves and is cleaned to /p.
        QTest::newRow("preview") << QStringList { u"--preview-reporter"_qs, u"../p"_qs } << Mode::preview << u"/p"_qs
                                 << none;
        QTest::newRow("review last: a normal start")
            << QStringList { u"--review-reporter"_qs } << Mode::normal << QString() << none;
        // The mode is review whenever --review-reporter is given, but the folder comes from
        // whichever flag with a folder appears first: "a" in both this row and the next.
        QTest::newRow("preview's folder, review anywhere")
            << QStringList { u"--preview-reporter"_qs, u"a"_qs, u"--review-reporter"_qs, u"b"_qs } << Mode::review
            << u"/trabalho/a"_qs << none;
        QTest::newRow("review's folder first")
            << QStringList { u"--review-reporter"_qs, u"a"_qs, u"--preview-reporter"_qs, u"b"_qs } << Mode::review
            << u"/trabalho/a"_qs << none;
        // The word after a flag is taken as its folder even when it is itself a flag.
        QTest::newRow("a flag as the folder") << QStringList { u"--review-reporter"_qs, u"--preview-reporter"_qs }
                                              << Mode::review << u"/trabalho/--preview-reporter"_qs << none;
        QTest::newRow("preview then a bare review flag")
            << QStringList { u"--preview-reporter"_qs, u"a"_qs, u"--review-reporter"_qs } << Mode::review
            << u"/trabalho/a"_qs << none;
        // The --flag=value form is not recognised.
        QTest::newRow("a flag counts only whole")
            << QStringList { u"--review-reporter=r"_qs, u"--render-icons=i"_qs } << Mode::normal << QString() << none;
        // Only names ending in .zozodadi, with that exact case, are files: notas.txt and
        // e.ZOZODADI drop out, and /c/d.zozodadi/ loses its trailing slash.
        QTest::newRow("notebook files, in order")
            << QStringList { u"b.zozodadi"_qs, u"notas.txt"_qs, u"/c/d.zozodadi/"_qs, u"e.ZOZODADI"_qs } << Mode::normal
            << QString() << QStringList { u"/trabalho/b.zozodadi"_qs, u"/c/d.zozodadi"_qs };
        QTest::newRow("no files in a review") << QStringList { u"--review-reporter"_qs, u"r"_qs, u"x.zozodadi"_qs }
                                              << Mode::review << u"/trabalho/r"_qs << none;
    }
    void read()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        const LaunchArguments launch
            = LaunchArguments::read(QStringList { u"/opt/Zozodadi.app/bin/zozodadi"_qs } + arguments, u"/trabalho"_qs);
        QCOMPARE(launch.mode, mode);
        QCOMPARE(launch.folder, folder);
        QCOMPARE(launch.files, files);
    }

    // The program's own path is never a flag nor a file.
    void theProgramIsNoArgument()
    {
        // Without a program path, the first argument is the one skipped: the review flag is lost
        // and x.zozodadi becomes a file.
        const LaunchArguments launch
            = LaunchArguments::read({ u"--review-reporter"_qs, u"x.zozodadi"_qs }, u"/trabalho"_qs);
        QCOMPARE(launch.mode, Mode::normal);
        QCOMPARE(launch.files, QStringList { u"/trabalho/x.zozodadi"_qs });
    }
};

QTEST_GUILESS_MAIN(LaunchArgumentsTest)
#include "LaunchArgumentsTest.moc"
