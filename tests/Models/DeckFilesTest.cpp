#include "Models/DeckFiles.h"
#include "Testing/FakeDesktop.h"
#include "Testing/TaskRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

ProductionDetail deck(const QString& id, const QString& markdown)
{
    ProductionDetail detail;
    detail.id = id;
    detail.format = QStringLiteral("radedavu");
    detail.deck = ProductionDeck { .markdown = markdown };
    return detail;
}

} // namespace

// Finding the presentation application on the XDG data path, and what a
// hand-off does when it cannot go ahead. (The page's tests hand decks over.)
class DeckFilesTest : public QObject {
    Q_OBJECT
    FakeDesktop m_desktop;
    QTemporaryDir m_root;
    const QString entry = DeckFiles::desktopEntry;

private Q_SLOTS:
    void cleanup()
    {
        m_desktop.uninstall(entry);
        QFile::remove(m_desktop.entryPath(entry, m_desktop.systemData()));
    }

    // Only an entry the desktop would start counts; the user's data folder
    // comes before the system's.
    void lookUp_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("found");
        QTest::newRow("installed for the user") << QByteArray() << false << true;
        QTest::newRow("installed for the system") << QByteArray() << true << true;
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false << false;
        QTest::newRow("its program is missing") << QByteArray("TryExec=/nonexistent/radedavu\n") << false << false;
    }
    void lookUp()
    {
        QFETCH(QByteArray, keys);
        QFETCH(bool, system);
        QFETCH(bool, found);
        const QString path = m_desktop.install(entry, keys, system ? m_desktop.systemData() : QString());
        const std::optional<QUrl> application = DeckFiles::applicationURL();
        QCOMPARE(application.has_value(), found);
        if (found)
            QCOMPARE(application->toLocalFile(), path);
    }

    // Nothing is kept between calls: an installation is seen at once, and so
    // is a removal.
    void looksUpAnewEachTime()
    {
        QVERIFY(!DeckFiles::applicationURL());
        m_desktop.install(entry);
        QVERIFY(DeckFiles::applicationURL());
        m_desktop.uninstall(entry);
        QVERIFY(!DeckFiles::applicationURL());
    }

    // Without the application, or without a deck, a hand-off does nothing
    // and says nothing.
    void nothingToDo()
    {
        runTask(DeckFiles::open(deck(QStringLiteral("p-1"), QStringLiteral("# Slides")), m_root.path()));
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("Apresentações"))));

        m_desktop.install(entry);
        ProductionDetail spoken = deck(QStringLiteral("p-1"), QString());
        spoken.deck.reset();
        runTask(DeckFiles::open(spoken, m_root.path()));
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("Apresentações"))));
        QTest::qWait(200);
        QVERIFY(m_desktop.launches().isEmpty());
    }

    // An empty deck is an empty file, opened all the same.
    void emptyMarkdown()
    {
        m_desktop.install(entry);
        const qsizetype before = m_desktop.launches().size();
        runTask(DeckFiles::open(deck(QStringLiteral("vazio"), QString()), m_root.path()));
        const QString copy = DeckFiles::copyPath(m_root.path(), QStringLiteral("vazio"));
        QVERIFY(QFileInfo(copy).isFile());
        QCOMPARE(QFileInfo(copy).size(), 0);
        QVERIFY(m_desktop.waitForLaunches(before + 1));
        QCOMPARE(m_desktop.launches().last(), copy);
    }

    // A root where no folder can be made ends in the file system's failure,
    // worded in Portuguese, and nothing is opened.
    void unwritableRoot()
    {
        m_desktop.install(entry);
        QFile blocker(m_root.filePath(QStringLiteral("arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const qsizetype before = m_desktop.launches().size();
        try {
            runTask(DeckFiles::open(deck(QStringLiteral("p-2"), QStringLiteral("# A")), blocker.fileName()));
            QFAIL("the hand-off went ahead");
        } catch (const ArchiveError& error) {
            QCOMPARE(error.kind(), ArchiveError::Kind::Folder);
            QCOMPARE(error.description(),
                QStringLiteral("Não foi possível criar a pasta %1: já existe um item com esse nome")
                    .arg(blocker.fileName()));
        }
        QTest::qWait(200);
        QCOMPARE(m_desktop.launches().size(), before);
    }
};

QTEST_GUILESS_MAIN(DeckFilesTest)
#include "DeckFilesTest.moc"
