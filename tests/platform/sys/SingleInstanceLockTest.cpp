// The single-instance guard: a second holder is refused until the first lets go; users of a
// folder that others can write to have locks of their own.
#include "platform/sys/SingleInstanceLock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class SingleInstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("trillot-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    ::setenv("TRILLOT_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(m_dir);
    // What the test's users made in /tmp itself: their folders, or a lock file of theirs
    // where every user's lock once was.
    std::error_code ec;
    for (const uid_t uid : m_tmpUsers) fs::remove_all("/tmp/KORVAN_Trillot-" + std::to_string(uid), ec);
    struct stat st {};
    if (::lstat("/tmp/KORVAN_Trillot.lock", &st) == 0 &&
        std::find(m_tmpUsers.begin(), m_tmpUsers.end(), st.st_uid) != m_tmpUsers.end()) {
      fs::remove("/tmp/KORVAN_Trillot.lock", ec);
    }
  }
  std::filesystem::path m_dir;
  std::vector<uid_t> m_tmpUsers;  // users whose runs take their locks in /tmp
};

TEST_F(SingleInstanceLockTest, SecondHolderIsRefusedUntilTheFirstEnds) {
  {
    platform::SingleInstanceLock first("KORVAN_Trillot");
    ASSERT_TRUE(first.Acquired());
    EXPECT_EQ(first.Path(), (m_dir / "KORVAN_Trillot.lock").string());
    platform::SingleInstanceLock second("KORVAN_Trillot");
    EXPECT_FALSE(second.Acquired());
  }
  platform::SingleInstanceLock again("KORVAN_Trillot");
  EXPECT_TRUE(again.Acquired());
}

TEST_F(SingleInstanceLockTest, MissingFolderIsMadePrivateToTheUser) {
  const std::filesystem::path run = m_dir / "no" / "such";
  ::setenv("TRILLOT_RUNTIME_DIR", run.c_str(), 1);
  platform::SingleInstanceLock lock("KORVAN_Trillot");
  EXPECT_TRUE(lock.Acquired());
  EXPECT_EQ(lock.Error(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceLockTest, FolderThatCannotBeMadeGivesTheReason) {
  // A plain file where the folder should be.
  std::ofstream(m_dir / "file") << "x";
  ::setenv("TRILLOT_RUNTIME_DIR", (m_dir / "file" / "run").c_str(), 1);
  platform::SingleInstanceLock lock("KORVAN_Trillot");
  EXPECT_FALSE(lock.Acquired());
  EXPECT_EQ(lock.Error(), ENOTDIR);
}

/// User ids of no one on the machine, of this test process alone: its runs in /tmp meet no
/// other's.
uid_t UnusedUser(int n) { return static_cast<uid_t>(20000000 + 4 * ::getpid() + n); }

/// One user's try at the lock, in a child process of that user (its group the same number),
/// which holds what it got until Release.
class UserTry {
 public:
  explicit UserTry(uid_t uid) {
    int report[2];
    int release[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) Child(uid, report[1], release[0]);
    ::close(report[1]);
    ::close(release[0]);
    m_release = release[1];
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
      if (n < 0 && errno != EINTR) break;
    }
    ::close(report[0]);
    std::istringstream in(text);
    ran = static_cast<bool>(in >> acquired >> error) && static_cast<bool>(std::getline(in >> std::ws, path));
  }
  ~UserTry() { Release(); }
  UserTry(const UserTry&) = delete;
  UserTry& operator=(const UserTry&) = delete;

  /// Ends the child, and with it its lock.
  void Release() {
    if (m_pid <= 0) return;
    // A byte, not the pipe's end: a later child holds a copy of its writing end.
    if (::write(m_release, "x", 1) != 1) ::kill(m_pid, SIGKILL);
    ::close(m_release);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
  }

  bool ran = false;  // the child became the user and tried
  bool acquired = false;
  int error = -1;
  std::string path;

 private:
  [[noreturn]] static void Child(uid_t uid, int report, int release) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
    {
      platform::SingleInstanceLock lock("KORVAN_Trillot");
      const std::string text =
          std::to_string(lock.Acquired()) + " " + std::to_string(lock.Error()) + " " + lock.Path();
      if (::write(report, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
      ::close(report);
      char byte = 0;
      while (::read(release, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    ::_exit(0);
  }

  pid_t m_pid = -1;
  int m_release = -1;
};

/// Owner and mode of what is at `path`, not following a link.
std::pair<uid_t, mode_t> OwnerAndMode(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), 0};
  return {st.st_uid, st.st_mode};
}

#define REQUIRE_ROOT()                                                                          \
  do {                                                                                        \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as other users and plant theirs"; \
  } while (false)

TEST_F(SingleInstanceLockTest, UsersDoNotBlockOneAnotherOneInstanceEach) {
  REQUIRE_ROOT();
  ::chmod(m_dir.c_str(), 0755);
  const uid_t a = UnusedUser(0);
  const uid_t b = UnusedUser(1);
  struct Case {
    const char* what;
    std::function<void(uid_t)> useFolder;  // sets the environment of the user's runs
    std::function<fs::path(uid_t)> lockFolder;
  };
  const auto inShared = [](const fs::path& shared) {
    return [shared](uid_t uid) { return shared / ("KORVAN_Trillot-" + std::to_string(uid)); };
  };
  const auto named = [](const fs::path& dir) {
    return [dir](uid_t) {
      ::unsetenv("XDG_RUNTIME_DIR");
      ::setenv("TRILLOT_RUNTIME_DIR", dir.c_str(), 1);
    };
  };
  const fs::path sticky = m_dir / "sticky";
  const fs::path open = m_dir / "open";
  for (const auto& [dir, mode] : {std::pair{sticky, 01777}, std::pair{open, 0777}}) {
    fs::create_directory(dir);
    ::chmod(dir.c_str(), static_cast<mode_t>(mode));
  }
  // Each user's own runtime folder holds the lock itself, as it always did.
  const auto own = [this](uid_t uid) { return m_dir / ("run-" + std::to_string(uid)); };
  for (const uid_t uid : {a, b}) {
    fs::create_directory(own(uid));
    ASSERT_EQ(::chown(own(uid).c_str(), uid, uid), 0);
    ::chmod(own(uid).c_str(), 0700);
  }
  m_tmpUsers = {a, b};
  const Case cases[] = {
      {"/tmp, when no runtime folder is named",
       [](uid_t) {
         ::unsetenv("TRILLOT_RUNTIME_DIR");
         ::unsetenv("XDG_RUNTIME_DIR");
       },
       inShared("/tmp")},
      {"a sticky folder that every user can write to", named(sticky), inShared(sticky)},
      {"a folder that every user can write to", named(open), inShared(open)},
      {"an XDG_RUNTIME_DIR of each user's own",
       [&own](uid_t uid) {
         ::unsetenv("TRILLOT_RUNTIME_DIR");
         ::setenv("XDG_RUNTIME_DIR", own(uid).c_str(), 1);
       },
       own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const uid_t uid : {a, b}) fs::remove(c.lockFolder(uid) / "KORVAN_Trillot.lock");
    {
      c.useFolder(a);
      UserTry first(a);
      ASSERT_TRUE(first.ran);
      EXPECT_TRUE(first.acquired);
      EXPECT_EQ(first.error, 0);
      EXPECT_EQ(first.path, (c.lockFolder(a) / "KORVAN_Trillot.lock").string());
      EXPECT_EQ(OwnerAndMode(c.lockFolder(a)), std::pair(a, static_cast<mode_t>(S_IFDIR | 0700)));
      // One instance for each user.
      UserTry again(a);
      EXPECT_FALSE(again.acquired);
      EXPECT_EQ(again.error, 0);
      c.useFolder(b);
      UserTry other(b);
      EXPECT_TRUE(other.acquired);
      EXPECT_EQ(other.path, (c.lockFolder(b) / "KORVAN_Trillot.lock").string());
    }
    // The lock files stay: no run is active, and each user's next run starts.
    for (const uid_t uid : {b, a}) {
      c.useFolder(uid);
      UserTry next(uid);
      EXPECT_TRUE(next.acquired) << uid;
      EXPECT_EQ(next.error, 0);
    }
  }
}

TEST_F(SingleInstanceLockTest, LockFileThatAnotherUserHoldsInASharedFolderBlocksNoOne) {
  REQUIRE_ROOT();
  ::chmod(m_dir.c_str(), 01777);
  // Made, opened to all and held by another user where the lock once lived for everyone.
  const fs::path shared = m_dir / "KORVAN_Trillot.lock";
  const int fd = ::open(shared.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
  ASSERT_EQ(::fchmod(fd, 0666), 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  UserTry user(UnusedUser(0));
  ASSERT_TRUE(user.ran);
  EXPECT_TRUE(user.acquired);
  EXPECT_EQ(user.error, 0);
  EXPECT_EQ(user.path, (m_dir / ("KORVAN_Trillot-" + std::to_string(UnusedUser(0))) / "KORVAN_Trillot.lock").string());
  ::close(fd);
}

TEST_F(SingleInstanceLockTest, RootInAUsersRuntimeFolderLeavesTheUsersLockFree) {
  // As under sudo, which keeps the user's XDG_RUNTIME_DIR.
  REQUIRE_ROOT();
  const uid_t user = UnusedUser(0);
  ::chmod(m_dir.c_str(), 0755);
  const fs::path own = m_dir / "run";
  fs::create_directory(own);
  ASSERT_EQ(::chown(own.c_str(), user, user), 0);
  ::chmod(own.c_str(), 0700);
  ::setenv("TRILLOT_RUNTIME_DIR", own.c_str(), 1);
  platform::SingleInstanceLock root("KORVAN_Trillot");
  EXPECT_TRUE(root.Acquired());
  EXPECT_EQ(root.Path(), (own / "KORVAN_Trillot-0" / "KORVAN_Trillot.lock").string());
  UserTry users(user);
  ASSERT_TRUE(users.ran);
  EXPECT_TRUE(users.acquired);
  EXPECT_EQ(users.error, 0);
  EXPECT_EQ(users.path, (own / "KORVAN_Trillot.lock").string());
}

TEST_F(SingleInstanceLockTest, FolderOrLinkPlantedByAnotherUserIsRefused) {
  REQUIRE_ROOT();
  const uid_t user = UnusedUser(0);
  const uid_t planter = 65534;  // nobody
  ::chmod(m_dir.c_str(), 0755);
  const fs::path shared = m_dir / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  const fs::path usersFolder = shared / ("KORVAN_Trillot-" + std::to_string(user));
  const fs::path lock = usersFolder / "KORVAN_Trillot.lock";
  ::setenv("TRILLOT_RUNTIME_DIR", shared.c_str(), 1);
  // Folders a link may lead to, which must stay empty, and names that must not come to be.
  const fs::path planters = m_dir / "planters";
  const fs::path users = m_dir / "users";
  const fs::path none = m_dir / "none";
  const auto makeFolder = [](const fs::path& dir, uid_t owner, mode_t mode) {
    fs::create_directory(dir);
    ASSERT_EQ(::lchown(dir.c_str(), owner, owner), 0);
    ::chmod(dir.c_str(), mode);
  };
  makeFolder(planters, planter, 0777);
  makeFolder(users, user, 0700);
  const auto link = [&](const fs::path& to, const fs::path& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    int error;
  };
  const Case cases[] = {
      {"a link to a folder of the planter's", [&] { link(planters, usersFolder, planter); }, ELOOP},
      {"a link to a folder of the user's own", [&] { link(users, usersFolder, planter); }, ELOOP},
      {"a link to nothing", [&] { link(none, usersFolder, planter); }, ELOOP},
      {"a folder of the planter's", [&] { makeFolder(usersFolder, planter, 0777); }, EPERM},
      {"a folder of the planter's that only the planter can write to",
       [&] { makeFolder(usersFolder, planter, 0755); }, EPERM},
      {"a file of the planter's",
       [&] {
         std::ofstream(usersFolder) << "x";
         ASSERT_EQ(::chown(usersFolder.c_str(), planter, planter), 0);
       },
       ENOTDIR},
      {"the user's own folder, which other users can write to", [&] { makeFolder(usersFolder, user, 0777); },
       EPERM},
      {"the user's own folder, with a link for the lock",
       [&] {
         makeFolder(usersFolder, user, 0700);
         link(none, lock, user);
       },
       ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(usersFolder);
    c.plant();
    UserTry run(user);
    ASSERT_TRUE(run.ran);
    EXPECT_FALSE(run.acquired);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.path, lock.string());
    EXPECT_TRUE(fs::is_empty(planters));
    EXPECT_TRUE(fs::is_empty(users));
    EXPECT_FALSE(fs::exists(fs::symlink_status(none)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "KORVAN_Trillot.lock")));
  }
}

}  // namespace
