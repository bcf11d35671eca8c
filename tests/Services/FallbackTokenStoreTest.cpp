#include "Services/FallbackTokenStore.h"

#include "Testing/Gate.h"
#include "Testing/TaskRunner.h"

#include <QCoroSignal>
#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using Zozodadi::Testing::runTask;

namespace {

// A keyring in memory whose saves answer only when the test says, each on
// its own, as one over D-Bus answers later.
class SlowKeyring : public MemoryTokenStore {
public:
    QCoro::Task<bool> save(QString token) override
    {
        auto* answer = new Gate;
        answer->setParent(&m_context);
        m_answers.append(answer);
        co_await qCoro(answer, &Gate::opened);
        co_return write(token);
    }
    // Lets the save asked for `index`-th (from 0) answer.
    void answer(int index) { m_answers.at(index)->open(); }

private:
    QObject m_context;
    QList<Gate*> m_answers;
};

} // namespace

// The code in the keyring, or in memory for this run when the keyring
// cannot keep it; the keyring stands in memory here, told to refuse.
class FallbackTokenStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a save leaves: its answer, what reads find, what the keyring
    // holds, and whether the code is kept for this run only. "unreadable"
    // is a keyring that can be neither read nor written (no Secret
    // Service); "refusing" one that can be read but not written (a keyring
    // the user would not unlock for writing).
    void save_data()
    {
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<std::optional<QString>>("read");
        QTest::addColumn<std::optional<QString>>("inKeyring");
        QTest::addColumn<bool>("forThisRun");
        const auto none = std::optional<QString>();
        const auto code = std::optional<QString>(u"código"_s);
        const auto old = std::optional<QString>(u"antigo"_s);
        QTest::newRow("the keyring keeps it") << u"working"_s << old << u"código"_s << true << code << code << false;
        QTest::newRow("no keyring: kept for this run")
            << u"unreadable"_s << none << u"código"_s << true << code << none << true;
        QTest::newRow("a refusing keyring: kept for this run over the old code")
            << u"refusing"_s << old << u"código"_s << true << code << old << true;
        QTest::newRow("removed from the keyring") << u"working"_s << old << QString() << true << none << none << false;
        QTest::newRow("no keyring: nothing to remove")
            << u"unreadable"_s << none << QString() << true << none << none << false;
        QTest::newRow("a refusing keyring keeps its code")
            << u"refusing"_s << old << QString() << false << old << old << false;
    }
    void save()
    {
        QFETCH(QString, keyring);
        QFETCH(std::optional<QString>, before);
        QFETCH(QString, saved);
        QFETCH(bool, answer);
        QFETCH(std::optional<QString>, read);
        QFETCH(std::optional<QString>, inKeyring);
        QFETCH(bool, forThisRun);
        auto memory = std::make_shared<MemoryTokenStore>(before);
        memory->setRefusesWrites(keyring != u"working"_s);
        memory->setRefusesReads(keyring == u"unreadable"_s);
        for (const bool inTheBackground : { false, true }) {
            FallbackTokenStore store(memory);
            // As the application starts: the keyring is read first.
            runTask(store.load());
            QCOMPARE(inTheBackground ? runTask(store.save(saved)) : store.write(saved), answer);
            QCOMPARE(store.read(), read);
            QCOMPARE(store.known(), read ? TokenLookup::found(*read) : memory->lookup());
            QCOMPARE(store.keptForThisRunOnly(), forThisRun);
            memory->setRefusesReads(false);
            QCOMPARE(memory->read(), inKeyring);
            memory->setRefusesReads(keyring == u"unreadable"_s);
            QVERIFY(memory->write(before.value_or(QString())) || keyring != u"working"_s);
        }
    }

    // A code held for this run goes back to the keyring once it can keep
    // it again, and a removal forgets it.
    void theKeyringTakesItBack()
    {
        auto memory = std::make_shared<MemoryTokenStore>();
        memory->setRefusesWrites(true);
        FallbackTokenStore store(memory);
        QVERIFY(store.write(u"primeiro"_s));
        QVERIFY(store.keptForThisRunOnly());
        QCOMPARE(store.lookup(), TokenLookup::found(u"primeiro"_s));

        memory->setRefusesWrites(false);
        QVERIFY(runTask(store.save(u"segundo"_s)));
        QVERIFY(!store.keptForThisRunOnly());
        QCOMPARE(memory->read(), u"segundo"_s);
        QCOMPARE(store.read(), u"segundo"_s);

        memory->setRefusesWrites(true);
        QVERIFY(store.write(u"terceiro"_s));
        QVERIFY(store.keptForThisRunOnly());
        memory->setRefusesWrites(false);
        QVERIFY(store.write(QString()));
        QVERIFY(!store.keptForThisRunOnly());
        QCOMPARE(store.read(), std::nullopt);
        QCOMPARE(memory->read(), std::nullopt);
    }

    // Saves that overlap: the one asked for last decides what is held,
    // also when the keyring answers it first.
    void theLastSaveDecides()
    {
        auto keyring = std::make_shared<SlowKeyring>();
        keyring->setRefusesWrites(true);
        FallbackTokenStore store(keyring);
        QCoro::Task<bool> first = store.save(u"primeiro"_s);
        QCoro::Task<bool> second = store.save(u"segundo"_s);
        keyring->answer(1);
        QVERIFY(runTask(std::move(second)));
        QCOMPARE(store.read(), u"segundo"_s);
        keyring->answer(0);
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(store.read(), u"segundo"_s);
        QVERIFY(store.keptForThisRunOnly());
    }
};

QTEST_GUILESS_MAIN(FallbackTokenStoreTest)
#include "FallbackTokenStoreTest.moc"
