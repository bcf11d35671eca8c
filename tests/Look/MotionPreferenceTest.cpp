/*
 * Checks that MotionPreference reads reduceMotion from an INI settings file, off when nothing is
 * stored and taking boolean or text values, and that setReduceMotion stores a change and signals
 * only real changes. Each test reads and writes its own numbered file in one temporary folder, so
 * no value leaks between tests.
 */
#include "Look/MotionPreference.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Zozodadi;

class MotionPreferenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // Runs before every test and every data row; the counter gives each a new file,
        // defaults-1.ini, defaults-2.ini and so on.
        m_file = m_folder.filePath(QStringLiteral("defaults-%1.ini").arg(++m_count));
    }

    void offUnlessStored()
    {
        MotionPreference motion(settings());
        QCOMPARE(motion.reduceMotion(), false);
    }

    void readsTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("text-true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("text-false") << QVariant(QStringLiteral("false")) << false;
    }
    void readsTheStoredChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, reduce);
        // The temporary QSettings is destroyed at the end of this statement, which writes the
        // value to the file before the next line reads it.
        settings()->setValue(QStringLiteral("reduceMotion"), stored);
        MotionPreference motion(settings());
        QCOMPARE(motion.reduceMotion(), reduce);
    }

    // A change is stored, told once, and survives into the next start.
    void changeIsStoredAndTold()
    {
        MotionPreference motion(settings());
        QSignalSpy changed(&motion, &MotionPreference::reduceMotionChanged);
        motion.setReduceMotion(true);
        motion.setReduceMotion(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(MotionPreference(settings()).reduceMotion(), true);

        motion.setReduceMotion(false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(MotionPreference(settings()).reduceMotion(), false);
    }

private:
    // A fresh reading of this test's own defaults file, as another start of
    // the application would read it.
    std::shared_ptr<QSettings> settings() const { return std::make_shared<QSettings>(m_file, QSettings::IniFormat); }

    QTemporaryDir m_folder;
    QString m_file;
    int m_count = 0;
};

QTEST_APPLESS_MAIN(MotionPreferenceTest)
#include "MotionPreferenceTest.moc"
