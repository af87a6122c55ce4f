// The game in a browser: the same world set-up as the headless app, drawn through the GL
// renderer on a WebGL 1 canvas at the browser's animation frames, with touch, mouse and keys
// from the page, sound through the browser's OpenAL once the player first touches the page,
// the store in the page's local storage and the language of the browser.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/headless/headless_app.h"
#include "engine/platform/web/web_files.h"

namespace engine {

struct WebOptions {
    AppOptions app;
    std::string scene = "boot";
    std::string canvas = "#canvas";
    // The game's data folder in the page's file system, mirrored into local storage (empty:
    // none). It becomes the app's data directory.
    std::string dataFolder = "/data";
    // Records the session into the data folder (engine/replay), named as this build; the page's
    // link saves the latest recording.
    bool record = true;
    std::string build = "unknown";
};

class WebApp {
public:
    explicit WebApp(WebOptions options);
    ~WebApp();
    // Opens the canvas's context, starts the scene and hands the frame loop to the browser
    // (this returns before the first frame). False when the page cannot show the game; a
    // scene that cannot be loaded is shown on the canvas (HeadlessApp::fault) instead.
    bool start();
    HeadlessApp& core() { return core_; }
    // Mirrors the data folder's changed files into local storage (done after every frame; a
    // large file, such as the session's recording, at most every few seconds unless now).
    void keepFiles(bool now = false) {
        if (files_) files_->sync(now);
    }
    // Writes the session's recording out and mirrors it now; its name in the data folder (empty
    // when the session is not recorded).
    std::string keepRecording();

    struct Impl;

private:
    WebOptions options_;
    std::unique_ptr<LocalStorageFolderMirror> files_;  // put back before the game starts
    HeadlessApp core_;
    std::unique_ptr<Impl> impl_;
};

// The language of a browser's language tag ("ru-RU", "en-GB", "pt-BR").
std::string languageOfBrowserTag(std::string tag);

}  // namespace engine
