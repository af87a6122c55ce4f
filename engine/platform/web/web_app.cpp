#include "engine/platform/web/web_app.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/device_language.h"
#include "engine/platform/gl/gl_renderer.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/platform/web/web_input.h"
#include "engine/render/draw_list.h"
#include "engine/render/fault_screen.h"
#include "engine/render/font.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_atlas.h"

// The browser's preferred language tag, e.g. "ru-RU".
// clang-format off
EM_JS(char*, arrowstand_browser_language, (), {
    var tag = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    var n = lengthBytesUTF8(tag) + 1;
    var p = _malloc(n);
    stringToUTF8(tag, p, n);
    return p;
});
// clang-format on

// Resumes every audio context OpenAL made (browsers start them suspended until a gesture).
// clang-format off
EM_JS(void, arrowstand_resume_audio, (), {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state !== "running") c.audioCtx.resume();
    }
});
// clang-format on

// What the page (and its browser test) can read about the running game.
// clang-format off
EM_JS(void, arrowstand_report_frame, (int frame, double firstFrameMs, double fps, int drawCalls), {
    var s = window.arrowstand || (window.arrowstand = {});
    s.frames = frame;
    if (frame === 1) {
        s.firstFrameMs = firstFrameMs;
        if (typeof window.onArrowstandFirstFrame === "function") window.onArrowstandFirstFrame();
    }
    s.fps = fps;
    s.drawCalls = drawCalls;
});
// clang-format on

// Where the start-up time went, in milliseconds since the page started loading.
// clang-format off
EM_JS(void, arrowstand_report_startup, (const char* phase, double atMs), {
    var s = window.arrowstand || (window.arrowstand = {});
    (s.startup || (s.startup = {}))[UTF8ToString(phase)] = atMs;
});
// clang-format on

// The pictures the page fetches for the game while its code loads (window.arrowstandPictures,
// web/index.html): 0 while that one still loads; 1 when the browser decoded it (premultiplied), its
// size in width and height; 2 when the game is to decode it, its file written into the page's
// picture folder; 3 when the page has no such picture.
// clang-format off
EM_JS(int, arrowstand_picture, (const char* name, const char* folder, int* width, int* height), {
    var all = window.arrowstandPictures || {};
    var n = UTF8ToString(name);
    if (!(n in all)) return 3;
    var p = all[n];
    if (!p) return 0;
    if (p.bitmap) {
        HEAP32[width >> 2] = p.bitmap.width;
        HEAP32[height >> 2] = p.bitmap.height;
        return 1;
    }
    if (p.bytes) {
        var dir = UTF8ToString(folder);
        FS.mkdirTree(dir);
        FS.writeFile(dir + "/" + n, new Uint8Array(p.bytes));
        all[n] = {};
        return 2;
    }
    return 3;
});

// Fills the GL texture of that name with the browser's picture, and lets the page's copy go.
EM_JS(void, arrowstand_upload_picture, (const char* name, unsigned texture), {
    var all = window.arrowstandPictures, n = UTF8ToString(name), b = all[n].bitmap;
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, b);
    if (b.close) b.close();
    all[n] = {};
});

// Tells the page (and its test) who decoded a picture: "browser" or "game".
EM_JS(void, arrowstand_report_picture, (const char* name, const char* decodedBy), {
    var s = window.arrowstand || (window.arrowstand = {});
    (s.decodedBy || (s.decodedBy = {}))[UTF8ToString(name)] = UTF8ToString(decodedBy);
});
// clang-format on

// The game cannot go on: the page (and its test) learns why.
// clang-format off
EM_JS(void, arrowstand_report_fault, (const char* message), {
    var s = window.arrowstand || (window.arrowstand = {});
    s.fault = UTF8ToString(message);
    if (typeof window.onArrowstandFault === "function") window.onArrowstandFault(s.fault);
});
// clang-format on

namespace {
// Where the page puts a picture that the game decodes itself; one of the asset folders.
constexpr const char* kPictureFolder = "/pictures";
}  // namespace

// clang-format off
// The page's safe-area insets (CSS env(safe-area-inset-*), read from the padding of its
// "safe-area" element) in CSS pixels: left, right, top, bottom.
EM_JS(void, arrowstand_safe_area, (double* out), {
    var el = document.getElementById("safe-area");
    var cs = el ? getComputedStyle(el) : null;
    var read = function(v) {
        var n = cs ? parseFloat(v) : 0;
        return isFinite(n) && n > 0 ? n : 0;
    };
    HEAPF64[(out >> 3) + 0] = read(cs && cs.paddingLeft);
    HEAPF64[(out >> 3) + 1] = read(cs && cs.paddingRight);
    HEAPF64[(out >> 3) + 2] = read(cs && cs.paddingTop);
    HEAPF64[(out >> 3) + 3] = read(cs && cs.paddingBottom);
});

EM_JS(void, arrowstand_report_scene, (const char* name), {
    var s = window.arrowstand || (window.arrowstand = {});
    s.scene = UTF8ToString(name);
});
// clang-format on

namespace engine {

std::string languageOfBrowserTag(std::string tag) {
    std::replace(tag.begin(), tag.end(), '-', '_');
    return languageOfLocale(tag);
}

struct WebApp::Impl {
    WebApp& app;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    SpriteAtlas atlas;
    Font font;
    bool atlasTaken = false, fontTaken = false;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<RenderPrep> prep;
    DrawList list;
    std::unique_ptr<WebInput> input;
    std::unique_ptr<AudioDevice> audio;
    bool audioTried = false;
    bool audioWanted = false;  // the player has touched the game
    Vec2 pixels{0, 0};
    double cssWidth = 0, cssHeight = 0;
    double last = 0;
    int frames = 0;
    double fpsSince = 0;
    int fpsFrames = 0;
    double fps = 0;
    std::string lastScene;
    std::unique_ptr<FaultScreen> faultScreen;

    explicit Impl(WebApp& a) : app(a) {}
    ~Impl() {
        app.core_.world().setAudio(nullptr);
        if (context) emscripten_webgl_make_context_current(context);
        renderer.reset();
        if (context) emscripten_webgl_destroy_context(context);
    }

    const char* canvas() const { return app.options_.canvas.c_str(); }

    // The drawing buffer follows the canvas's CSS size times the device pixel ratio.
    void fitCanvas() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(canvas(), &cssW, &cssH);
        double ratio = emscripten_get_device_pixel_ratio();
        if (ratio <= 0) ratio = 1;
        int w = std::max(1, int(std::lround(cssW * ratio)));
        int h = std::max(1, int(std::lround(cssH * ratio)));
        if (w != int(pixels.x) || h != int(pixels.y) || cssW != cssWidth || cssH != cssHeight) {
            emscripten_set_canvas_element_size(canvas(), w, h);
            pixels = {float(w), float(h)};
            cssWidth = cssW;
            cssHeight = cssH;
            app.core_.world().setScreenSize(pixels);
            // A turn of the phone moves the notch: the insets are read again with the size.
            double in[4] = {0, 0, 0, 0};
            arrowstand_safe_area(in);
            app.core_.world().setSafeArea(
                {float(in[0] * ratio), float(in[1] * ratio), float(in[2] * ratio), float(in[3] * ratio)});
        }
        // Sizes meant for a finger are in CSS pixels.
        app.core_.world().setPixelRatio(float(ratio));
        input->setSurface({float(cssW), float(cssH)}, pixels);
    }

    // Sound can only start from a gesture of the player; the first one opens the output.
    // The sounds come in a package of their own that the page loads after the first frame (its
    // files all appear at once): the audio starts with the player's first touch once they are in,
    // so that no clip is asked for before its file is there.
    bool soundsIn() const {
        for (const auto& root : app.options_.app.assets.roots()) {
            std::error_code ec;
            if (std::filesystem::directory_iterator(root / "sounds", ec) != std::filesystem::directory_iterator())
                return true;
        }
        return false;
    }

    void startAudio() {
        if (audioTried) {
            arrowstand_resume_audio();
            return;
        }
        audioWanted = true;
        if (!soundsIn()) return;  // the frames start it once they are in
        audioTried = true;
        std::string note;
        audio = makeOpenAlAudio(app.options_.app.assets, &note);
        if (!audio->hasOutput()) logInfo("no sound: " + note);
        app.core_.world().setAudio(audio.get());
        arrowstand_resume_audio();
    }

    // Takes a picture the page fetched for the atlas or the font into its texture: false while
    // it still loads (the game starts meanwhile; its first frame waits for both).
    template <class Target>
    bool takePicture(const char* name, Target& target, Texture texture) {
        int width = 0, height = 0;
        int state = arrowstand_picture(name, kPictureFolder, &width, &height);
        if (state == 0) return false;
        if (state == 1) {
            target.loadIndex(app.options_.app.assets, width, height);
            arrowstand_upload_picture(name, renderer->textureName(texture));
            arrowstand_report_picture(name, "browser");
        } else {
            target.load(app.options_.app.assets);
            renderer->setTexture(texture, target.image());
            arrowstand_report_picture(name, "game");
        }
        return true;
    }
    bool picturesTaken() {
        if (!atlasTaken && (atlasTaken = takePicture("atlas.png", atlas, Texture::Atlas)))
            arrowstand_report_startup("atlas", emscripten_performance_now());
        if (!fontTaken && (fontTaken = takePicture("font.png", font, Texture::Font)))
            arrowstand_report_startup("font", emscripten_performance_now());
        return atlasTaken && fontTaken;
    }

    void frame() {
        if (!picturesTaken()) return;
        if (audioWanted && !audioTried) startAudio();
        double now = emscripten_performance_now();
        float dt = frames == 0 ? 1.f / 60.f : float((now - last) / 1000.0);
        // A page in the background gets no frames; coming back is one ordinary step, not a leap.
        dt = std::clamp(dt, 0.f, 0.1f);
        last = now;
        fitCanvas();
        input->endEvents();
        emscripten_webgl_make_context_current(context);
        if (app.core_.fault().empty()) {
            app.core_.step(dt);
            // A frame that loaded a scene is not drawn: the canvas keeps the last picture until
            // the new scene's components have started.
            if (app.core_.world().readyToDraw()) {
                prep->build(app.core_.world(), list);
                renderer->draw(list, int(pixels.x), int(pixels.y));
            }
        }
        // The game stops where it could not go on and says why.
        if (!app.core_.fault().empty()) {
            if (!faultScreen) {
                faultScreen =
                    std::make_unique<FaultScreen>(app.core_.fault(), app.core_.world().systemLanguage(), false);
                arrowstand_report_fault(app.core_.fault().c_str());
            }
            prep->build(faultScreen->world(font, pixels), list);
            renderer->draw(list, int(pixels.x), int(pixels.y));
        }
        ++frames;
        ++fpsFrames;
        if (frames == 1) fpsSince = now;
        if (now - fpsSince >= 1000.0) {
            fps = fpsFrames * 1000.0 / (now - fpsSince);
            fpsSince = now;
            fpsFrames = 0;
        }
        app.keepFiles();
        arrowstand_report_frame(frames, now, fps, int(renderer->drawCalls()));
        const std::string& scene = app.core_.world().sceneName();
        if (scene != lastScene) {
            lastScene = scene;
            arrowstand_report_scene(scene.c_str());
        }
    }
};

namespace {
WebApp::Impl* g_impl = nullptr;

void frameCallback() {
    if (g_impl) g_impl->frame();
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* m = static_cast<WebApp::Impl*>(user);
    WebInput::Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::Phase::Down
                            : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::Phase::Move
                                                                 : WebInput::Phase::Up;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        m->input->finger(phase, t.identifier, float(t.targetX), float(t.targetY));
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) m->startAudio();
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* m = static_cast<WebApp::Impl*>(user);
    WebInput::Phase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? WebInput::Phase::Down
                            : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? WebInput::Phase::Move
                                                                 : WebInput::Phase::Up;
    m->input->mouse(phase, e->button, float(e->targetX), float(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) m->startAudio();
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* m = static_cast<WebApp::Impl*>(user);
    Key k = WebInput::keyOfCode(e->code);
    m->input->key(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code, e->repeat);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) m->startAudio();
    // Keys the game uses do not scroll the page; the rest (reload, devtools) stay the browser's.
    return k != Key::Unknown && k != Key::F11 ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebApp::Impl*>(user)->input->releaseEverything();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* m = static_cast<WebApp::Impl*>(user);
    if (e->hidden) {
        m->input->releaseEverything();
        // A phone may close a page in the background without warning: what changed is kept now.
        m->app.core().store().flush(true);
        m->app.keepRecording();
        m->app.keepFiles(true);
    }
    return EM_FALSE;
}

const char* onUnload(int, const void*, void* user) {
    auto* m = static_cast<WebApp::Impl*>(user);
    m->app.core().shutdown();
    m->app.keepFiles(true);
    return nullptr;
}
}  // namespace

// The page's link to the latest recording asks for it: the session's recording, written out and
// kept in local storage now, by its name there (empty when the session is not recorded).
extern "C" EMSCRIPTEN_KEEPALIVE const char* arrowstand_keep_recording() {
    static std::string out;
    out = g_impl ? g_impl->app.keepRecording() : std::string();
    return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* arrowstand_object_position(const char* name) {
    static std::string out;
    out.clear();
    if (!g_impl || !name) return out.c_str();
    ObjectRef obj = g_impl->app.core().world().find(name);
    if (!obj) return out.c_str();
    Vec3 p = obj.position();
    out = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    return out.c_str();
}

namespace {
// An active object by name, or by a path of names ("panel_bows/2": the object "2" somewhere
// below "panel_bows") where a name alone is not unique.
ObjectRef findByPath(World& world, std::string_view path) {
    size_t slash = path.find('/');
    ObjectRef at = world.find(path.substr(0, slash));
    while (at && slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        std::string_view want = path.substr(0, slash);
        ObjectRef found;
        std::vector<ObjectRef> open = at.children();
        for (size_t i = 0; i < open.size() && !found; ++i) {
            if (!open[i].activeInHierarchy()) continue;
            if (open[i].name() == want) found = open[i];
            for (ObjectRef c : open[i].children()) open.push_back(c);
        }
        at = found;
    }
    return at;
}

bool onScreenLayer(ObjectRef obj) {
    for (ObjectRef o = obj; o; o = o.parent())
        if (o.getComponent<ScreenLayer>()) return true;
    return false;
}
}  // namespace

// Where a named object (or path, see findByPath) shows on the page, as "x y" in CSS pixels
// from the canvas's top-left corner (what a touch event carries); empty when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* arrowstand_object_screen(const char* path) {
    static std::string out;
    out.clear();
    if (!g_impl || !path) return out.c_str();
    World& world = g_impl->app.core().world();
    ObjectRef obj = findByPath(world, path);
    if (!obj) return out.c_str();
    Vec3 p = obj.position();
    if (!onScreenLayer(obj)) {
        ObjectRef cam = world.mainCamera();
        Camera* camera = cam ? cam.getComponent<Camera>() : nullptr;
        if (!camera) return out.c_str();
        p = camera->worldToScreenPoint(p);
    }
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(g_impl->canvas(), &cssW, &cssH);
    Vec2 px = g_impl->pixels;
    if (px.x <= 0 || px.y <= 0) return out.c_str();
    out = std::to_string(p.x * cssW / px.x) + " " + std::to_string((px.y - p.y) * cssH / px.y);
    return out.c_str();
}

// The text a named object's text component is drawn as (in the page's language); empty when there
// is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* arrowstand_text_shown(const char* path) {
    static std::string out, scratch;
    out.clear();
    if (!g_impl || !path) return out.c_str();
    World& world = g_impl->app.core().world();
    ObjectRef obj = findByPath(world, path);
    Text* text = obj ? obj.getComponent<Text>() : nullptr;
    if (text) out = std::string(world.shownText(text->text, scratch));
    return out.c_str();
}

// How many components of a kind are at work in the scene ("Arrow": arrows loosed and not yet
// gone; templates and switched-off objects do not count); -1 for a kind the game does not have.
extern "C" EMSCRIPTEN_KEEPALIVE int arrowstand_component_count(const char* type) {
    if (!g_impl || !type) return -1;
    const ComponentType* t = ComponentRegistry::instance().find(type);
    if (!t) return -1;
    World& world = g_impl->app.core().world();
    int n = 0;
    for (Component* c : world.componentsOf(*t)) {
        ObjectRef obj = c->object();
        if (obj.activeInHierarchy() && !world.isAsset(obj.id())) ++n;
    }
    return n;
}

namespace {
std::unique_ptr<LocalStorageFolderMirror> restoredFolder(WebOptions& o) {
    if (o.dataFolder.empty()) return nullptr;
    o.app.dataDir = o.dataFolder;
    auto mirror = std::make_unique<LocalStorageFolderMirror>(o.dataFolder);
    mirror->restore();
    return mirror;
}

// The page's picture folder is searched last, after the packed assets.
WebOptions withPictureFolder(WebOptions o) {
    o.app.assets.addRoot(kPictureFolder);
    return o;
}

AppOptions withRecording(const WebOptions& o) {
    AppOptions app = o.app;
    if (o.record && !o.dataFolder.empty() && !app.record) {
        RecordOptions r;
        r.folder = o.dataFolder;
        r.policy = RecordingsPolicy::forPageStorage();
        r.platform = "web";
        r.build = o.build;
        app.record = r;
    }
    return app;
}
}  // namespace

WebApp::WebApp(WebOptions options)
    : options_(withPictureFolder(std::move(options))),
      files_(restoredFolder(options_)),
      core_(withRecording(options_)) {}

std::string WebApp::keepRecording() {
    SessionRecorder* r = core_.recorder();
    if (!r) return {};
    r->flush();
    keepFiles(true);
    return r->file().filename().string();
}

WebApp::~WebApp() {
    if (g_impl == impl_.get()) {
        emscripten_cancel_main_loop();
        g_impl = nullptr;
    }
    core_.shutdown();
}

bool WebApp::start() {
    arrowstand_report_startup("main", emscripten_performance_now());
    impl_ = std::make_unique<Impl>(*this);
    Impl& m = *impl_;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    m.context = emscripten_webgl_create_context(m.canvas(), &attrs);
    if (m.context <= 0) {
        logError("this browser cannot draw the game (no WebGL)");
        return false;
    }
    emscripten_webgl_make_context_current(m.context);
    std::string error;
    m.renderer = std::make_unique<GlRenderer>();
    if (!m.renderer->init(error)) {
        logError(error);
        return false;
    }
    arrowstand_report_startup("context", emscripten_performance_now());
    // The page has the browser fetch and decode the atlas and the font while the game's code
    // loads; where it could not, the game decodes the files itself.
    m.picturesTaken();
    m.prep = std::make_unique<RenderPrep>(m.atlas, m.font);

    World& world = core_.world();
    m.input = std::make_unique<WebInput>(world.input());
    m.fitCanvas();
    if (char* tag = arrowstand_browser_language()) {
        world.setSystemLanguage(languageOfBrowserTag(tag));
        std::free(tag);
    }

    const char* c = m.canvas();
    emscripten_set_touchstart_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(c, &m, EM_TRUE, onMouse);
    // Moves and releases are followed outside the canvas too, so a drag that leaves it ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onBlur);
    emscripten_set_visibilitychange_callback(&m, EM_TRUE, onVisibility);
    emscripten_set_beforeunload_callback(&m, onUnload);

    // A scene that cannot be loaded leaves its fault, which the frames show.
    core_.start(options_.scene);
    arrowstand_report_startup("scene", emscripten_performance_now());
    g_impl = &m;
    emscripten_set_main_loop(frameCallback, 0, 0);
    return true;
}

}  // namespace engine
