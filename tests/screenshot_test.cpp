// The runner draws the test scene offscreen into a PNG; the picture shows what the scene holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_app.h"
#include "engine/render/image.h"
#include "engine/render/render_components.h"
#include "engine/store/file_store.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(Image im) : im_(std::move(im)) {}
    // y counts from the bottom, as screen positions do.
    Rgb at(int x, int y) const {
        const uint8_t* p = &im_.rgba[(size_t(im_.height - 1 - y) * size_t(im_.width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb at(Vec3 screen) const { return at(int(screen.x), int(screen.y)); }
    // Pixels within tol of c in a box of half-size (hw, hh) around a screen point.
    int count(Vec3 centre, int hw, int hh, Rgb c, int tol) const {
        int n = 0;
        for (int y = int(centre.y) - hh; y <= int(centre.y) + hh; ++y)
            for (int x = int(centre.x) - hw; x <= int(centre.x) + hw; ++x)
                if (x >= 0 && y >= 0 && x < im_.width && y < im_.height && close(at(x, y), c, tol)) ++n;
        return n;
    }
    static bool close(Rgb a, Rgb b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    const Image& image() const { return im_; }

private:
    Image im_;
};

::testing::AssertionResult looksLike(Rgb got, Rgb want, int tol) {
    if (Picture::close(got, want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << got.r << "," << got.g << "," << got.b << " is not near "
                                         << want.r << "," << want.g << "," << want.b;
}

constexpr int kFrames = 20;
const Rgb kSky{115, 173, 235}, kGreen{47, 191, 79}, kRed{217, 52, 43}, kOrange{240, 176, 48}, kWhite{255, 255, 255},
    kYellow{255, 217, 51};

}  // namespace

TEST(Screenshot, TestSceneShowsSpritesTextsAndTheScreenLayer) {
    std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("arrowstand_test_scene_" + std::to_string(getpid()) + ".png");
    std::filesystem::remove(file);
    std::string cmd = std::string("\"") + ARROWSTAND_RUNNER + "\" --scene TestScene --memory-store --frames " +
                      std::to_string(kFrames) + " --screenshot \"" + file.string() + "\" > /dev/null";
    int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3) GTEST_SKIP() << "the runner was built without screenshots";
    ASSERT_EQ(rc, 0) << cmd;
    std::string error;
    auto image = loadImage(file, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 1280);
    ASSERT_EQ(image->height, 720);
    std::filesystem::remove(file);
    Picture pic(std::move(*image));

    // The same scene and frames in this process tell where things are.
    HeadlessApp app(AppOptions::inMemory());
    ASSERT_TRUE(app.start("TestScene"));
    for (int i = 0; i < kFrames; ++i) app.step(1.f / 60);
    World& w = app.world();
    const Camera* cam = w.mainCamera().getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    auto screenOf = [&](const char* name, Vec3 local = {}) {
        return cam->worldToScreenPoint(w.find(name).transformPoint(local));
    };

    // Not blank, not black: the sky shows where nothing is drawn, and the picture has many colours.
    EXPECT_TRUE(looksLike(pic.at(30, 700), kSky, 4));
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < pic.image().rgba.size(); i += 4 * 97)
        colours.insert(uint32_t(pic.image().rgba[i]) << 16 | uint32_t(pic.image().rgba[i + 1]) << 8 |
                       pic.image().rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u);

    // Sprites where the world puts them, also the moving ones (the ball has risen, the box turned).
    EXPECT_GT(w.find("Ball").localPosition().y, 0.2f);
    EXPECT_TRUE(looksLike(pic.at(screenOf("Ball", {0.3f, -0.3f, 0})), kRed, 25));
    EXPECT_GT(pic.count(screenOf("Box"), 60, 60, kOrange, 25), 1500);
    // An unturned box would cover this point near its corner.
    Vec3 nearCorner = cam->worldToScreenPoint(w.find("Box").position() + Vec3{0.9f, 0.9f, 0});
    EXPECT_TRUE(looksLike(pic.at(nearCorner), kSky, 10)) << "the box has turned";

    // A negative scale mirrors: the head is on the arrow's own +x side in both cases.
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowRight", {0.6f, 0.5f, 0})), kGreen, 30));
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowRight", {-0.6f, 0.5f, 0})), kSky, 10));
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowMirrored", {0.6f, 0.5f, 0})), kGreen, 30));
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowMirrored", {-0.6f, 0.5f, 0})), kSky, 10));
    EXPECT_LT(screenOf("ArrowMirrored", {0.6f, 0.5f, 0}).x, screenOf("ArrowMirrored").x);

    // Texts: letters of their colour with the sky between them, Latin and Cyrillic alike.
    for (auto [name, colour] : {std::pair{"TextLatin", kWhite}, std::pair{"TextCyrillic", kYellow}}) {
        Vec3 at = screenOf(name);
        int letters = pic.count(at, 180, 25, colour, 30), sky = pic.count(at, 180, 25, kSky, 10);
        EXPECT_GT(letters, 800) << name;
        EXPECT_GT(sky, 4000) << name;
        EXPECT_EQ(pic.count({at.x, at.y + 80, 0}, 180, 10, colour, 30), 0) << name << " draws above its line";
    }

    // The screen layer: the panel in the top-right corner in pixels, its text on it.
    Vec3 panel = w.find("Panel").position();
    EXPECT_NEAR(panel.x, 1110, 0.5);
    EXPECT_NEAR(panel.y, 655, 0.5);
    Rgb inside = pic.at(int(panel.x) - 100, int(panel.y) - 25);
    EXPECT_TRUE(looksLike(inside, {43, 61, 93}, 12));
    EXPECT_GT(pic.count(w.find("PanelText").position(), 120, 18, kWhite, 40), 150);
    EXPECT_GT(pic.count(w.find("CornerLabel").position() + Vec3{90, 0, 0}, 100, 15, {26, 26, 26}, 40), 150);
}

// An orthographic camera, as the menu has: sprites at their own size (64 pixels a unit) and
// scaled, mirroring, a text; the camera's world-to-screen mapping is where they show.
TEST(Screenshot, OrthographicSceneDrawsWhereTheCameraMapsIt) {
    std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("arrowstand_ortho_scene_" + std::to_string(getpid()) + ".png");
    std::string cmd = std::string("\"") + ARROWSTAND_RUNNER + "\" --scene TestSceneOrtho --memory-store --frames 2 " +
                      "--screenshot \"" + file.string() + "\" > /dev/null";
    int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3) GTEST_SKIP() << "the runner was built without screenshots";
    ASSERT_EQ(rc, 0) << cmd;
    std::string error;
    auto image = loadImage(file, error);
    ASSERT_TRUE(image) << error;
    std::filesystem::remove(file);
    Picture pic(std::move(*image));

    HeadlessApp app(AppOptions::inMemory());
    ASSERT_TRUE(app.start("TestSceneOrtho"));
    World& w = app.world();
    const Camera* cam = w.mainCamera().getComponent<Camera>();
    ASSERT_TRUE(cam && cam->orthographic);
    auto screenOf = [&](const char* name, Vec3 local = {}) {
        return cam->worldToScreenPoint(w.find(name).transformPoint(local));
    };
    const Rgb background{51, 56, 77};

    // The ball at its own size: 96 pixels are 1.5 units, 72 screen pixels a unit here (orthoSize 5).
    Vec3 ball = screenOf("Ball");
    EXPECT_TRUE(looksLike(pic.at(ball + Vec3{10, -10, 0}), kRed, 25));
    EXPECT_TRUE(looksLike(pic.at(ball + Vec3{0.69f * 72, 0, 0}), {74, 12, 8}, 40)) << "the ball's outline";
    EXPECT_TRUE(looksLike(pic.at(ball + Vec3{0.85f * 72, 0, 0}), background, 6));
    // The box (one unit) scaled twice: 144 pixels wide on screen.
    EXPECT_GT(pic.count(screenOf("BigBox"), 60, 60, kOrange, 25), 5000);
    EXPECT_TRUE(looksLike(pic.at(screenOf("BigBox") + Vec3{66, 0, 0}), {90, 50, 0}, 40)) << "the box's outline";
    EXPECT_TRUE(looksLike(pic.at(screenOf("BigBox") + Vec3{80, 0, 0}), background, 6));
    // Mirrored: the head is on the arrow's own +x side, which is the screen's left.
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowMirrored", {0.3f, 0.25f, 0})), kGreen, 30));
    EXPECT_TRUE(looksLike(pic.at(screenOf("ArrowMirrored", {-0.3f, 0.25f, 0})), background, 6));
    EXPECT_LT(screenOf("ArrowMirrored", {0.6f, 0, 0}).x, screenOf("ArrowMirrored").x);
    EXPECT_GT(pic.count(screenOf("Title"), 250, 30, kWhite, 30), 1000);
}

// The desktop game itself, offscreen: it starts the boot scene, runs its frames in real time and
// leaves the store written when it ends.
TEST(DesktopGame, RunsFramesAndKeepsTheStore) {
    std::filesystem::path game = std::filesystem::path(ARROWSTAND_RUNNER).parent_path() / "arrowstand";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "the desktop game is not built here";
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("arrowstand_desktop_store_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::string cmd = "SDL_VIDEODRIVER=offscreen ARROWSTAND_NO_AUDIO=1 \"" + game.string() +
                      "\" --scene boot --frames 10 --data-dir \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(std::filesystem::exists(dir / "store.dat"));
    Store store(std::make_unique<FileStoreBackend>(dir));
    EXPECT_EQ(store.get("FirstStarts"), 1);
    std::filesystem::remove_all(dir);
}

// The desktop game whose menu cannot be built says so once and ends with a failing status
// instead of staying on the boot scene's splash.
TEST(DesktopGame, AMenuThatCannotBeBuiltStopsTheGameWithItsMessage) {
    std::filesystem::path game = std::filesystem::path(ARROWSTAND_RUNNER).parent_path() / "arrowstand";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "the desktop game is not built here";
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("arrowstand_desktop_fault_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        Store seeded(std::make_unique<FileStoreBackend>(dir));
        seeded.set("FirstStarts", 1);
        ASSERT_TRUE(seeded.flush(true));
    }
    std::filesystem::path log = dir / "log.txt";
    std::string cmd = "SDL_VIDEODRIVER=offscreen ARROWSTAND_NO_AUDIO=1 ARROWSTAND_ASSETS=\"" ARROWSTAND_TEST_FIXTURES
                      "/broken_menu\" \"" +
                      game.string() + "\" --frames 10 --data-dir \"" + dir.string() + "\" > \"" + log.string() +
                      "\" 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    std::ifstream in(log);
    std::vector<std::string> errors;
    for (std::string line; std::getline(in, line);)
        if (line.find("error") != std::string::npos) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("prefabs/menu/falling_archer.json: /object/position"), std::string::npos) << errors[0];
    std::filesystem::remove_all(dir);
}
