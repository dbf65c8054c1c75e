// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandOverChannel.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace ledora::app {

namespace {

// Carries a one-line request from a second start to the running copy over a local socket. On the
// listening side, takeConnections checks the peer's user and readRequest cuts out the line, checks
// it and calls the callback; askRunningCopy is the sending side. Both sides pass the token through
// acceptedToken and the peer through peerIsThisUser. Everything on the server's side is driven by
// signals, so it needs a running event loop.
constexpr QByteArrayView requestWord = "raise";
// A request is one short line; whatever sends more, or nothing for this long, is not one of ours.
constexpr qsizetype longestRequest = requestWord.size() + 1 + HandOverServer::maxTokenLength + 1;
constexpr int requestTimeoutMilliseconds = 5000;

} // namespace

bool peerIsThisUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred peer
    {
    };
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, not the peer; a failed call or an answer of another
    // size counts as a different user.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

QByteArray acceptedToken(const QByteArray &token)
{
    if (token.size() > HandOverServer::maxTokenLength)
        return {};
    // Bytes above 127 fail whether char is signed or not: as negative values they lie below the
    // blank, as positive ones above "~".
    for (const char c : token) {
        if (c <= ' ' || c > '~')
            return {};
    }
    return token;
}

HandOverServer::HandOverServer(Request onRequest, QObject *parent)
    : QObject(parent)
    , m_onRequest(std::move(onRequest))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::takeConnections);
}

HandOverServer::~HandOverServer()
{
    close();
}

bool HandOverServer::listen(const QString &socketPath, bool replaceLeftOver)
{
    // The toolkit puts a socket made for its owner only in place of whatever is there; that is for the lock's
    // holder alone.
    if (replaceLeftOver) {
        // Removes whatever socket is at the path, even one a live copy listens on, hence the
        // condition on the lock.
        QLocalServer::removeServer(socketPath);
    } else if (QFileInfo(socketPath).exists() || QFileInfo(socketPath).isSymLink()) {
        // exists() follows links and is false for a dangling one, so links are tested separately.
        // The system's text for EEXIST stands in for an error of the toolkit, which was not asked
        // yet.
        m_failure = QString::fromLocal8Bit(std::strerror(EEXIST));
        return false;
    }
    if (m_server->listen(socketPath))
        return true;
    m_failure = m_server->errorString();
    return false;
}

void HandOverServer::close()
{
    if (!m_server->isListening())
        return;
    // Closing the server clears its name, so the path is read first.
    const QString path = m_server->fullServerName();
    m_server->close();
    QLocalServer::removeServer(path);
}

bool HandOverServer::isListening() const
{
    return m_server->isListening();
}

void HandOverServer::takeConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The socket is the timer's context: once it is deleted, the timer no longer fires on it.
        QTimer::singleShot(requestTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        // The request may have arrived before readyRead was connected, and no further signal would
        // announce it.
        readRequest(socket);
    }
}

void HandOverServer::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // No line end yet: wait for more data, unless there is already more than a whole request
        // can hold (5 + 1 + 1024 + 1 = 1031 bytes).
        if (socket->bytesAvailable() > longestRequest)
            socket->abort();
        return;
    }
    // Reading one byte beyond the limit makes a line that is too long show itself by its size or
    // its missing line end.
    QByteArray line = socket->readLine(longestRequest + 1);
    socket->disconnectFromServer();
    if (!line.endsWith('\n') || line.size() > longestRequest)
        return;
    line.chop(1);
    QByteArray token;
    if (line != requestWord) {
        // The line starts with "raise" but is not equal to it, so it has at least a sixth
        // character and at() stays in range; "raised" is turned down here.
        if (!line.startsWith(requestWord) || line.at(requestWord.size()) != ' ')
            return;
        token = acceptedToken(line.mid(requestWord.size() + 1));
    }
    m_onRequest(token);
}

bool askRunningCopy(const QString &socketPath, const QByteArray &activationToken, std::chrono::milliseconds wait)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(static_cast<int>(wait.count())))
        return false;
    // A socket that another user put in the folder is no copy of ours.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    QByteArray request = requestWord.toByteArray();
    if (const QByteArray token = acceptedToken(activationToken); !token.isEmpty())
        request += ' ' + token;
    request += '\n';
    socket.write(request);
    // waitForBytesWritten also returns false when nothing was left to write, so an empty send
    // buffer counts as sent too.
    const bool sent = socket.waitForBytesWritten(static_cast<int>(wait.count())) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

} // namespace ledora::app
