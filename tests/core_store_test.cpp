// The persistent store: its semantics, the file it lives in, and what happens when the file or
// the disk goes wrong.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/store/file_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ =
            fs::temp_directory_path() / ("arrowstand-store-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::unique_ptr<Store> openStore(const fs::path& dir) {
    return std::make_unique<Store>(std::make_unique<FileStoreBackend>(dir));
}

// Runs check in a child process, as an unprivileged user when asked (the tests may run as
// root, whom permissions do not stop), and gives what it returned: empty when all is well. A
// child that does not finish within the time is killed, and that is the result.
std::string inChild(const std::function<std::string()>& check, bool unprivileged = false, int seconds = 30) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (unprivileged && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "cannot become an unprivileged user";
        if (result.empty()) result = check();
        if (result.empty()) result = "ok";
        ssize_t n = ::write(fds[1], result.data(), result.size());
        (void)n;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            ::kill(pid, SIGKILL);
            out = "did not finish within " + std::to_string(seconds) + " s";
            break;
        }
        char buf[256];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out.empty()) return "the child ended without a word";
    return out == "ok" ? std::string() : out;
}

// The one line a LogCapture holds, or what is wrong with it.
std::string oneLineWith(const LogCapture& log, const std::string& words) {
    if (log.lines().size() != 1) return std::to_string(log.lines().size()) + " log lines";
    if (log.lines()[0].find(words) == std::string::npos)
        return "the message does not say '" + words + "': " + log.lines()[0];
    return {};
}

std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

}  // namespace

TEST(CoreStore, ReadsZeroWhenAbsentAndSeesEveryWriteAtOnce) {
    Store s;
    EXPECT_EQ(s.get("gold"), 0);
    s.set("gold", 250);
    EXPECT_EQ(s.get("gold"), 250);
    EXPECT_EQ(s.get("Gold"), 0);  // keys are compared exactly
    s.set("gold", 0);
    EXPECT_TRUE(s.contains("gold"));  // a stored 0 reads like an absent key
    EXPECT_EQ(s.get("gold"), 0);
    s.set("record", INT32_MIN);
    s.set("bow10", INT32_MAX);
    EXPECT_EQ(s.get("record"), INT32_MIN);
    EXPECT_EQ(s.get("bow10"), INT32_MAX);
}

TEST(CoreStore, WritesOfAFrameReachTheBackendOnceAtItsEnd) {
    auto backend = std::make_unique<MemoryStoreBackend>();
    MemoryStoreBackend* mem = backend.get();
    Store store(std::move(backend));
    World w;
    w.setStore(&store);
    store.set("gold", 1);
    store.set("gold", 2);
    store.set("record", 3);
    EXPECT_EQ(mem->saveCount, 0);
    w.frame(1.f / 60);
    EXPECT_EQ(mem->saveCount, 1);
    EXPECT_EQ(mem->saved_->at("gold"), 2);
    w.frame(1.f / 60);
    store.set("gold", 2);  // the same value again changes nothing
    w.frame(1.f / 60);
    EXPECT_EQ(mem->saveCount, 1);
}

TEST(CoreStore, FailedWriteStaysPendingIsRetriedAndCanBeForcedAtExit) {
    auto backend = std::make_unique<MemoryStoreBackend>();
    MemoryStoreBackend* mem = backend.get();
    Store store(std::move(backend));
    mem->failSaves = true;
    store.set("gold", 7);
    EXPECT_FALSE(store.flush(false));
    EXPECT_TRUE(store.dirty());
    for (int i = 0; i < 5; ++i) store.flush();  // waiting for the retry
    mem->failSaves = false;
    store.flush();
    EXPECT_EQ(mem->saveCount, 0);    // still waiting
    EXPECT_TRUE(store.flush(true));  // at exit: now
    EXPECT_EQ(mem->saveCount, 1);
    EXPECT_EQ(mem->saved_->at("gold"), 7);
    EXPECT_FALSE(store.dirty());
    // Without force the retry comes by itself, about a second of frames later.
    mem->failSaves = true;
    store.set("gold", 8);
    store.flush();
    mem->failSaves = false;
    for (int i = 0; i < 200 && store.dirty(); ++i) store.flush();
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(mem->saved_->at("gold"), 8);
}

TEST(CoreStoreFile, EncodingRoundTripsAndRejectsEveryDamage) {
    const StoreValues values = {{"FirstStarts", 1},
                                {"gold", -5},
                                {"record", INT32_MAX},
                                {"x\"y\\z\n", INT32_MIN},
                                {"\xd0\xb7\xd0\xbe\xd0\xbb", 3}};
    const std::string good = encodeStoreFile(values);
    ASSERT_EQ(decodeStoreFile(good), values);
    EXPECT_EQ(decodeStoreFile(encodeStoreFile({})), StoreValues{});
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    std::string body = good.substr(good.find('\n') + 1);
    const std::string damaged[] = {
        "",
        good.substr(0, good.size() - 1),
        good.substr(0, good.size() / 2),
        flipped,
        good + "extra",
        body,
        "ARROWSTAND-STORE 1 zzzz 3\n{}\n",
        "ARROWSTAND-STORE 1 " + std::string(100, '9') + "\n",
        // A claimed length so large that adding one to it wraps round, with nothing after it
        // (found by the fuzzer).
        "ARROWSTAND-STORE 1 c2 99999999999999999992\n",
        "ARROWSTAND-STORE 1 00000000 18446744073709551615\n",
    };
    for (const std::string& d : damaged) EXPECT_FALSE(decodeStoreFile(d).has_value()) << d;
}

TEST(CoreStoreFile, ValuesSurviveARestartAndNoTemporaryFileIsLeft) {
    TempDir dir;
    {
        auto s = openStore(dir.path() / "nested" / "data");  // created when missing
        s->set("FirstStarts", 1);
        s->set("gold", 250);
        EXPECT_TRUE(s->flush(true));
    }
    auto s = openStore(dir.path() / "nested" / "data");
    EXPECT_EQ(s->get("gold"), 250);
    EXPECT_EQ(s->get("FirstStarts"), 1);
    EXPECT_TRUE(filesStartingWith(dir.path() / "nested" / "data", "store.dat.tmp").empty());
}

TEST(CoreStoreFile, DamagedFileIsKeptBesideAndTheLastGoodCopyIsUsed) {
    TempDir dir;
    {
        auto s = openStore(dir.path());
        s->set("gold", 100);
        s->flush(true);
    }
    {
        auto s = openStore(dir.path());  // starts from gold 100: that is the last good copy now
        s->set("gold", 900);
        s->flush(true);
    }
    const fs::path file = dir.path() / "store.dat";
    std::string bytes = readFile(file);
    bytes.resize(bytes.size() - 7);  // cut short, as by a failing disk
    writeFile(file, bytes);
    {
        LogCapture log;
        auto s = openStore(dir.path());
        EXPECT_EQ(s->get("gold"), 100);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos);
        EXPECT_NE(log.lines()[0].find("last good copy"), std::string::npos);
        auto kept = filesStartingWith(dir.path(), "store.dat.damaged-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), bytes);  // kept byte for byte
        s->set("gold", 150);
        s->flush(true);
        EXPECT_EQ(readFile(kept[0]), bytes);  // and never written over
    }
    EXPECT_EQ(openStore(dir.path())->get("gold"), 150);

    // Damaged twice in a row: both damaged files stay; with no good copy the store starts empty.
    writeFile(file, "garbage");
    fs::remove(dir.path() / "store.dat.bak");
    LogCapture log;
    auto s = openStore(dir.path());
    EXPECT_TRUE(s->values().empty());
    EXPECT_TRUE(log.contains("empty store"));
    EXPECT_EQ(filesStartingWith(dir.path(), "store.dat.damaged-").size(), 2u);

    // A file far longer than any store is not read into memory: it is damaged, and kept.
    writeFile(file, std::string(3 << 20, 'x'));
    log.clear();
    EXPECT_EQ(openStore(dir.path())->get("gold"), 0);
    EXPECT_EQ(oneLineWith(log, "damaged"), "");
    EXPECT_EQ(filesStartingWith(dir.path(), "store.dat.damaged-").size(), 3u);
}

// The last good copy follows the file one write behind: damage to the file loses at most its
// last write, not the whole session.
TEST(CoreStoreFile, TheLastGoodCopyIsOneWriteBehind) {
    TempDir dir;
    {
        auto s = openStore(dir.path());
        for (int32_t gold : {100, 200, 300}) {
            s->set("gold", gold);
            ASSERT_TRUE(s->flush(true));
        }
    }
    writeFile(dir.path() / "store.dat", "garbage");
    {
        LogCapture log;
        auto s = openStore(dir.path());
        EXPECT_EQ(s->get("gold"), 200);
        EXPECT_TRUE(log.contains("last good copy"));
        s->set("gold", 250);
        ASSERT_TRUE(s->flush(true));
        s->set("gold", 260);
        ASSERT_TRUE(s->flush(true));
    }
    EXPECT_EQ(decodeStoreFile(readFile(dir.path() / "store.dat.bak"))->at("gold"), 250);
    EXPECT_EQ(openStore(dir.path())->get("gold"), 260);
}

// With the file missing and its copy damaged, the game says so, keeps the copy aside and
// never writes over it.
TEST(CoreStoreFile, AMissingFileWithADamagedCopySaysSoAndKeepsTheCopy) {
    TempDir dir;
    writeFile(dir.path() / "store.dat.bak", "ARROWSTAND-STORE 1 0000 garbage");
    LogCapture log;
    auto s = openStore(dir.path());
    EXPECT_TRUE(s->values().empty());
    EXPECT_EQ(oneLineWith(log, "missing"), "");
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_TRUE(log.contains("empty store"));
    auto kept = filesStartingWith(dir.path(), "store.dat.bak.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    for (int32_t gold : {1, 2, 3}) {
        s->set("gold", gold);
        ASSERT_TRUE(s->flush(true));
    }
    EXPECT_EQ(readFile(kept[0]), "ARROWSTAND-STORE 1 0000 garbage");
    EXPECT_EQ(openStore(dir.path())->get("gold"), 3);
}

TEST(CoreStoreFile, FullDiskFailsTheWriteKeepsTheOldFileAndRetries) {
    TempDir dir;
    {
        auto store = openStore(dir.path());
        store->set("gold", 1);
        ASSERT_TRUE(store->flush(true));
    }
    const std::string before = readFile(dir.path() / "store.dat");
    // In a child whose files may not grow past a few bytes, every write meets a full disk
    // until the limit is lifted.
    std::string result = inChild([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit full{16, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &full) != 0) return "cannot limit file sizes";
        auto store = openStore(dir.path());
        LogCapture log;
        World w;
        w.setStore(store.get());
        store->set("gold", 2);
        for (int i = 0; i < 300; ++i) w.frame(1.f / 60);
        if (readFile(dir.path() / "store.dat") != before) return "the old file was not kept";
        if (!store->dirty() || store->get("gold") != 2) return "the new value is not kept pending";
        if (auto e = oneLineWith(log, "cannot write"); !e.empty()) return e;
        rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &open);
        for (int i = 0; i < 200 && store->dirty(); ++i) w.frame(1.f / 60);
        if (store->dirty()) return "not written once there is room again";
        return {};
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(openStore(dir.path())->get("gold"), 2);
}

// A folder the game may read but not write into (a read-only folder, or one of another user):
// the progress is read, the first failing save is said once, the game retries quietly and the
// end of the run says that the progress is lost; the player's file stays.
TEST(CoreStoreFile, ReadOnlyFolderKeepsTheFileAndSaysTheProgressIsLost) {
    TempDir dir;
    {
        auto store = openStore(dir.path());
        store->set("gold", 1);
        ASSERT_TRUE(store->flush(true));
    }
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::string result = inChild(
        [&]() -> std::string {
            AppOptions o;
            o.dataDir = dir.path();
            LogCapture log;
            HeadlessApp app(o);
            if (app.store().get("gold") != 1) return "the progress was not read";
            World& w = app.world();
            app.store().set("gold", 5);
            for (int i = 0; i < 300; ++i) w.frame(1.f / 60);
            if (auto e = oneLineWith(log, "cannot write"); !e.empty()) return e;
            if (app.shutdown()) return "the end of the run does not tell that the progress is lost";
            if (app.shutdown()) return "a second shutdown claims success";
            if (log.lines().size() != 2 || log.lines()[1].find("lost") == std::string::npos)
                return "the end of the run says: " + (log.lines().size() > 1 ? log.lines()[1] : std::string("nothing"));
            return {};
        },
        true);
    EXPECT_EQ(result, "");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(openStore(dir.path())->get("gold"), 1);
}

// A save killed half-way can leave its temporary file behind, or a person something of that
// name: what can be cleared is cleared (never written through: a link stays a link and its
// target is not touched); a directory with files in it is in the way, which is said once.
TEST(CoreStoreFile, LeftOversOfAnEarlierSaveAreClearedNeverWrittenThrough) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& tmp, const fs::path& outside)> make;
        bool cleared;
    } cases[] = {
        {"an empty directory", [](const fs::path& tmp, const fs::path&) { fs::create_directory(tmp); }, true},
        {"a half-written file", [](const fs::path& tmp, const fs::path&) { writeFile(tmp, "ARROWSTAND-STO"); }, true},
        {"a link to a file elsewhere",
         [](const fs::path& tmp, const fs::path& outside) { fs::create_symlink(outside, tmp); }, true},
        {"a directory with a file in it",
         [](const fs::path& tmp, const fs::path&) {
             fs::create_directory(tmp);
             writeFile(tmp / "keep", "someone's");
         },
         false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path data = dir.path() / "data", outside = dir.path() / "outside", tmp = data / "store.dat.tmp";
        writeFile(outside, "not the game's");
        auto store = openStore(data);
        store->set("gold", 1);
        ASSERT_TRUE(store->flush(true)) << c.what;
        c.make(tmp, outside);
        LogCapture log;
        World w;
        w.setStore(store.get());
        store->set("gold", 5);
        for (int i = 0; i < 200; ++i) w.frame(1.f / 60);
        EXPECT_EQ(readFile(outside), "not the game's") << c.what;
        if (c.cleared) {
            EXPECT_FALSE(store->dirty()) << c.what;
            EXPECT_TRUE(log.lines().empty()) << c.what << ": " << log.lines().front();
            EXPECT_EQ(openStore(data)->get("gold"), 5) << c.what;
            EXPECT_FALSE(fs::exists(fs::symlink_status(tmp))) << c.what;
        } else {
            EXPECT_TRUE(store->dirty()) << c.what;
            EXPECT_EQ(oneLineWith(log, tmp.string() + " is a directory"), "") << c.what;
            EXPECT_EQ(readFile(tmp / "keep"), "someone's") << c.what;
            EXPECT_EQ(openStore(data)->get("gold"), 1) << c.what;
        }
    }
}

// A file that cannot be read is not a damaged one: it may hold the player's progress. It is
// left as it is (nothing moved, nothing written), the game plays from the last good copy or
// from nothing, in memory, with one message. Nothing waits on a pipe or reads without end.
TEST(CoreStoreFile, AFileThatCannotBeReadIsLeftAsItIsAndTheGameRunsFromMemory) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        bool withCopy;
        bool unprivileged;  // permissions stop only an ordinary user
    } cases[] = {
        {"no permission to read",
         [](const fs::path& f) {
             writeFile(f, encodeStoreFile({{"gold", 900}}));
             fs::permissions(f, fs::perms::none);
         },
         false, true},
        {"no permission, with a copy",
         [](const fs::path& f) {
             writeFile(f, encodeStoreFile({{"gold", 900}}));
             fs::permissions(f, fs::perms::none);
         },
         true, true},
        {"a directory", [](const fs::path& f) { fs::create_directory(f); }, true, false},
        {"a pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, true, false},
        {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "store.dat", copy = dir.path() / "store.dat.bak";
        // The folder itself may be written by anyone, as the player's own folder is by the player.
        fs::permissions(dir.path(), fs::perms::all);
        if (c.withCopy) writeFile(copy, encodeStoreFile({{"gold", 42}}));
        c.make(file);
        const auto kind = fs::symlink_status(file).type();
        std::string result = inChild(
            [&]() -> std::string {
                LogCapture log;
                auto s = openStore(dir.path());
                if (s->get("gold") != (c.withCopy ? 42 : 0))
                    return "starts with gold " + std::to_string(s->get("gold"));
                if (auto e = oneLineWith(log, "cannot be read"); !e.empty()) return e;
                if (log.lines()[0].find("memory") == std::string::npos) return "no word of memory: " + log.lines()[0];
                s->set("gold", 7);
                if (!s->flush(true)) return "the memory store claims a failure";
                if (log.lines().size() != 1) return "more messages when saving";
                return {};
            },
            c.unprivileged, 20);
        EXPECT_EQ(result, "") << c.what;
        EXPECT_EQ(fs::symlink_status(file).type(), kind) << c.what;
        if (kind == fs::file_type::regular) {
            fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(decodeStoreFile(readFile(file))->at("gold"), 900) << c.what;
        }
        if (c.withCopy) {
            EXPECT_EQ(decodeStoreFile(readFile(copy))->at("gold"), 42) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(copy)) << c.what;
        }
        EXPECT_TRUE(filesStartingWith(dir.path(), "store.dat.damaged").empty()) << c.what;
        EXPECT_TRUE(filesStartingWith(dir.path(), "store.dat.tmp").empty()) << c.what;
    }
}

TEST(CoreStoreFile, UnusableDataDirectoryGivesOneMessageAndRunsFromMemory) {
    TempDir dir;
    const fs::path notADir = dir.path() / "file";
    writeFile(notADir, "not a directory");
    std::vector<fs::path> unusable = {notADir, notADir / "below"};
    if (::getuid() != 0) {
        // Only a non-root user is stopped by permissions.
        fs::path locked = dir.path() / "locked";
        fs::create_directory(locked);
        writeFile(locked / "store.dat", encodeStoreFile({{"gold", 42}}));
        fs::permissions(locked, fs::perms::none);
        unusable.push_back(locked);
    }
    for (const fs::path& p : unusable) {
        LogCapture log;
        auto s = openStore(p);
        ASSERT_EQ(log.lines().size(), 1u) << p;
        EXPECT_NE(log.lines()[0].find("memory"), std::string::npos);
        s->set("gold", 3);
        EXPECT_EQ(s->get("gold"), 3);
        s->flush(true);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(readFile(notADir), "not a directory");
    if (::getuid() != 0) {
        fs::permissions(dir.path() / "locked", fs::perms::owner_all);
        EXPECT_EQ(decodeStoreFile(readFile(dir.path() / "locked" / "store.dat"))->at("gold"), 42);
    }
}

// A process writing the store as fast as it can is killed at random moments; the file it
// leaves always reads back as one complete state, and never an older one than before.
TEST(CoreStoreFile, KilledWriterAlwaysLeavesACompleteState) {
    TempDir dir;
    std::mt19937 rng(12345);
    int32_t lastSeen = -1;
    int kills = 0;
    for (int round = 0; round < 60; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: continue from whatever the file holds, and keep every key in step.
            Store s(std::make_unique<FileStoreBackend>(dir.path()));
            for (int32_t n = s.get("n") + 1;; ++n) {
                s.set("n", n);
                s.set("gold", n * 3);
                s.set("record", -n);
                s.flush(true);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        const fs::path file = dir.path() / "store.dat";
        if (!fs::exists(file)) continue;  // killed before its first write
        auto values = decodeStoreFile(readFile(file));
        ASSERT_TRUE(values.has_value()) << "round " << round;
        int32_t n = values->at("n");
        EXPECT_EQ(values->at("gold"), n * 3);
        EXPECT_EQ(values->at("record"), -n);
        EXPECT_EQ(values->size(), 3u);
        EXPECT_GE(n, lastSeen) << "round " << round;
        lastSeen = n;
        // The last good copy is complete too, and one write behind.
        if (fs::exists(dir.path() / "store.dat.bak")) {
            auto copy = decodeStoreFile(readFile(dir.path() / "store.dat.bak"));
            ASSERT_TRUE(copy.has_value()) << "round " << round;
            EXPECT_EQ(copy->at("n"), n - 1) << "round " << round;
            EXPECT_EQ(copy->at("gold"), (n - 1) * 3) << "round " << round;
        }
        EXPECT_TRUE(filesStartingWith(dir.path(), "store.dat.damaged").empty());
    }
    EXPECT_EQ(kills, 60);
    EXPECT_GT(lastSeen, 0);
}
