// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandOverChannel.h"

#include "TestApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ledora::app {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// The user a root test process becomes to play someone else.
constexpr uid_t otherUser = 65534;

/// A server in a folder of its own that keeps the tokens of the requests it was handed.
class HandOverChannelTest : public test::WithTestApplication, public testing::Test
{
protected:
    // Only fixes the path. Nothing listens yet, so a test can first put a left-over socket there
    // or ask while there is no server.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("hand-over.socket"));
    }

    // Creates the server on the first call and returns the same one afterwards, so that listen,
    // failure and close in a test all act on one object.
    HandOverServer &server()
    {
        if (!m_server)
            m_server.emplace([this](const QByteArray &token) { m_requests.push_back(token.toStdString()); });
        return *m_server;
    }

    /// Lets the server take what came, until `count` requests are in or nothing more can come.
    void takeRequests(std::size_t count)
    {
        // No event loop runs during a test, so events are handled here by hand. With a count of 0
        // the loop is skipped and only the last pass below gives an unwanted request its chance to
        // show up.
        const QDeadlineTimer deadline(5s);
        while (m_requests.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Anything sent after the awaited requests has had its chance too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    /// The socket of a copy that was killed: bound, then closed without being removed.
    void leaveSocketBehind()
    {
        // Starts out zeroed, so the path copied in below without its terminator still ends in a
        // null byte.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(socket, 1), 0);
        ::close(socket);
        // Closing the descriptor does not remove a Unix socket's file. The tests rely on that, so
        // it is checked here.
        ASSERT_TRUE(QFile::exists(m_path));
    }

    /// Sends the bytes as they stand, as a program that is no copy of ours might.
    void sendRaw(const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        ASSERT_TRUE(socket.waitForConnected(2000));
        // With nothing written, waitForBytesWritten would report failure, so the empty case only
        // connects and disconnects.
        if (!bytes.isEmpty()) {
            socket.write(bytes);
            ASSERT_TRUE(socket.waitForBytesWritten(2000));
        }
        socket.disconnectFromServer();
    }

    QTemporaryDir m_folder;
    QString m_path;
    // Empty until server() is first called. Declared after m_folder, so it is destroyed before the
    // folder is removed.
    std::optional<HandOverServer> m_server;
    std::vector<std::string> m_requests;
};

TEST_F(HandOverChannelTest, RequestReachesTheRunningCopyWithTheLaunchersToken)
{
    ASSERT_TRUE(server().listen(m_path, false)) << server().failure().toStdString();
    EXPECT_TRUE(askRunningCopy(m_path, "launcher-token_42", 1000ms));
    // A request without a token still counts: the callback must run for it too, with an empty
    // token.
    EXPECT_TRUE(askRunningCopy(m_path, QByteArray(), 1000ms));
    takeRequests(2);
    EXPECT_THAT(m_requests, ElementsAre("launcher-token_42", ""));
}

TEST_F(HandOverChannelTest, SocketIsForItsOwnerOnly)
{
    ASSERT_TRUE(server().listen(m_path, false));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The mask 077 picks the bits of group and others: a mode of 0600 leaves 0, while 0660 would
    // leave 060 and fail.
    EXPECT_EQ(status.st_mode & 077, 0u) << "group and others may not connect";
    EXPECT_EQ(status.st_uid, ::getuid());
}

// Connecting fails in two different ways here, first for want of a file and then because a file
// exists but refuses the connection. Both must come out as "no running copy".
TEST_F(HandOverChannelTest, NoCopyWhereNoneListens)
{
    EXPECT_FALSE(askRunningCopy(m_path, "token", 200ms)) << "no socket at all";

    // A copy that was killed leaves its socket behind, with no one listening.
    leaveSocketBehind();
    EXPECT_FALSE(askRunningCopy(m_path, "token", 200ms)) << "a socket no one listens on";
}

TEST_F(HandOverChannelTest, OnlyTheLocksHolderTakesThePlaceOfALeftOverSocket)
{
    leaveSocketBehind();

    // The second argument tells whether the caller holds the lock. Without it the left-over socket
    // must stay in the way and failure() must give a reason; with it the same server object has to
    // succeed on its next try. The request that follows proves that the new socket answers at the
    // old path.
    EXPECT_FALSE(server().listen(m_path, false));
    EXPECT_FALSE(server().failure().isEmpty());
    EXPECT_TRUE(server().listen(m_path, true)) << server().failure().toStdString();
    EXPECT_TRUE(askRunningCopy(m_path, "token", 1000ms));
    takeRequests(1);
    EXPECT_THAT(m_requests, ElementsAre("token"));
}

TEST_F(HandOverChannelTest, ClosedChannelRemovesItsSocket)
{
    ASSERT_TRUE(server().listen(m_path, false));
    // The server object lives on after this, so the file's removal is the work of close() and not
    // of the destructor.
    server().close();
    EXPECT_FALSE(QFile::exists(m_path));
    EXPECT_FALSE(askRunningCopy(m_path, "token", 200ms));
}

struct RawCase
{
    const char *name;
    QByteArray bytes;
    // The tokens handed to the callback, in order. A list with one empty string means that the
    // request was carried out without a token; an empty list means that it was not carried out at
    // all.
    std::vector<std::string> expected;

    friend void PrintTo(const RawCase &row, std::ostream *out) { *out << row.name; }
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class HandOverRequestTest : public HandOverChannelTest, public testing::WithParamInterface<RawCase>
{
};

TEST_P(HandOverRequestTest, OnlyWellFormedRequestsAreCarriedOut)
{
    const RawCase &row = GetParam();
    ASSERT_TRUE(server().listen(m_path, false));
    sendRaw(row.bytes);
    takeRequests(row.expected.size());
    EXPECT_EQ(m_requests, row.expected);
}

// A token with a forbidden character loses only the token, and the request still goes through. A
// token of maxTokenLength + 1 bytes loses the whole request, while one of exactly maxTokenLength
// is kept. "raise" without a line end never becomes a request, even though the sender then
// disconnects.
INSTANTIATE_TEST_SUITE_P(Requests, HandOverRequestTest,
    testing::Values(RawCase { "Plain", "raise\n", { "" } },
        RawCase { "WithToken", "raise abc.DEF-1\n", { "abc.DEF-1" } },
        RawCase { "TokenWithAControlCharacterIsDropped", "raise ab\x1b[2Jc\n", { "" } },
        RawCase { "TokenWithABlankIsDropped", "raise a b\n", { "" } },
        RawCase { "OverlongTokenIsDropped", "raise " + QByteArray(HandOverServer::maxTokenLength + 1, 'x') + "\n", {} },
        RawCase { "LongestTokenIsKept", "raise " + QByteArray(HandOverServer::maxTokenLength, 'x') + "\n",
            { std::string(HandOverServer::maxTokenLength, 'x') } },
        RawCase { "OtherWord", "quit\n", {} }, RawCase { "WordRunOn", "raisex\n", {} },
        RawCase { "NoLineEnd", "raise", {} }, RawCase { "Nothing", "", {} }),
    [](const testing::TestParamInfo<RawCase> &info) { return std::string(info.param.name); });

// Both ends are made by this process, so each sees this user as its peer. The descriptor -1 has no
// peer to ask about, and that must count as a refusal.
TEST(HandOverPeerTest, BothEndsOfAPairAreThisUser)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(peerIsThisUser(pair[0]));
    EXPECT_TRUE(peerIsThisUser(pair[1]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerIsThisUser(-1));
}

/// A socket in a folder that everyone may enter, and a child process that runs as another user; only root can
/// make one.
class OtherUserTest : public test::WithTestApplication, public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no child is forked without
        // root's rights.
        if (::getuid() != 0)
            GTEST_SKIP() << "only root can run a process as another user";
        ASSERT_TRUE(m_folder.isValid());
        // QTemporaryDir makes its folder for the owner alone; the other user has to enter it and,
        // in one test, create a socket in it.
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0777), 0);
        m_path = m_folder.filePath(QStringLiteral("hand-over.socket"));
    }

    void TearDown() override
    {
        // The children loop or pause for ever, so they have to be killed, and then reaped. The
        // check matters because kill with -1, the value when nothing was forked, would signal
        // every process it may reach.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    sockaddr_un address() const
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        return address;
    }

    /// Forks a child that becomes the other user and runs `what`; returns once it said it is ready.
    template<typename What> void runAsOtherUser(What what)
    {
        // The child writes one byte here once it is set up. If it exits early, the last write end
        // closes and the parent's read returns 0 instead of blocking, which works only because the
        // parent closes its own write end first.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        m_child = ::fork();
        ASSERT_NE(m_child, -1);
        if (m_child == 0) {
            ::close(ready[0]);
            // The group has to change first: once the user is no longer root, the process may not
            // change its group.
            if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)
                ::_exit(2);
            // Whatever happens in here, the child must leave through _exit, or it would go on
            // running the parent's tests.
            what(ready[1]);
            ::_exit(0);
        }
        ::close(ready[1]);
        char said = 0;
        ASSERT_EQ(::read(ready[0], &said, 1), 1) << "the other user's process did not get ready";
        ::close(ready[0]);
    }

    QTemporaryDir m_folder;
    QString m_path;
    pid_t m_child = -1;
};

TEST_F(OtherUserTest, SocketOfAnotherUserIsNoCopyOfOurs)
{
    const sockaddr_un where = address();
    runAsOtherUser([&where](int ready) {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (listening < 0 || ::bind(listening, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0
            || ::listen(listening, 4) != 0)
            ::_exit(3);
        // Sent only after bind and listen, so the parent cannot try to connect too early.
        [[maybe_unused]] const auto written = ::write(ready, "r", 1);
        // Accepts and reads everything, like a willing server, so a delivered request alone must
        // not make askRunningCopy return true.
        for (;;) {
            const int connection = ::accept(listening, nullptr, nullptr);
            char buffer[256];
            while (connection >= 0 && ::read(connection, buffer, sizeof buffer) > 0) { }
            ::close(connection);
        }
    });
    EXPECT_FALSE(askRunningCopy(m_path, "token", 1000ms));
}

TEST_F(OtherUserTest, RequestOfAnotherUserIsNotCarriedOut)
{
    // Declared before the server, whose callback holds a reference to it, and so destroyed after
    // it.
    std::vector<QByteArray> requests;
    HandOverServer server([&requests](const QByteArray &token) { requests.push_back(token); });
    ASSERT_TRUE(server.listen(m_path, false));
    // Opened to everyone, so that only the check of the peer stands between the other user and the window.
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0777), 0);

    const sockaddr_un where = address();
    runAsOtherUser([&where](int ready) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0)
            ::_exit(3);
        const char request[] = "raise token\n";
        // The size less one leaves out the string's closing null: 13 - 1 = 12 bytes, ending with
        // the line end that completes the request.
        [[maybe_unused]] const auto sent = ::write(socket, request, sizeof request - 1);
        // Comes after the request, so the bytes are already on their way when the parent starts to
        // handle events. The pause then keeps the connection open, so its peer can still be
        // examined.
        [[maybe_unused]] const auto written = ::write(ready, "r", 1);
        ::pause();
    });
    // Nothing signals that a request was refused, so the test handles events for the full time and
    // then looks for what should not be there.
    const QDeadlineTimer deadline(300ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_THAT(requests, IsEmpty());
}

} // namespace
} // namespace ledora::app
