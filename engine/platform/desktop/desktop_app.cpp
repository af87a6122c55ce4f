/*
 * Puts the game on screen on a desktop: one half wraps an SDL window and its GL ES 2 context, the
 * other runs the frame loop on real time. A world becomes a picture in a fixed path: the prep
 * turns it into a draw list, a note may be appended, the renderer draws the list into the back
 * buffer, and a separate call swaps it to the window. Opening the view has to come first, since
 * the renderer and prep exist only after it. Screenshots take the same path through a short-lived
 * offscreen view and read the pixels back instead of swapping. The loop polls events, steps the
 * core, draws, and switches to a fault picture once the core reports a fault.
 */
#include "engine/platform/desktop/desktop_app.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/input/device_language.h"
#include "engine/platform/desktop/desktop_input.h"
#include "engine/platform/gl/gl_renderer.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/render/fault_screen.h"
#include "engine/render/font.h"
#include "engine/render/sprite_atlas.h"

namespace engine {

// ------------------------------------------------------------------ the view

struct GameView::Impl {
    // Both handles stay null until open() gets that far, so the destructor and the accessors test
    // them before use.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SpriteAtlas atlas;
    Font font;
    std::unique_ptr<GlRenderer> renderer;
    // Declared after the atlas and the font it is built from, so it is destroyed before them.
    std::unique_ptr<RenderPrep> prep;
    DrawList list;
    std::string note;

    ~Impl() {
        if (window && context) SDL_GL_MakeCurrent(window, context);
        renderer.reset();  // its GL objects go while its context is current
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // The video system (and its GL library) stays up until the process ends: unloading
        // Mesa's driver leaves allocations behind that the leak checker would blame on us.
    }
};

GameView::GameView() : impl_(std::make_unique<Impl>()) {}
GameView::~GameView() = default;

// Returns at the first failure without undoing anything: what was already created stays in Impl,
// whose destructor releases it. The prep is made last, so its presence means that every step
// succeeded.
bool GameView::open(const Options& o, std::string& error) {
    Impl& m = *impl_;
    // SDL picks its video driver while the subsystem starts, so the hint has no effect if set
    // later.
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // A function-local static runs once per process, on the first open. This extra hold on the GL
    // library keeps it loaded when a view's window is destroyed and drops its own.
    static bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!o.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!m.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        error = std::string("cannot create an OpenGL ES 2 context: ") + SDL_GetError();
        return false;
    }
    // The renderer's set-up and the texture uploads below issue GL calls, which act on the context
    // that is current.
    SDL_GL_MakeCurrent(m.window, m.context);
    m.renderer = std::make_unique<GlRenderer>();
    if (!m.renderer->init(error)) return false;
    m.atlas.load(o.assets);
    m.font.load(o.assets);
    m.renderer->setTexture(Texture::Atlas, m.atlas.image());
    m.renderer->setTexture(Texture::Font, m.font.image());
    m.prep = std::make_unique<RenderPrep>(m.atlas, m.font);
    return true;
}

Vec2 GameView::drawableSize() const {
    // Without a window the size stays 0 by 0.
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {float(w), float(h)};
}

void GameView::draw(World& world) {
    Impl& m = *impl_;
    if (!m.prep) return;
    m.prep->build(world, m.list);
    // The note's line height has a floor of 18 pixels: a 1080 pixel high surface gives about 31.8,
    // and anything below 612 pixels gives 18. The note goes into the same list as the world, so
    // lastDrawList() includes it.
    Vec2 s = drawableSize();
    // The note reads at arm's length: its lines a 34th of the screen's height apart.
    if (!m.note.empty()) appendScreenNote(m.list, m.font, s, m.note, std::max(18.f, s.y / 34.f));
    m.renderer->draw(m.list, int(s.x), int(s.y));
}

void GameView::setNote(std::string text) {
    impl_->note = std::move(text);
}

void GameView::draw(const DrawList& list) {
    Impl& m = *impl_;
    if (!m.renderer) return;
    Vec2 s = drawableSize();
    m.renderer->draw(list, int(s.x), int(s.y));
}

void GameView::keepItems(bool keep) {
    impl_->list.keepItems = keep;
}

void GameView::present() {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

// Reads the back buffer, whose content GL leaves undefined after a swap, so call it after draw()
// and before present().
Image GameView::readPixels() const {
    Vec2 s = drawableSize();
    Image im;
    im.width = int(s.x);
    im.height = int(s.y);
    std::vector<uint8_t> rows(size_t(im.width) * size_t(im.height) * 4);
    // Rows are packed without padding, which the stride below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, im.width, im.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    im.rgba.resize(rows.size());
    // Flips the picture: with a height of 720, output row 0 is copied from GL's row 719 and output
    // row 719 from GL's row 0.
    size_t stride = size_t(im.width) * 4;
    for (int y = 0; y < im.height; ++y)
        std::memcpy(&im.rgba[size_t(y) * stride], &rows[size_t(im.height - 1 - y) * stride], stride);
    return im;
}

void GameView::toggleFullscreen() {
    if (!impl_->window) return;
    SDL_SetWindowFullscreen(impl_->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool GameView::fullscreen() const {
    // SDL's desktop fullscreen flag is made of two bits; either one being set counts as fullscreen
    // here.
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

size_t GameView::drawCalls() const {
    return impl_->renderer ? impl_->renderer->drawCalls() : 0;
}
const DrawList& GameView::lastDrawList() const {
    return impl_->list;
}
void* GameView::nativeWindow() const {
    return impl_->window;
}
const Font& GameView::font() const {
    return impl_->font;
}

namespace {
// Opens an offscreen view of the world's screen size, draws what draw gives and writes it.
template <class Draw>
bool screenshotOf(const World& world, const std::filesystem::path& file, std::string& error, Draw&& draw) {
    // The view is local, so its window and context go on every return path. Its asset paths keep
    // their default, the standard ones.
    GameView view;
    GameView::Options o;
    Vec2 s = world.screenSize();
    o.width = int(s.x);
    o.height = int(s.y);
    o.offscreen = true;
    if (!view.open(o, error)) return false;
    draw(view);
    Image im = view.readPixels();
    // The screen is opaque whatever the clear colour's alpha.
    for (size_t i = 3; i < im.rgba.size(); i += 4) im.rgba[i] = 255;
    return writePng(im, file, error);
}
}  // namespace

bool takeScreenshot(World& world, const std::filesystem::path& file, std::string& error) {
    return screenshotOf(world, file, error, [&](GameView& view) { view.draw(world); });
}

bool takeFaultScreenshot(const World& world, const std::string& fault, const std::filesystem::path& file,
                         std::string& error) {
    // The given world supplies only the language and the picture's size. The fault screen's own
    // world is asked for inside the callback, because it needs the font and surface size of an
    // opened view.
    FaultScreen screen(fault, world.systemLanguage(), true);
    return screenshotOf(world, file, error,
                        [&](GameView& view) { view.draw(screen.world(view.font(), view.drawableSize())); });
}

// ------------------------------------------------------------------ the app

namespace {
AppOptions withRecording(const DesktopOptions& o) {
    AppOptions app = o.app;
    // Record options already set by the caller win; the defaults are filled in only when there are
    // none.
    if (o.record && !app.record) {
        RecordOptions r;
        r.platform = "desktop";
        r.build = o.build;
        app.record = r;
    }
    return app;
}
}  // namespace

// options_ is declared before core_ and so is initialised first; withRecording reads it while
// core_ is being built, so that order must stay.
DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)), core_(withRecording(options_)) {}

std::string DesktopApp::recordingNote() {
    const bool russian = core_.world().systemLanguage() == "Russian";
    SessionRecorder* r = core_.recorder();
    if (!r)
        return russian ? "Эта игра не записывается (нет папки данных, где хранить запись)."
                       : "This session is not recorded (there is no data folder to keep it in).";
    r->flush();
    std::string note = (russian ? "Эта игра записывается в\n" : "This session is recorded in\n") + r->file().string();
    if (!r->stopped().empty())
        note += (russian ? "\n(запись остановлена: " : "\n(the recording stopped: ") + r->stopped() + ")";
    return note;
}

DesktopApp::~DesktopApp() {
    // After a full run() this is a second call, so shutdown() has to bear being repeated. It also
    // covers a run() that returned early or was never called.
    core_.shutdown();
}

int DesktopApp::run() {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    GameView::Options vo;
    vo.width = options_.width;
    vo.height = options_.height;
    vo.fullscreen = options_.fullscreen;
    vo.assets = options_.app.assets;
    std::string error;
    if (!view_.open(vo, error)) {
        logError(error);
        return 1;
    }
    // The swap interval belongs to the current context, so this follows open(). If it is refused,
    // the loop paces itself at the end of each pass.
    bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    World& world = core_.world();
    // The screen in drawing pixels, and how many of them a window point holds (2 on a
    // high-density display that draws at its full resolution, else 1).
    auto fitScreen = [&] {
        // For example, a window 720 points high with a 1440 pixel high surface gets a ratio of 2.
        // A height of 0 on either side falls back to 1.
        Vec2 pixels = view_.drawableSize();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(view_.nativeWindow()), &ww, &wh);
        world.setScreenSize(pixels);
        world.setPixelRatio(wh > 0 && pixels.y > 0 ? pixels.y / float(wh) : 1.f);
    };
    // Size and language are set before the scene starts, so its components can already read them.
    fitScreen();
    world.setSystemLanguage(systemLanguageFromEnvironment());
    std::string audioNote;
    std::unique_ptr<AudioDevice> audio = makeOpenAlAudio(options_.app.assets, &audioNote);
    if (!audio->hasOutput()) logInfo("no sound: " + audioNote);
    world.setAudio(audio.get());
    struct AudioOff {  // the device goes with this function; the world outlives it
        // Locals are destroyed in reverse order, so this detaches the device from the world before
        // the audio pointer above frees it. Keep it declared after that pointer.
        World& w;
        ~AudioOff() { w.setAudio(nullptr); }
    } audioOff{world};
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) logInfo(std::string("no game controllers: ") + SDL_GetError());
    DesktopInput input(world.input());
    input.openControllers();
    // A start that fails leaves its fault, shown below like one that comes later.
    if (core_.start(options_.scene) && options_.started) options_.started(core_);
    std::unique_ptr<FaultScreen> faultScreen;

    auto last = Clock::now();
    // A default time point means that no note is showing.
    Clock::time_point noteUntil{};
    bool running = true;
    int64_t frames = 0;
    while (running && (options_.maxFrames < 0 || frames < options_.maxFrames)) {
        SDL_Event e;
        // Drains the whole queue before the step. Escape quits only once the fault screen exists.
        // Events acted on here are still passed to the input below.
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT)
                running = false;
            else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                fitScreen();
            else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
                view_.toggleFullscreen();
            else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && faultScreen)
                running = false;
            else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F9 && !e.key.repeat) {
                // Where the recording is, for a player who wants to send it: printed, and shown
                // over the game for a while (outside the world, which the recording replays).
                if (noteUntil != Clock::time_point{}) {
                    view_.setNote({});
                    noteUntil = {};
                } else {
                    std::string note = recordingNote();
                    std::printf("%s\n", note.c_str());
                    std::fflush(stdout);
                    const bool russian = world.systemLanguage() == "Russian";
                    // The hint about F9 is added only to the text on screen, not to the printed
                    // one.
                    view_.setNote(note + (russian ? "\n(F9 скрывает это)" : "\n(F9 hides this)"));
                    noteUntil = Clock::now() + std::chrono::seconds(15);
                }
            }
            int ww = 0, wh = 0;
            // SDL gives mouse positions in window points while the world's screen is in drawing
            // pixels, so the input gets both sizes. They are read afresh for each event because an
            // earlier one may have changed them.
            SDL_GetWindowSize(static_cast<SDL_Window*>(view_.nativeWindow()), &ww, &wh);
            input.handle(e, {float(ww), float(wh)}, world.screenSize());
        }
        input.endEvents();
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (core_.fault().empty()) {
            // The first step gets a fixed 1/60 second, so the time spent since the clock was first
            // read does not enter the game. Later steps get the measured time unclamped.
            core_.step(frames == 0 ? 1.f / 60.f : dt);
            // Expiry is checked only while there is no fault, so a note on the fault screen stays
            // until F9 is pressed again.
            if (noteUntil != Clock::time_point{} && now > noteUntil) {
                view_.setNote({});
                noteUntil = {};
            }
            // A frame that loaded a scene is not shown: the last picture stays until the new
            // scene's components have started.
            if (world.readyToDraw()) {
                view_.draw(world);
                view_.present();
            }
        }
        // The game stops where it could not go on and says why until the window is closed.
        if (!core_.fault().empty()) {
            if (!faultScreen) {
                faultScreen = std::make_unique<FaultScreen>(core_.fault(), world.systemLanguage(), true);
                // The session's recording holds what led here: F9 says where it is.
                if (SessionRecorder* r = core_.recorder()) r->flush();
            }
            // The screen object is kept, but its world is asked for on each pass with the current
            // surface size, so it can follow a resize.
            view_.draw(faultScreen->world(view_.font(), view_.drawableSize()));
            view_.present();
        }
        // Counts passes of the loop, drawn or not, and maxFrames is measured against the same
        // count.
        if (frames++ == 0) {
            startupSeconds_ = std::chrono::duration<double>(Clock::now() - started).count();
            logInfo("first frame after " + std::to_string(int(startupSeconds_ * 1000)) + " ms");
        }
        bool unseen = (SDL_GetWindowFlags(static_cast<SDL_Window*>(view_.nativeWindow())) &
                       (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (!vsync || unseen) {
            // Without a synchronised swap (or with nothing to show), hold about 60 frames a second.
            auto spent = Clock::now() - now;
            // A pass that took 5000 microseconds leaves 11666, which the cast cuts to a delay of
            // 11 ms. A pass longer than 16666 is not delayed.
            auto frame = std::chrono::microseconds(16666);
            if (spent < frame)
                SDL_Delay(Uint32(std::chrono::duration_cast<std::chrono::milliseconds>(frame - spent).count()));
        }
    }
    // The fault is read after shutdown, so one set during it also gives exit code 1.
    const bool kept = core_.shutdown();
    return core_.fault().empty() && kept ? 0 : 1;
}

}  // namespace engine
