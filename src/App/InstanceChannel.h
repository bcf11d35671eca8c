#pragma once

#include <QObject>
#include <QStringList>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace Zozodadi {

// The one running instance of a user's application: it listens on a local
// socket in the user's runtime folder (the socket and the folder are the
// user's alone, and a peer of another user is refused), and a later start
// hands it its notebook files instead of opening a second application. A
// request carries absolute paths ending in ".zozodadi"; anything else in it
// is dropped.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // The socket of this user's instance.
    static QString defaultPath();
    // The most a request may hold, in bytes.
    static constexpr qint64 requestLimit = 1 << 20;

    explicit InstanceChannel(QString path, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Hands `files` to the instance listening at `path`; true once it
    // confirmed them, false when none listens or it did not answer within
    // `timeout`.
    static bool forward(const QString& path, const QStringList& files,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // Listens at the path, taking the place of a socket nobody listens on
    // any more; false when it cannot.
    bool listen();

Q_SIGNALS:
    // A later start asked for these files (possibly none): open them and
    // bring the window forward.
    void requested(const QStringList& files);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server;
};

} // namespace Zozodadi
