#pragma once

#include <QObject>
#include <QStringList>
#include <chrono>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace Zozodadi {

// The one running instance of a user's application: it listens on a local
// socket in the user's runtime folder, and a later start hands it its
// notebook files instead of opening a second application. The paths of the
// user's files go to no one but the user: there is no channel unless the
// runtime folder is the user's alone, each side checks that the other runs
// as the same user, and the starting side sends nothing before the running
// one has greeted it. A request carries absolute paths ending in
// ".zozodadi"; anything else in it is dropped.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // How a hand-over went.
    enum class Handover {
        // The running instance confirmed the files.
        delivered,
        // Nothing listens (no socket, or one left behind by an instance that
        // ended): this start is the first.
        noInstance,
        // Something of the user's listens but did not answer in time (a
        // stalled instance): nothing was sent.
        unanswered,
        // What listens runs as another user: nothing was sent.
        foreign,
    };

    // The socket of this user's instance, in the runtime folder; none when
    // that folder is not private (see isPrivateFolder).
    static std::optional<QString> defaultPath();
    // Whether `folder` is a folder of the user's alone: a folder itself, not
    // a link to one, owned by the user, with the mode 0700.
    static bool isPrivateFolder(const QString& folder);
    // The most a request may hold, in bytes.
    static constexpr qint64 requestLimit = 1 << 20;

    explicit InstanceChannel(QString path, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Hands `files` to the instance listening at `path`, waiting at most
    // `timeout` in all for its greeting and its confirmation.
    static Handover forward(const QString& path, const QStringList& files,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // Listens at the path. A socket there is taken over only when nothing
    // answers a connection to it (one left behind); false when it cannot
    // listen, with the reason in errorString().
    bool listen();
    QString errorString() const;

Q_SIGNALS:
    // A later start asked for these files (possibly none): open them and
    // bring the window forward.
    void requested(const QStringList& files);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server;
    QString m_error;
};

} // namespace Zozodadi
