#include "App/InstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zozodadi {

namespace {

// The running instance's first byte on a connection, and its last once it
// has taken the files.
constexpr char greeting = '?';
constexpr char confirmation = '!';

// Whether the process at the other end of `socket` runs as this user.
bool isOwnUser(const QLocalSocket& socket)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == getuid();
}

bool isNotebookPath(const QString& path)
{
    return QDir::isAbsolutePath(path) && path.endsWith(QLatin1String(".zozodadi"));
}

// Waits for one byte from `socket`; none when none came in time.
std::optional<char> nextByte(QLocalSocket& socket, const std::function<int()>& left)
{
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(left()))
            return std::nullopt;
    }
    char byte = 0;
    if (!socket.getChar(&byte))
        return std::nullopt;
    return byte;
}

} // namespace

bool InstanceChannel::isPrivateFolder(const QString& folder)
{
    struct stat status;
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == getuid() && (status.st_mode & 07777) == 0700;
}

std::optional<QString> InstanceChannel::defaultPath()
{
    // Without a folder of its own the name would land in the shared
    // temporary folder, where anyone may listen.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!QDir::isAbsolutePath(folder) || !isPrivateFolder(folder))
        return std::nullopt;
    return QDir(folder).filePath(QStringLiteral("studio.daziziv.zozodadi.abrir"));
}

InstanceChannel::InstanceChannel(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_server(new QLocalServer(this))
{
    // No access option: with one, the server binds elsewhere and renames
    // its socket over the name, taking it from an instance that still
    // listens there. The folder is the user's alone anyway.
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

InstanceChannel::Handover InstanceChannel::forward(
    const QString& path, const QStringList& files, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    const std::function<int()> left = [&] { return int(std::max<qint64>(1, timeout.count() - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(left())) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Handover::noInstance;
        case QLocalSocket::SocketAccessError:
            return Handover::foreign;
        default:
            // Something holds the name and keeps us waiting.
            return Handover::unanswered;
        }
    }
    // Nothing of the user's goes to another user's listener.
    if (!isOwnUser(socket))
        return Handover::foreign;
    // Nor to an instance that is not there to take it.
    if (nextByte(socket, left) != greeting)
        return Handover::unanswered;
    QByteArray request;
    QDataStream writer(&request, QIODevice::WriteOnly);
    writer << files;
    socket.write(request);
    if (!socket.waitForBytesWritten(left()))
        return Handover::unanswered;
    return nextByte(socket, left) == confirmation ? Handover::delivered : Handover::unanswered;
}

bool InstanceChannel::listen()
{
    m_error.clear();
    const auto listening = [this] {
        if (!m_server->listen(m_path))
            return false;
        ::chmod(QFile::encodeName(m_path).constData(), 0600);
        return true;
    };
    // Binding fails while the name is taken, by a live instance or by one
    // that ended without removing its socket.
    if (listening())
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Taken over only when nothing answers at all: an instance that is
        // alive, however slow, keeps its name.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500) || probe.error() != QLocalSocket::ConnectionRefusedError) {
            m_error = QStringLiteral("outro processo ainda atende em %1").arg(m_path);
            return false;
        }
        QLocalServer::removeServer(m_path);
        if (listening())
            return true;
    }
    switch (m_server->serverError()) {
    case QAbstractSocket::AddressInUseError:
        m_error = QStringLiteral("%1 já está em uso").arg(m_path);
        break;
    case QAbstractSocket::SocketAccessError:
        m_error = QStringLiteral("sem permissão para criar %1").arg(m_path);
        break;
    default:
        m_error = QStringLiteral("não foi possível criar %1").arg(m_path);
    }
    return false;
}

QString InstanceChannel::errorString() const
{
    return m_error;
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isOwnUser(*socket)) {
            socket->abort();
            continue;
        }
        // Only now does the other side send its files.
        socket->putChar(greeting);
        socket->flush();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > requestLimit) {
        socket->abort();
        return;
    }
    QDataStream stream(socket);
    stream.startTransaction();
    QStringList files;
    stream >> files;
    if (!stream.commitTransaction())
        return;
    socket->disconnect(this);
    socket->write(QByteArray(1, confirmation));
    socket->flush();
    socket->disconnectFromServer();
    files.removeIf([](const QString& path) { return !isNotebookPath(path); });
    Q_EMIT requested(files);
}

} // namespace Zozodadi
