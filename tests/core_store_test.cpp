// The persistent store: its semantics, the file it lives in, and what happens when the file or
// the disk goes wrong.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/world.h"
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
}

TEST(CoreStoreFile, FullDiskFailsTheWriteKeepsTheOldFileAndRetries) {
    TempDir dir;
    auto store = openStore(dir.path());
    store->set("gold", 1);
    ASSERT_TRUE(store->flush(true));
    const std::string before = readFile(dir.path() / "store.dat");
    // Every byte written into the temporary file meets a full device.
    fs::create_symlink("/dev/full", dir.path() / "store.dat.tmp");
    LogCapture log;
    World w;
    w.setStore(store.get());
    store->set("gold", 2);
    w.frame(1.f / 60);
    EXPECT_EQ(readFile(dir.path() / "store.dat"), before);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->get("gold"), 2);  // the game goes on with the new value
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot write"), std::string::npos);
    for (int i = 0; i < 200 && store->dirty(); ++i) w.frame(1.f / 60);
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(openStore(dir.path())->get("gold"), 2);
}

TEST(CoreStoreFile, UnwritableDirectoryKeepsFailingQuietlyUntilItCanWrite) {
    TempDir dir;
    auto store = openStore(dir.path());
    store->set("gold", 1);
    ASSERT_TRUE(store->flush(true));
    // Nothing can be created where the temporary file goes.
    fs::create_directory(dir.path() / "store.dat.tmp");
    LogCapture log;
    World w;
    w.setStore(store.get());
    store->set("gold", 5);
    for (int i = 0; i < 300; ++i) w.frame(1.f / 60);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(log.lines().size(), 1u);  // reported once, not every retry
    EXPECT_EQ(openStore(dir.path())->get("gold"), 1);
    fs::remove(dir.path() / "store.dat.tmp");
    for (int i = 0; i < 200 && store->dirty(); ++i) w.frame(1.f / 60);
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(openStore(dir.path())->get("gold"), 5);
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
        EXPECT_TRUE(filesStartingWith(dir.path(), "store.dat.damaged").empty());
    }
    EXPECT_EQ(kills, 60);
    EXPECT_GT(lastSeen, 0);
}
