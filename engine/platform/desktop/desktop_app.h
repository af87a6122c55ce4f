// The desktop platform: an SDL window with an OpenGL ES 2 context, the frame loop in real time,
// and offscreen drawing for screenshots (SDL's offscreen video driver, no display needed).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/headless/headless_app.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine {

// A window, or an offscreen surface, that draws a world through the GL renderer.
class GameView {
public:
    GameView();
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    struct Options {
        std::string title = "Arrowstand";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool offscreen = false;  // no display: SDL's offscreen driver
        AssetPaths assets = AssetPaths::standard();
    };
    // Opens the window and context and loads the atlas and the font (a missing asset is logged
    // and the rest still draws). False with the reason in error when there is no window.
    bool open(const Options& options, std::string& error);
    // The size of the drawing surface in pixels.
    Vec2 drawableSize() const;
    // Draws the world into the back buffer (call present() to show it).
    void draw(World& world);
    // Draws a list made elsewhere (a changed copy of lastDrawList(), for checks of the picture).
    void draw(const DrawList& list);
    // Whether the lists it makes keep what each drawn item is (DrawList::keepItems).
    void keepItems(bool keep);
    void present();
    // The pixels of the last draw, first row at the top.
    Image readPixels() const;
    // A note drawn over the game, outside the world, until cleared with an empty text.
    void setNote(std::string text);
    void toggleFullscreen();
    bool fullscreen() const;
    size_t drawCalls() const;
    const DrawList& lastDrawList() const;
    // The native window, for the platform's event handling.
    void* nativeWindow() const;
    const Font& font() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Draws the world once offscreen at the world's screen size and writes the picture as PNG.
bool takeScreenshot(World& world, const std::filesystem::path& file, std::string& error);
// The same for the screen of a game that cannot go on (FaultScreen) in place of the world.
bool takeFaultScreenshot(const World& world, const std::string& fault, const std::filesystem::path& file,
                         std::string& error);

struct DesktopOptions {
    AppOptions app;
    std::string scene = "boot";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int64_t maxFrames = -1;  // stop after this many frames (tests, measuring); -1: until closed
    // Records the session into the data folder (engine/replay), named as this build; F9 shows where.
    bool record = true;
    std::string build = "unknown";
    // Called once the scene has loaded, before the first frame (the game adds what a start
    // outside its boot scene lacks).
    std::function<void(HeadlessApp&)> started;
};

// The game on a desktop: the same world set-up as the headless app, shown in a window and
// driven by real time.
class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();
    // Opens the window, starts the scene and runs until the window closes. Returns the exit
    // code: 0, or 1 when the game could not go on (its fault was shown in the window until it
    // was closed) or when its progress could not be written at the end.
    int run();
    HeadlessApp& core() { return core_; }
    // Real time from the start of run() to the first frame shown, in seconds.
    double startupSeconds() const { return startupSeconds_; }
    // What F9 shows and prints: where the session's recording is (a player who hit a fault sends it).
    std::string recordingNote();

private:
    DesktopOptions options_;
    HeadlessApp core_;
    GameView view_;
    double startupSeconds_ = 0;
};

}  // namespace engine
