// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"
#include "support/NamedRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef LEDORA_LOCK_HOLDER
#error "LEDORA_LOCK_HOLDER must name the lock holder helper"
#endif

namespace ledora::app {
namespace {

// Checks the lock from its file name up to its behaviour between processes. The name tests need no
// files, and the path test points XDG_RUNTIME_DIR at a temporary folder for one call. The
// remaining tests share a fixture with a lock path of its own and a helper program that takes the
// lock, reports it and waits. Killing that helper gives the case of a holder that had no chance to
// release its lock.
struct NameCase : ledora::test::NamedRow
{
    const char *displayName;
    const char *expected;
};

class InstanceLockNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(InstanceLockNameTest, NamesUserAndDisplaySafely)
{
    const NameCase &row = GetParam();
    EXPECT_EQ(InstanceLock::fileName(1000, row.displayName).toStdString(), row.expected);
}

// In ":0.1" the screen ".1" is dropped and the colon becomes "_", which gives "_0", the same as
// for ":0" and "unix:0.0". In "../../etc:0" the slashes become "_" too, so the dots that remain
// are part of one plain file name and cannot lead out of the folder.
INSTANTIATE_TEST_SUITE_P(Cases, InstanceLockNameTest,
    testing::Values(NameCase { "LocalDisplay", ":0", "quendral-ledora-1000-_0.lock" },
        NameCase { "ScreenDropped", ":0.1", "quendral-ledora-1000-_0.lock" },
        NameCase { "UnixHostIsLocal", "unix:0.0", "quendral-ledora-1000-_0.lock" },
        NameCase { "OtherDisplayNumber", ":12", "quendral-ledora-1000-_12.lock" },
        NameCase { "RemoteHost", "localhost:10.0", "quendral-ledora-1000-localhost_10.lock" },
        NameCase { "DottedHostKeepsItsDots", "host.example:1", "quendral-ledora-1000-host.example_1.lock" },
        NameCase { "SlashesReplaced", "/tmp/launch-a1/org.xquartz:0",
            "quendral-ledora-1000-_tmp_launch-a1_org.xquartz_0.lock" },
        NameCase { "NoFolderEscape", "../../etc:0", "quendral-ledora-1000-.._.._etc_0.lock" }),
    ledora::test::rowName);

TEST(InstanceLockNameTest, WaylandDisplaysAreNamedByTheirSocketApartFromXDisplays)
{
    EXPECT_EQ(InstanceLock::waylandFileName(1000, "/run/user/1000/wayland-0").toStdString(),
        "quendral-ledora-1000-wayland_run_user_1000_wayland-0.lock");
    EXPECT_NE(InstanceLock::waylandFileName(1000, "/run/user/1000/wayland-0"),
        InstanceLock::waylandFileName(1000, "/run/user/1000/wayland-1"));
    EXPECT_NE(InstanceLock::waylandFileName(1000, "/run/user/1000/wayland-0"),
        InstanceLock::waylandFileName(1001, "/run/user/1000/wayland-0"));
    // The same text must give two names, depending on whether it stands for a Wayland or an X
    // display.
    EXPECT_NE(InstanceLock::waylandFileName(1000, ":0"), InstanceLock::fileName(1000, ":0"));
}

TEST(InstanceLockNameTest, UsersAreKeptApart)
{
    EXPECT_NE(InstanceLock::fileName(1000, ":0"), InstanceLock::fileName(1001, ":0"));
}

TEST(InstanceLockPathTest, LiesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Kept apart from the value, because a variable that was unset must be removed again and not
    // put back as an empty one.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The variable points to the temporary folder for this call only and is restored before the
    // checks, so a failed check cannot leak it into other tests.
    const QString path = InstanceLock::defaultFilePath(":5");
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");

    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), InstanceLock::fileName(::getuid(), ":5"));
}

/// A lock file in a folder of its own, and a helper process that can hold it.
class InstanceLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("quendral-ledora-test.lock"));
    }

    void TearDown() override { killHolder(); }

    /// Starts the helper, which takes the lock and then waits; returns once it holds the lock.
    void startHolder()
    {
        // Carries the helper's standard output. If the helper cannot start or is refused the lock,
        // it exits, the pipe ends, and the text read differs from "locked", so the test fails
        // instead of hanging.
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        const QByteArray path = QFile::encodeName(m_path);
        m_holder = ::fork();
        ASSERT_NE(m_holder, -1);
        if (m_holder == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            ::execl(LEDORA_LOCK_HOLDER, LEDORA_LOCK_HOLDER, path.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        std::string said;
        char c = 0;
        // Stops at the line end because a helper that holds the lock keeps running and the pipe
        // would never reach its end.
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            said.push_back(c);
        ::close(output[0]);
        ASSERT_EQ(said, "locked") << "the helper could not take the lock";
    }

    /// Kills the helper with SIGKILL, so it cannot release the lock, and waits until it is gone.
    void killHolder()
    {
        // Lets TearDown call this again after a test has killed the helper itself, and keeps -1
        // from reaching kill, where it means every process that may be signalled.
        if (m_holder <= 0)
            return;
        ::kill(m_holder, SIGKILL);
        int status = 0;
        // The helper must be reaped, since a killed process keeps its process ID until then and
        // could still pass for a running holder. A wait interrupted by a signal is started again.
        while (::waitpid(m_holder, &status, 0) == -1 && errno == EINTR) { }
        m_holder = -1;
    }

    QTemporaryDir m_folder;
    QString m_path;
    pid_t m_holder = -1;
};

TEST_F(InstanceLockTest, SecondLockRefusedWhileTheFirstIsHeldInTheSameProcess)
{
    InstanceLock first(m_path);
    InstanceLock second(m_path);
    ASSERT_TRUE(first.tryLock());
    // Taking it twice does not count up: the single unlock below is enough for the second object
    // to get the lock.
    EXPECT_TRUE(first.tryLock()) << "taking a held lock again keeps it";
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(InstanceLockTest, LockEndsWithItsObject)
{
    {
        InstanceLock first(m_path);
        ASSERT_TRUE(first.tryLock());
    }
    // The inner block has ended, so the destructor has run; it must remove the file as well as
    // give up the lock.
    EXPECT_FALSE(QFile::exists(m_path));
    InstanceLock second(m_path);
    EXPECT_TRUE(second.tryLock());
}

TEST_F(InstanceLockTest, RefusedWhileAnotherProcessHoldsIt)
{
    startHolder();
    InstanceLock lock(m_path);
    EXPECT_FALSE(lock.tryLock());
}

TEST_F(InstanceLockTest, NeverStaleByAgeWhileItsHolderRuns)
{
    startHolder();
    // A run of a day leaves the lock file old; it still belongs to the running copy.
    QFile file(m_path);
    // ReadWrite does not truncate, so the file keeps what the holder wrote and only its time
    // changes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    file.close();

    InstanceLock lock(m_path);
    EXPECT_FALSE(lock.tryLock());
}

TEST_F(InstanceLockTest, HeldByAnotherIsToldApartFromALockThatCannotBeMade)
{
    startHolder();
    InstanceLock held(m_path);
    // Being refused because someone else holds the lock is an ordinary answer, so failure() stays
    // empty. It carries the system's error text only when the file could not be made.
    EXPECT_EQ(held.attempt(), InstanceLock::Attempt::HeldByAnother);
    EXPECT_TRUE(held.failure().isEmpty());

    // The folder "gone" is never created, which is why the expected error is ENOENT.
    InstanceLock unmade(m_folder.filePath(QStringLiteral("gone/quendral-ledora-test.lock")));
    EXPECT_EQ(unmade.attempt(), InstanceLock::Attempt::CannotCreate);
    EXPECT_EQ(unmade.failure().toStdString(), std::strerror(ENOENT));
    EXPECT_FALSE(unmade.isLocked());
}

TEST_F(InstanceLockTest, FolderThatTakesNoFileSaysWhy)
{
    if (::getuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    // The owner may still list and enter the folder but not create files in it, which leads to
    // EACCES.
    ASSERT_TRUE(QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    InstanceLock lock(m_path);
    const InstanceLock::Attempt attempt = lock.attempt();
    // Write permission comes back before the checks, so the temporary folder can be removed
    // whichever way they turn out. The outcome was stored first for the same reason.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(attempt, InstanceLock::Attempt::CannotCreate);
    EXPECT_EQ(lock.failure().toStdString(), std::strerror(EACCES));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "nothing is left behind";
}

TEST_F(InstanceLockTest, TakenOverAtOnceWhenItsHolderWasKilled)
{
    startHolder();
    killHolder();
    ASSERT_TRUE(QFile::exists(m_path)) << "a killed holder leaves its lock file behind";

    // A single try with no wait in between must succeed, although the dead holder's file is still
    // there.
    InstanceLock lock(m_path);
    EXPECT_TRUE(lock.tryLock());
}

} // namespace
} // namespace ledora::app
