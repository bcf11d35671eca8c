#include "App/InstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

namespace Zozodadi {

namespace {

constexpr char confirmation = '!';

bool isOwnUser(const QLocalSocket* socket)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == getuid();
}

bool isNotebookPath(const QString& path)
{
    return QDir::isAbsolutePath(path) && path.endsWith(QLatin1String(".zozodadi"));
}

} // namespace

QString InstanceChannel::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("studio.daziziv.zozodadi.abrir"));
}

InstanceChannel::InstanceChannel(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::forward(const QString& path, const QStringList& files, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return int(std::max<qint64>(1, timeout.count() - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(left()))
        return false;
    QByteArray request;
    QDataStream writer(&request, QIODevice::WriteOnly);
    writer << files;
    socket.write(request);
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(left()))
            return false;
    }
    return socket.read(1) == QByteArray(1, confirmation);
}

bool InstanceChannel::listen()
{
    if (m_server->listen(m_path))
        return true;
    // A socket left behind by an instance that ended without removing it.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(m_path);
        return m_server->listen(m_path);
    }
    return false;
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isOwnUser(socket)) {
            socket->abort();
            continue;
        }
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
