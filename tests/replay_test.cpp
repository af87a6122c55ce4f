// Sessions recorded through the app's frame path (the one the desktop and browser games record
// through) and played again: in step through scene loads, videos and revives with frame times
// that vary; a recording that was tampered with drifts where it was changed; broken, cut and
// foreign files; the data folder's rotation; a window that changes size while it is drawn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/run/headless_run.h"
#include "app/run/session_replay.h"
#include "engine/render/draw_list.h"
#include "engine/replay/recordings.h"
#include "engine/replay/session_file.h"
#include "engine/replay/session_recorder.h"
#include "scene/run_services.h"
#include "services/ads_sdk.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / ("arrowstand_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// A bot session from a first start, recorded into file: the bot lets its guard down every
// lapse seconds of battle (deaths, videos, revives, returns to the menu), and the real frame
// times vary (a seeded sequence with stalls longer than the frame time's cap).
BotSummary recordBotSession(const fs::path& file, double seconds, float lapse = 45.f) {
    HeadlessRunOptions o;
    o.app = AppOptions::inMemory(5);
    RecordOptions r;
    r.file = file;
    r.build = "test";
    r.policy.fileBytes = kMaxSessionFileBytes;
    o.app.record = r;
    o.bot = BotOptions{};
    o.bot->seed = 5;
    o.bot->lapseEvery = lapse;
    o.seconds = seconds;
    o.jitterSeed = 11;
    HeadlessRun run(std::move(o));
    EXPECT_TRUE(run.start());
    while (run.step()) {
    }
    run.finish();
    return run.bot()->summary();
}

SessionRecording read(const fs::path& file) {
    SessionRecording r;
    std::string error;
    EXPECT_TRUE(readSessionFile(file, r, error)) << error;
    return r;
}

struct Replayed {
    bool complete = false, endInStep = false, drifted = false;
    uint64_t frames = 0, sceneLoads = 0, driftFrame = 0, lastInStep = 0, checks = 0, hash = 0;
};

Replayed replay(const SessionRecording& rec) {
    Replayed out;
    SessionReplay session(rec);
    EXPECT_TRUE(session.start());
    while (session.step()) {
    }
    out.complete = session.complete();
    out.endInStep = session.complete() && session.endInStep();
    out.drifted = session.player().drifted();
    out.frames = session.frames();
    out.sceneLoads = session.sceneLoads();
    out.driftFrame = session.player().driftFrame();
    out.lastInStep = session.player().lastInStep();
    out.checks = session.player().checks();
    out.hash = session.sessionHash();
    return out;
}

std::string runner(const std::string& args, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((std::string(ARROWSTAND_RUNNER) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int rc = ::pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The size of a recording's last record, its end: kind, length, reason, frames, scene loads,
// hash, checksum.
size_t endRecordBytes(const SessionRecording& r) {
    auto varBytes = [](uint64_t v) {
        size_t n = 1;
        while (v >= 0x80) v >>= 7, ++n;
        return n;
    };
    return 1 + 4 + 1 + varBytes(r.endFrames) + varBytes(r.endSceneLoads) + 8 + 4;
}

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The long session: half an hour of real time where the build is quick, ten minutes under the
// sanitizers (about 50 times slower); tools' longer runs are in the README.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSessionSeconds = 600;
#else
constexpr double kSessionSeconds = 1800;
#endif

}  // namespace

TEST(Replay, ABotSessionWithVaryingFrameTimesReplaysInStepThroughLoadsVideosAndRevives) {
    const fs::path file = scratch("long.replay");
    const BotSummary bot = recordBotSession(file, kSessionSeconds);
    const SessionRecording rec = read(file);
    ASSERT_EQ(rec.end, SessionEnd::Closed);
    // What the session went through, so that the replay covers it.
    EXPECT_GT(bot.videos, 1);
    EXPECT_GT(bot.revives, 0);
    EXPECT_GT(bot.leftToMenu, 0);
    EXPECT_TRUE(bot.tutorialDone);
    EXPECT_GE(rec.endSceneLoads, 6u);
    size_t rewards = 0;
    for (const SessionNote& n : rec.notes) rewards += rec.names[n.name] == services::kRewardNotification;
    EXPECT_EQ(rewards, size_t(bot.videos)) << "each reward is recorded at the frame it took effect";
    std::set<float> times;
    bool stall = false;
    for (const SessionFrame& f : rec.frames) {
        times.insert(f.dt);
        stall = stall || f.dt > World::kMaxFrameTime;
    }
    EXPECT_GT(times.size(), 1000u);
    EXPECT_TRUE(stall) << "a stall longer than the cap";

    const Replayed r = replay(rec);
    EXPECT_FALSE(r.drifted) << "drifted at frame " << r.driftFrame << ", in step up to " << r.lastInStep;
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.endInStep);
    EXPECT_EQ(r.frames, rec.endFrames);
    EXPECT_EQ(r.sceneLoads, rec.endSceneLoads);
    EXPECT_EQ(r.hash, rec.endHash);
    EXPECT_GE(r.checks, rec.frames.size() / 60);
    std::printf(
        "[ replay   ] %llu frames (%.0f s), %llu scene loads, %d videos, %d revives, %llu hashes compared, "
        "session hash %s, file %llu KB\n",
        static_cast<unsigned long long>(r.frames), kSessionSeconds, static_cast<unsigned long long>(r.sceneLoads),
        bot.videos, bot.revives, static_cast<unsigned long long>(r.checks), hashText(r.hash).c_str(),
        static_cast<unsigned long long>(fs::file_size(file) >> 10));
    fs::remove(file);
}

// A recording changed in one place leaves the recording's hashes from there on: a frame time one
// ulp off, a reward taken away, a second of input lost. The replay says where.
TEST(Replay, ARecordingChangedInOnePlaceDriftsThere) {
    const fs::path file = scratch("short.replay");
    recordBotSession(file, 150, 20.f);
    const SessionRecording rec = read(file);
    ASSERT_EQ(replay(rec).endInStep, true);
    size_t noteFrame = 0;
    while (noteFrame < rec.frames.size() && rec.frames[noteFrame].notes == 0) ++noteFrame;
    ASSERT_LT(noteFrame, rec.frames.size()) << "the session watched no video to its reward";
    ASSERT_GT(rec.frames.size(), 4000u);

    struct Change {
        const char* what;
        size_t frame;  // the first frame it changes (counted from 1)
        std::function<void(SessionRecording&)> apply;
    };
    const Change changes[] = {
        {"a frame time one ulp longer", 700,
         [](SessionRecording& s) { s.frames[699].dt = std::nextafter(s.frames[699].dt, 1.f); }},
        {"the reward left out", noteFrame + 1, [&](SessionRecording& s) { s.frames[noteFrame].notes = 0; }},
        {"a second of input lost", 3001,
         [](SessionRecording& s) {
             for (size_t f = 3000; f < 3060; ++f) s.frames[f].inputs = 0;
         }},
    };
    for (const Change& c : changes) {
        SessionRecording changed = rec;
        c.apply(changed);
        const Replayed r = replay(changed);
        EXPECT_TRUE(r.drifted) << c.what;
        EXPECT_GE(r.driftFrame, c.frame) << c.what;
        EXPECT_LT(r.lastInStep, c.frame) << c.what;
    }
    fs::remove(file);
}

TEST(Replay, BrokenCutAndForeignFilesGiveOneClearMessage) {
    const fs::path good = scratch("good.replay");
    recordBotSession(good, 30);
    const std::vector<uint8_t> bytes = bytesOf(good);
    const SessionRecording whole = read(good);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;  // empty: it reads, cut short
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "is not a recording of this game"},
        {"text",
         [](std::vector<uint8_t>& b) {
             b.assign({'h', 'e', 'l', 'l', 'o', '\n'});
         },
         "is not a recording of this game"},
        {"another format", [](std::vector<uint8_t>& b) { b[std::strlen("arrowstand replay ")] = '2'; },
         "is a recording of format 2"},
        {"a byte flipped in the middle", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x10; },
         "is damaged at byte"},
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(40); }, "ends before its header"},
        {"cut in the middle of a record", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, ""},
        {"without its end", [&](std::vector<uint8_t>& b) { b.resize(b.size() - endRecordBytes(whole)); }, ""},
    };
    const fs::path spoilt = scratch("spoilt.replay");
    for (const Case& c : cases) {
        std::vector<uint8_t> b = bytes;
        c.spoil(b);
        write(spoilt, b);
        SessionRecording rec;
        std::string error;
        const bool ok = readSessionFile(spoilt, rec, error);
        if (*c.message) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_TRUE(ok) << c.what << ": " << error;
        EXPECT_EQ(rec.end, SessionEnd::Cut) << c.what;
        EXPECT_LE(rec.frames.size(), whole.frames.size()) << c.what;
        EXPECT_GT(rec.frames.size(), 0u) << c.what;
        // What a cut recording holds replays in step.
        const Replayed r = replay(rec);
        EXPECT_FALSE(r.drifted) << c.what;
        EXPECT_EQ(r.frames, rec.frames.size()) << c.what;
    }
    SessionRecording none;
    std::string error;
    EXPECT_FALSE(readSessionFile(scratch("missing.replay"), none, error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;

    // The runner: one line, and a status that says the file could not be replayed.
    std::vector<uint8_t> b = bytes;
    b[b.size() / 2] ^= 0x10;
    write(spoilt, b);
    int status = 0;
    const std::string out = runner("--replay " + spoilt.string(), &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    b.resize(b.size() / 4);  // cut before the flipped byte
    write(spoilt, b);
    const std::string cut = runner("--replay " + spoilt.string(), &status);
    EXPECT_EQ(status, 0) << cut;
    EXPECT_NE(cut.find("without its end"), std::string::npos) << cut;
    EXPECT_NE(cut.find("replay: in step, "), std::string::npos) << cut;
    fs::remove(spoilt);
    fs::remove(good);
}

// A recording names its build and compiler; the runner says in one line when they are not its own
// (and still replays).
TEST(Replay, ARecordingFromAnotherBuildOrCompilerSaysSo) {
    SessionRecording rec;
    rec.header.build = "aaaaaaaaaaaa (1234567)";
    rec.header.toolchain = thisToolchain();
    rec.end = SessionEnd::Closed;
    EXPECT_TRUE(replayCaveats(rec, "aaaaaaaaaaaa (7654321-dirty)", thisToolchain()).empty())
        << "the same sources are the same build";
    std::vector<std::string> other = replayCaveats(rec, "bbbbbbbbbbbb (7654321)", thisToolchain());
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0].find("another build"), std::string::npos) << other[0];
    rec.header.platform = "web";
    rec.header.toolchain = "em++ 3.1.6";
    std::vector<std::string> web = replayCaveats(rec, "aaaaaaaaaaaa (1234567)", "g++ 12.2.0");
    ASSERT_EQ(web.size(), 1u);
    EXPECT_NE(web[0].find("in the browser (em++ 3.1.6)"), std::string::npos) << web[0];
    EXPECT_NE(web[0].find("cannot promise"), std::string::npos) << web[0];

    // Through the runner, with a recording made under another name.
    const fs::path file = scratch("other-build.replay");
    {
        HeadlessRunOptions o;
        o.app = AppOptions::inMemory(2);
        RecordOptions r;
        r.file = file;
        r.build = "000000000000 (old)";
        o.app.record = r;
        o.frames = 120;
        HeadlessRun run(std::move(o));
        ASSERT_TRUE(run.start());
        while (run.step()) {
        }
    }
    int status = 0;
    const std::string out = runner("--replay " + file.string(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("replay: recorded by another build (000000000000 (old);"), std::string::npos) << out;
    EXPECT_NE(out.find("replay: in step, 120 frames"), std::string::npos) << out;
    fs::remove(file);
}

TEST(Replay, TheDataFolderKeepsTheLatestRecordingsWithinTheirCaps) {
    const fs::path dir = scratch("folder");
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto make = [&](const std::string& name, size_t bytes) { write(dir / name, std::vector<uint8_t>(bytes, 'x')); };
    make("replay-20250101-000001.replay", 100);
    make("replay-20250101-000002.replay", 100);
    make("replay-20250101-000003.replay", 300);
    make("replay-20250101-000004.replay", 100);
    make("store.dat", 50);  // not a recording: left alone
    std::string error;
    // Four are there: keeping 3 leaves the 2 newest beside the new one.
    fs::path next = newRecordingFile(dir, {3, 200, 10000}, error, "20250101-000005");
    EXPECT_EQ(next, dir / "replay-20250101-000005.replay") << error;
    std::vector<fs::path> left = recordingsIn(dir);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].filename(), "replay-20250101-000003.replay");
    // The total: 400 and a new one at its cap of 200 exceed 500, so the oldest goes.
    make(next.filename().string(), 100);
    fs::path again = newRecordingFile(dir, {5, 200, 500}, error, "20250101-000005");
    EXPECT_EQ(again, dir / "replay-20250101-000005_02.replay") << "a second session in the same second";
    left = recordingsIn(dir);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].filename(), "replay-20250101-000004.replay");
    EXPECT_TRUE(fs::exists(dir / "store.dat"));
    make(again.filename().string(), 1);
    EXPECT_EQ(recordingsIn(dir).back(), again) << "sorted oldest first by name";
    EXPECT_TRUE(newRecordingFile(dir / "store.dat" / "x", {}, error).empty());
    EXPECT_FALSE(error.empty());

    // A recording that reaches its size cap stops there and replays in step up to there.
    const fs::path capped = dir / "capped.replay";
    {
        HeadlessRunOptions o;
        o.app = AppOptions::inMemory(4);
        RecordOptions r;
        r.file = capped;
        r.policy.fileBytes = 6000;
        o.app.record = r;
        o.bot = BotOptions{};
        o.frames = 3000;
        HeadlessRun run(std::move(o));
        ASSERT_TRUE(run.start());
        while (run.step()) {
        }
        run.finish();
        EXPECT_NE(run.app().recorder()->stopped().find("size cap"), std::string::npos);
    }
    const SessionRecording rec = read(capped);
    EXPECT_EQ(rec.end, SessionEnd::SizeCap);
    EXPECT_LT(rec.frames.size(), 3000u);
    EXPECT_LE(fs::file_size(capped), 6000u + 4096u);
    const Replayed r = replay(rec);
    EXPECT_TRUE(r.endInStep);
    fs::remove_all(dir);
}

// The window changes size (a resize, full screen) while every frame is drawn, as the desktop game
// does; the replay draws nothing and still stays in step, since the frame lays the screen out.
TEST(Replay, AWindowThatChangesSizeWhileDrawnReplaysWithoutDrawing) {
    const fs::path file = scratch("resized.replay");
    {
        AppOptions o = AppOptions::inMemory(6);
        RecordOptions r;
        r.file = file;
        o.record = r;
        HeadlessApp app(o);
        app.world().setScreenSize({1280, 720});
        ASSERT_TRUE(app.start("tutorial"));
        makeRunServices(app.world(), app.loader());
        SpriteAtlas atlas;
        Font font;
        RenderPrep prep(atlas, font);
        DrawList list;
        const Vec2 sizes[] = {{1280, 720}, {1920, 1080}, {800, 600}, {2400, 1080}};
        for (int f = 1; f <= 400; ++f) {
            if (f % 100 == 0) app.world().setScreenSize(sizes[(f / 100) % 4]);
            if (f == 250) app.world().setSafeArea({40, 40, 0, 20});
            app.step(1.f / 60);
            if (app.world().readyToDraw()) prep.build(app.world(), list);
        }
    }
    const SessionRecording rec = read(file);
    size_t screens = 0;
    for (const SessionInput& in : rec.inputs) screens += in.kind == SessionInput::Screen;
    EXPECT_EQ(screens, 4u);
    const Replayed r = replay(rec);
    EXPECT_FALSE(r.drifted) << "drifted at frame " << r.driftFrame;
    EXPECT_TRUE(r.endInStep);
    fs::remove(file);
}

// Notifications from outside the loop: recorded with their place among the frame's hand-overs,
// dropped while a session is replayed, and given back at their place.
TEST(Replay, NotificationsAreNamedSeenAndGivenBackInTheirPlace) {
    MainThreadQueue q;
    std::vector<std::string> ran, seen;
    q.setHandler("ping", [&] { ran.push_back("ping"); });
    q.setObserver([&](const std::string& name, uint32_t place) { seen.push_back(name + "@" + std::to_string(place)); });
    q.post([&] { ran.push_back("posted"); });
    q.notify("ping");
    q.notify("nobody listens");
    q.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "ping"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"ping@1", "nobody listens@2"}));

    ran.clear();
    q.setReplaying(true);
    q.notify("ping");  // a live one while replaying: dropped
    q.post([&] { ran.push_back("a"); });
    q.post([&] { ran.push_back("b"); });
    q.replay("ping", 1);
    q.replay("ping", 9);  // past the end: last
    q.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "ping", "b", "ping"}));
}

// The desktop game records its session into the data folder, and the runner replays it in step.
TEST(Replay, TheDesktopGameRecordsItsSessionForTheRunner) {
    const fs::path game = fs::path(ARROWSTAND_RUNNER).parent_path() / "arrowstand";
    if (!fs::exists(game)) GTEST_SKIP() << "the desktop game is not built here";
    const fs::path dir = scratch("desktop");
    fs::remove_all(dir);
    const std::string cmd = "SDL_VIDEODRIVER=offscreen ARROWSTAND_NO_AUDIO=1 \"" + game.string() +
                            "\" --frames 90 --data-dir \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<fs::path> files = recordingsIn(dir);
    ASSERT_EQ(files.size(), 1u);
    const SessionRecording rec = read(files[0]);
    EXPECT_EQ(rec.header.platform, "desktop");
    EXPECT_EQ(rec.end, SessionEnd::Closed);
    EXPECT_EQ(rec.frames.size(), 90u);
    int status = 0;
    const std::string out = runner("--replay " + files[0].string(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("replay: in step, 90 frames, 2 scene loads"), std::string::npos) << out;
    EXPECT_EQ(out.find("another build"), std::string::npos) << out;
    fs::remove_all(dir);
}
