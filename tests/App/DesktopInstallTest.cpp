// The build installed into a prefix of the test's own, as a packager or a
// user would (`cmake --install <build> --prefix <P>`), and what the desktop
// reads of it: the desktop entry and the package type pass the desktop's
// own checkers, the entry starts the program installed under that prefix,
// `zozodadi` starts it from <P>/bin on PATH, and the icons both name are
// there in every size of the "hicolor" theme.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gio/gdesktopappinfo.h>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString entryName = u"studio.daziziv.zozodadi.desktop"_s;
const QString typeFile = u"studio.daziziv.zozodadi.caderno.xml"_s;
const QString appIcon = u"studio.daziziv.zozodadi"_s;
const QString packageIcon = u"studio.daziziv.zozodadi.caderno"_s;
const QList<int> sizes { 16, 22, 24, 32, 48, 64, 96, 128, 256, 512 };

struct Run {
    int status = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAll()) };
}

// One string of the XML file, by an XPath expression.
QString xpath(const QString& file, const QString& expression)
{
    QProcess process;
    process.start(u"xmllint"_s, { u"--xpath"_s, expression, file });
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class DesktopInstallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& tool : { u"desktop-file-validate"_s, u"xmllint"_s })
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is missing"_s));
    }

    // Prefixes other than the one the build was configured with; one with
    // characters that the entry's Exec must escape.
    void installedEntryAndType_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("plain") << u"prefixo"_s;
        // No "%": GLib looks for the program before it reads "%%" as "%"; and
        // no backslash, which the install itself cannot take.
        QTest::newRow("blanks and quotes") << u"Meus Programas/\"zo\" $x `y`"_s;
    }
    // An installed copy loads code from its own application folder only,
    // never from the build tree it was made in: with its media module gone,
    // its first playback finds none, and says where it looked.
    void theInstalledCopyLoadsCodeOnlyFromItsFolder()
    {
        QTemporaryDir top;
        const QString root = top.filePath(u"opt"_s);
        const Run install = run(QStringLiteral(ZOZODADI_CMAKE_COMMAND),
            { u"--install"_s, QStringLiteral(ZOZODADI_BUILD_DIR), u"--prefix"_s, root });
        QVERIFY2(install.status == 0, qPrintable(install.output));
        const QString module = root + u"/Zozodadi.app/lib/libzozodadi_media.so"_s;
        QVERIFY(QFile::remove(module));
        // The review plays the sample production: the first playback.
        QProcess review;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        review.setProcessEnvironment(environment);
        review.setProcessChannelMode(QProcess::MergedChannels);
        review.start(root + u"/Zozodadi.app/bin/zozodadi"_s, { u"--review-reporter"_s, top.filePath(u"revisao"_s) });
        const auto stop = qScopeGuard([&review] {
            review.kill();
            review.waitForFinished();
        });
        // Read until the review has said where it looked (it need not end:
        // what it does without its playback is not this test's).
        const QString missing = u"módulo de mídia indisponível (libzozodadi_media.so em %1)"_s.arg(
            QFileInfo(module).absolutePath());
        QString output;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (output += QString::fromUtf8(review.readAll())).contains(missing), qPrintable(output), 120000);
        QVERIFY2(!output.contains(QStringLiteral(ZOZODADI_BUILD_DIR)), qPrintable(output));
    }

    void installedEntryAndType()
    {
        QFETCH(QString, prefix);
        QTemporaryDir top;
        const QString root = top.filePath(prefix);
        const Run install = run(QStringLiteral(ZOZODADI_CMAKE_COMMAND),
            { u"--install"_s, QStringLiteral(ZOZODADI_BUILD_DIR), u"--prefix"_s, root });
        QVERIFY2(install.status == 0, qPrintable(install.output));
        const QString program = root + u"/Zozodadi.app/bin/zozodadi"_s;
        QVERIFY(QFileInfo(program).isExecutable());
        // The media module, which the program loads from its application
        // folder with the first playback.
        QVERIFY(QFileInfo::exists(root + u"/Zozodadi.app/lib/libzozodadi_media.so"_s));

        // <prefix>/bin holds a relative link to it: with that folder on
        // PATH, `zozodadi` starts the installed program, which finds its
        // application folder through the link (the icons need its art).
        const QString link = root + u"/bin/zozodadi"_s;
        QVERIFY(QFileInfo(link).isSymLink());
        char target[4096] = {};
        QVERIFY(::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QString::fromUtf8(target), u"../Zozodadi.app/bin/zozodadi"_s);
        QProcess onPath;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, root + u"/bin:"_s + environment.value(u"PATH"_s));
        onPath.setProcessEnvironment(environment);
        onPath.setProcessChannelMode(QProcess::MergedChannels);
        const QString icons = top.filePath(u"icones"_s);
        onPath.start(u"sh"_s, { u"-c"_s, u"zozodadi --render-icons \"$1\""_s, u"sh"_s, icons });
        QVERIFY(onPath.waitForFinished(120000));
        QVERIFY2(onPath.exitStatus() == QProcess::NormalExit && onPath.exitCode() == 0, onPath.readAll().constData());
        QVERIFY(QFileInfo(icons + u"/Zozodadi.icns"_s).size() > 0);

        const QString entry = root + u"/share/applications/"_s + entryName;
        const Run validated = run(u"desktop-file-validate"_s, { entry });
        QVERIFY2(validated.status == 0 && validated.output.isEmpty(), qPrintable(validated.output));
        // As the desktop reads it.
        const std::unique_ptr<GDesktopAppInfo, void (*)(gpointer)> info(
            g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData()), g_object_unref);
        QVERIFY(info);
        // The program is the command line's first argument, unquoted.
        const std::unique_ptr<char, void (*)(gpointer)> exec(g_desktop_app_info_get_string(info.get(), "Exec"), g_free);
        char** argv = nullptr;
        QVERIFY(g_shell_parse_argv(exec.get(), nullptr, &argv, nullptr));
        const std::unique_ptr<char*, void (*)(char**)> arguments(argv, g_strfreev);
        QCOMPARE(QString::fromUtf8(arguments.get()[0]), program);
        const std::unique_ptr<char, void (*)(gpointer)> icon(g_desktop_app_info_get_string(info.get(), "Icon"), g_free);
        QCOMPARE(QString::fromUtf8(icon.get()), appIcon);
        const char* const* types = g_app_info_get_supported_types(G_APP_INFO(info.get()));
        QVERIFY(types && types[0]);
        QCOMPARE(QString::fromUtf8(types[0]), u"inode/x-studio.daziziv.zozodadi.caderno"_s);

        const QString type = root + u"/share/mime/packages/"_s + typeFile;
        const Run wellFormed = run(u"xmllint"_s, { u"--noout"_s, type });
        QVERIFY2(wellFormed.status == 0 && wellFormed.output.isEmpty(), qPrintable(wellFormed.output));
        const QString mimeType = u"//*[local-name()='mime-type']"_s;
        QCOMPARE(xpath(type, u"string("_s + mimeType + u"/@type)"_s), u"inode/x-studio.daziziv.zozodadi.caderno"_s);
        QCOMPARE(xpath(type, u"string("_s + mimeType + u"/*[local-name()='glob']/@pattern)"_s), u"*.zozodadi"_s);
        QCOMPARE(xpath(type, u"string("_s + mimeType + u"/*[local-name()='icon']/@name)"_s), packageIcon);

        // Every size of both icons, and nothing else in the theme.
        QStringList expected;
        for (const int side : sizes) {
            expected << u"%1x%1/apps/%2.png"_s.arg(side).arg(appIcon)
                     << u"%1x%1/mimetypes/%2.png"_s.arg(side).arg(packageIcon);
        }
        const QString theme = root + u"/share/icons/hicolor/"_s;
        QStringList installed;
        QDirIterator files(theme, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            installed << QDir(theme).relativeFilePath(file);
            const int side = installed.constLast().section(u'x', 0, 0).toInt();
            QCOMPARE(QImage(file).size(), QSize(side, side));
        }
        installed.sort();
        expected.sort();
        QCOMPARE(installed, expected);
    }

    // The README's install recipe, word for word, as a new user follows it
    // from the source folder: into a home of its own, with the build the
    // recipe names. Its last line starts the program by name; once the
    // program runs (its single-instance socket is there) it is stopped,
    // and the desktop, looking where the recipe's XDG_DATA_DIRS says,
    // finds the entry for notebook packages.
    void theReadmeInstallRecipe()
    {
        QFile readme(QStringLiteral(ZOZODADI_TEST_DATA "/../../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QStringList blocks = QString::fromUtf8(readme.readAll()).split(u"```"_s);
        QString recipe;
        for (qsizetype i = 1; i < blocks.size(); i += 2) {
            if (blocks.at(i).startsWith(u"sh\n"_s) && blocks.at(i).contains(u"cmake --install build"_s))
                recipe = blocks.at(i).mid(3);
        }
        QVERIFY2(!recipe.isEmpty(), "the README has no install recipe");

        QTemporaryDir top;
        const QString home = top.filePath(u"home"_s);
        const QString source = top.filePath(u"zozodadi"_s);
        const QString runtime = top.filePath(u"run"_s);
        for (const QString& folder : { home, source, runtime })
            QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QFile::link(QStringLiteral(ZOZODADI_BUILD_DIR), source + u"/build"_s));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        for (const char* name : { "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // No keyring to wait for.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        QProcess shell;
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(source);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        // A group of its own, so that the program the recipe starts goes
        // with the shell.
        shell.setChildProcessModifier([] { ::setsid(); });
        shell.start(u"sh"_s, { u"-e"_s, u"-c"_s, recipe });
        QVERIFY(shell.waitForStarted());
        // Taken now: once the shell has ended its id reads 0, and a signal to
        // group 0 would go to this test's own group.
        const pid_t group = pid_t(shell.processId());
        QVERIFY(group > 0);
        const auto stop = qScopeGuard([&] {
            ::kill(-group, SIGTERM);
            shell.waitForFinished(10000);
        });
        const QString socket = runtime + u"/studio.daziziv.zozodadi.abrir"_s;
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(socket) || shell.state() == QProcess::NotRunning,
            qPrintable(recipe), 120000);
        QVERIFY2(shell.state() == QProcess::Running, shell.readAll().constData());

        const QString prefix = home + u"/opt/zozodadi"_s;
        QVERIFY(QFileInfo(prefix + u"/bin/zozodadi"_s).isSymLink());
        QProcess desktop;
        QProcessEnvironment looking = environment;
        looking.insert(u"XDG_DATA_DIRS"_s, prefix + u"/share:/usr/local/share:/usr/share"_s);
        desktop.setProcessEnvironment(looking);
        desktop.start(u"gio"_s, { u"mime"_s, u"inode/x-studio.daziziv.zozodadi.caderno"_s });
        QVERIFY(desktop.waitForFinished(30000));
        QVERIFY2(desktop.readAllStandardOutput().contains(entryName.toUtf8()), desktop.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "DesktopInstallTest.moc"
