// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace ledora::app {

/// The hand-over between copies on one Wayland desktop, where no program can look through the desktop's windows:
/// the running copy listens on a local socket in the user's runtime folder, named after the desktop, and a second
/// start asks it there to bring its most recently active window to the front.
///
/// Only the user's own copies take part: the socket is made for its owner only, and each end checks that the
/// process at the other end runs as the same user, so a socket that someone else put there is never trusted and a
/// request of someone else's is never carried out. A request carries the starter's activation token (the launcher's
/// XDG_ACTIVATION_TOKEN, which lets the compositor give the focus to the running copy's window), or none.
///
/// The request is one line: "raise", then a blank and the token where there is one. A line with a token longer
/// than maxTokenLength is no request; a token with a character other than printable ASCII, or a blank, is dropped
/// and the window raised without one.
class HandOverServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandOverServer)

public:
    /// Called with the token of each request (empty without one).
    using Request = std::function<void(const QByteArray &activationToken)>;

    static constexpr qsizetype maxTokenLength = 1024;

    explicit HandOverServer(Request onRequest, QObject *parent = nullptr);
    ~HandOverServer() override;

    /// Listens at the socket path. A socket left there by a copy that ended without removing it is removed first
    /// where replaceLeftOver is true, which only the holder of the desktop's lock may ask. False, with failure(),
    /// when the socket cannot be made.
    bool listen(const QString &socketPath, bool replaceLeftOver);
    /// Why the socket could not be made, as the toolkit words it.
    QString failure() const { return m_failure; }
    /// Stops listening and removes the socket; requests that came before are still carried out.
    void close();
    bool isListening() const;

private:
    void takeConnections();
    void readRequest(QLocalSocket *socket);

    Request m_onRequest;
    QLocalServer *m_server;
    QString m_failure;
};

/// Asks the copy listening at the socket path to bring its window to the front; true when a copy of this user
/// listens there and the request was handed to it. Waits at most `wait` for the connection and the sending.
bool askRunningCopy(const QString &socketPath, const QByteArray &activationToken, std::chrono::milliseconds wait);

/// The activation token as a request may carry it: the token when it is short enough and printable ASCII without
/// blanks, otherwise none.
QByteArray acceptedToken(const QByteArray &token);

/// Whether the process at the other end of a connected local socket runs as this process's user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace ledora::app
