#pragma once

#include <QObject>
#include <QTimer>

// Where a fake's coroutine waits until the test lets it on: opening lets on
// every coroutine waiting then, on the next turn of the event loop, as an
// answer from another process would come. Awaited through a signal of its
// own: a private signal such as QTimer::timeout, awaited with QCoro, hands
// its slot a null reference.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { QTimer::singleShot(0, this, &Gate::opened); }

Q_SIGNALS:
    void opened();
};
