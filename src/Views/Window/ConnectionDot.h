#pragma once

#include <QString>
#include <QWidget>

namespace Zozodadi {

// The connection on the status line: a circle filling the widget, green
// while connected and dimmed otherwise, saying which in its tooltip and
// accessible name. A screen reader hears only where a change ends: while
// the connection is being checked the circle and its tooltip follow it,
// but what it is called stays what it was, and is told once the check is
// over.
class ConnectionDot : public QWidget {
    Q_OBJECT
public:
    ConnectionDot(const QString& connectedHelp, const QString& disconnectedHelp, QWidget* parent = nullptr);

    // `settled`: false while the connection is being checked.
    void setConnected(bool connected, bool settled = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_connectedHelp;
    QString m_disconnectedHelp;
    bool m_connected = false;
};

} // namespace Zozodadi
