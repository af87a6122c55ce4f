// The headless runner and its input script: first start and later starts from the command line,
// and scripted presses, drags and axes arriving in the frames the script names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_app.h"
#include "engine/store/file_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The runner's output, with an environment (such as "LANG=C") set for it alone.
std::string run(const std::string& args, const std::string& environment = "") {
    std::string out;
    std::string env = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE " + environment + " ";
    FILE* p = ::popen((env + ARROWSTAND_RUNNER + " " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    return out;
}

struct Outcome {
    std::string output;  // stdout and stderr together
    int status = -1;
    // The lines that report a fault.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.find("error") != std::string::npos) out.push_back(line);
        return out;
    }
};
Outcome runWith(const std::string& env, const std::string& args) {
    Outcome o;
    FILE* p = ::popen((env + " " + ARROWSTAND_RUNNER + " " + args + " 2>&1").c_str(), "r");
    if (!p) return o;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) o.output += buf;
    int rc = ::pclose(p);
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return o;
}

struct InputNote {
    uint64_t frame;
    bool pressed;
    Vec2 pointer;
    size_t touches;
    float horizontal;
};
std::vector<InputNote> gInput;

class CoreInputProbe : public Component {
public:
    void onUpdate(float) override {
        const Input& in = world().input();
        gInput.push_back({world().frameCount(), in.pointerPressed(), in.pointerPosition(), in.touches().size(),
                          in.axis("Horizontal")});
    }
};
ENGINE_COMPONENT(CoreInputProbe)

}  // namespace

TEST(CoreRunner, EmptyStoreBootsIntoTheTutorialAndASeededOneIntoTheMenu) {
    fs::path dir = fs::temp_directory_path() / ("arrowstand-runner-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string first = run("--frames 3 --data-dir " + dir.string());
    EXPECT_NE(first.find("scene: boot\n"), std::string::npos) << first;
    EXPECT_NE(first.find("scene: tutorial (frame 1)"), std::string::npos) << first;
    std::string second = run("--frames 3 --data-dir " + dir.string());
    EXPECT_NE(second.find("scene: MainMenu (frame 1)"), std::string::npos) << second;
    EXPECT_EQ(second.find("tutorial"), std::string::npos) << second;
    std::string bad = run("--frames 1 --memory-store --scene NoSuchScene");
    EXPECT_NE(bad.find("NoSuchScene"), std::string::npos) << bad;
    fs::remove_all(dir);
}

TEST(CoreRunner, ScriptDrivesPressesDragsAndAxesInTheirFrames) {
    std::string err;
    auto events = parseInputScript(
        "# a press, a drag across three frames and the left joystick's axis\n"
        "2 press 100 50\n"
        "4 down 10 10\n"
        "5 move 20 10   # the finger moves\n"
        "6 up 30 10\n"
        "3 axis Horizontal -0.5\n"
        "7 axis Horizontal 0\n",
        err);
    ASSERT_TRUE(err.empty()) << err;
    HeadlessApp app(AppOptions::inMemory());
    app.world().create("probe").addComponent<CoreInputProbe>();
    app.setScript(std::move(events));
    gInput.clear();
    for (int i = 0; i < 8; ++i) app.step(1.f / 60);
    ASSERT_EQ(gInput.size(), 8u);
    auto at = [](uint64_t f) { return gInput[f - 1]; };
    EXPECT_FALSE(at(1).pressed);
    EXPECT_TRUE(at(2).pressed);
    EXPECT_EQ(at(2).pointer, (Vec2{100, 50}));
    EXPECT_FALSE(at(3).pressed);
    EXPECT_EQ(at(3).touches, 0u);  // the press was a tap: up again by the next frame
    EXPECT_TRUE(at(4).pressed);
    EXPECT_EQ(at(4).touches, 1u);
    EXPECT_EQ(at(5).touches, 1u);
    EXPECT_FALSE(at(5).pressed);
    EXPECT_EQ(at(7).touches, 0u);
    EXPECT_FLOAT_EQ(at(2).horizontal, 0.f);
    EXPECT_FLOAT_EQ(at(3).horizontal, -0.5f);
    EXPECT_FLOAT_EQ(at(6).horizontal, -0.5f);  // kept until changed
    EXPECT_FLOAT_EQ(at(7).horizontal, 0.f);
}

TEST(CoreRunner, ScriptPressesAnObjectWhereItShows) {
    std::string err;
    // b_shop moves the menu to the shop panel; a press on a missing object is dropped.
    auto events = parseInputScript("2 press NoSuchButton\n3 press b_shop\n", err);
    ASSERT_TRUE(err.empty()) << err;
    HeadlessApp app(AppOptions::inMemory());
    ASSERT_TRUE(app.start("MainMenu"));
    app.setScript(std::move(events));
    for (int i = 0; i < 30; ++i) app.step(1.f / 60);
    EXPECT_FLOAT_EQ(app.world().find("MainMenu").position().x, -300.f);
}

TEST(CoreRunner, LanguageComesFromTheLocaleAndUntilStopsOnAState) {
    std::string ru = run("--verbose --frames 1 --memory-store --scene MainMenu", "LANG=ru_RU.UTF-8");
    EXPECT_NE(ru.find("language: Russian"), std::string::npos) << ru;
    std::string c = run("--verbose --frames 1 --memory-store --scene MainMenu", "LANG=C");
    EXPECT_NE(c.find("language: English"), std::string::npos) << c;
    // The gold video's overlay shows a few frames after the press: the run stops there, or
    // --until-frames later.
    fs::path script = fs::temp_directory_path() / ("arrowstand-until-" + std::to_string(::getpid()) + ".txt");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("120 press b_watchvideoGold\n", f);
        std::fclose(f);
    }
    auto ran = [&](int extra) {
        std::string out = run("--frames 600 --memory-store --scene MainMenu --until AdOverlay --until-frames " +
                              std::to_string(extra) + " --input " + script.string());
        size_t at = out.find("ran ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 4);
    };
    int shown = ran(0);
    EXPECT_GT(shown, 120);
    EXPECT_LT(shown, 140);
    EXPECT_EQ(ran(2), shown + 2);
    fs::remove(script);
    std::string gone = run("--frames 600 --memory-store --scene MainMenu --until-gone NoSuchThing --until-frames 0");
    EXPECT_NE(gone.find("ran 1 frames"), std::string::npos) << gone;
}

TEST(CoreRunner, BadScriptLineIsNamed) {
    const char* bad[] = {"1 press 10\n",        "x press 1 2\n",    "1 axis\n",
                         "1 key banana down\n", "1 jump\n",         "1 press 1 2 3\n",
                         "1 press b_play 2\n",  "-5 press 10 10\n", "99999999999999999999 press 1 2\n"};
    for (const char* text : bad) {
        std::string err;
        auto events = parseInputScript(std::string("# fine\n") + text, err);
        EXPECT_TRUE(events.empty()) << text;
        EXPECT_NE(err.find("line 2"), std::string::npos) << text << ": " << err;
    }
}

// A scene or service that cannot be built stops the run at once with one message naming the
// file and the place, and a status that says so: at the start and when the game asks for it.
TEST(CoreRunner, AFaultyFileEndsTheRunWithOneMessageAndAFailingStatus) {
    fs::path dir = fs::temp_directory_path() / ("arrowstand-runner-faults-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        Store seeded(std::make_unique<FileStoreBackend>(dir));
        seeded.set("FirstStarts", 1);
        ASSERT_TRUE(seeded.flush(true));
    }
    const std::string fixtures = ARROWSTAND_TEST_FIXTURES;
    struct Case {
        const char* what;
        std::string assets, args;
        const char* file;
        const char* place;
    } cases[] = {
        // The boot scene asks for the menu in its first frame.
        {"menu asked for by the boot scene", fixtures + "/broken_menu", "--frames 60 --data-dir " + dir.string(),
         "prefabs/menu/falling_archer.json", "/object/position"},
        {"service of a straight start", fixtures + "/broken_service", "--frames 60 --memory-store --scene Battle",
         "prefabs/services/ads.json", "/object/components/0/placement"},
        {"service in the boot scene", fixtures + "/broken_service", "--frames 60 --memory-store",
         "prefabs/services/ads.json", "/object/components/0/placement"},
    };
    for (const Case& c : cases) {
        Outcome o = runWith("ARROWSTAND_ASSETS=" + c.assets, c.args);
        EXPECT_EQ(o.status, 1) << c.what << "\n" << o.output;
        auto errors = o.errors();
        ASSERT_EQ(errors.size(), 1u) << c.what << "\n" << o.output;
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.place), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_EQ(o.output.find("ran 60 frames"), std::string::npos) << c.what << "\n" << o.output;
    }
    fs::remove_all(dir);
}

// A run whose progress cannot be written says so and does not end as a success.
TEST(CoreRunner, ProgressThatCannotBeWrittenEndsTheRunWithAFailingStatus) {
    fs::path dir = fs::temp_directory_path() / ("arrowstand-runner-unsaved-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Something that is not ours stands where every save puts its temporary file.
    fs::create_directories(dir / "store.dat.tmp");
    { std::ofstream(dir / "store.dat.tmp" / "keep") << "not the game's"; }
    Outcome o = runWith("", "--frames 5 --data-dir " + dir.string());
    EXPECT_EQ(o.status, 1) << o.output;
    auto errors = o.errors();
    ASSERT_EQ(errors.size(), 2u) << o.output;
    EXPECT_NE(errors[0].find("cannot write the store file"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("lost"), std::string::npos) << errors[1];
    EXPECT_TRUE(fs::exists(dir / "store.dat.tmp" / "keep"));
    fs::remove_all(dir);
}

// An input script that is not a regular file is refused at once with its name: nothing is read
// without end or waited on.
TEST(CoreRunner, AScriptThatIsNotAFileIsRefused) {
    fs::path dir = fs::temp_directory_path() / ("arrowstand-runner-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a directory");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    for (fs::path script : {dir / "a directory", fs::path("/dev/zero"), dir / "pipe", dir / "nothing here"}) {
        Outcome o = runWith("timeout 60", "--frames 5 --memory-store --input '" + script.string() + "'");
        EXPECT_EQ(o.status, 2) << script << "\n" << o.output;
        auto errors = o.errors();
        ASSERT_EQ(errors.size(), 1u) << script << "\n" << o.output;
        EXPECT_NE(errors[0].find("cannot read input script " + script.string()), std::string::npos) << errors[0];
    }
    fs::remove_all(dir);
}
