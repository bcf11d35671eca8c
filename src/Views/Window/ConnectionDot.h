#pragma once

#include <QString>
#include <QWidget>

namespace Zozodadi {

// The connection on the status line: a circle filling the widget, green
// while connected and dimmed otherwise, saying which in its tooltip and
// accessible name.
class ConnectionDot : public QWidget {
    Q_OBJECT
public:
    ConnectionDot(const QString& connectedHelp, const QString& disconnectedHelp, QWidget* parent = nullptr);

    void setConnected(bool connected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_connectedHelp;
    QString m_disconnectedHelp;
    bool m_connected = false;
};

} // namespace Zozodadi
