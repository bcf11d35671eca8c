#pragma once

#include "Libraries/ProcessEnd.h"

#include <QTest>

// QTEST_MAIN and QTEST_GUILESS_MAIN for a test that plays sound: the test
// program ends as the application does, once its own teardown is done and
// without the libraries' exit-time teardown (see endProcess), so that its
// exit status is the tests' and not the luck of that teardown.
#define ZOZODADI_SOUND_TEST_MAIN_WITH(TestObject, ...)                                                               \
    int main(int argc, char* argv[])                                                                               \
    {                                                                                                              \
        int status = 0;                                                                                            \
        {                                                                                                          \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                     \
            __VA_ARGS__                                                                                            \
            TestObject tc;                                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                                             \
            status = QTest::qExec(&tc, argc, argv);                                                                \
        }                                                                                                          \
        Zozodadi::endProcess(status);                                                                              \
    }

#define ZOZODADI_SOUND_TEST_MAIN(TestObject) ZOZODADI_SOUND_TEST_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
#define ZOZODADI_SOUND_TEST_GUILESS_MAIN(TestObject)                                                               \
    ZOZODADI_SOUND_TEST_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
