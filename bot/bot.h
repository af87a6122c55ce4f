// A bot that plays the whole game through the game's own input only: the joystick axes,
// joystick taps and pointer presses at the screen positions of buttons (HUD buttons projected
// through the battle camera, menu buttons through the menu's orthographic camera, the close
// button of a video overlay in screen pixels). It reads the world to see what a player sees (the
// hero, the enemies, the hints, the texts) and never calls a component. From a first start it
// plays the tutorial, goes through the menu into battles, revives through the rewarded video
// and, when no revive comes, goes back to the menu and on into the next battle. The same seed
// and frame time give the same run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "engine/core/random.h"

namespace engine {
class World;
}  // namespace engine

struct BotOptions {
    uint64_t seed = 1;
    // The bot stops hiring once it has hired this many helpers in a battle (a field full of
    // helpers; they stay for the whole battle).
    int32_t maxHelpers = 30;
    // Which helpers the bot hires, a bit each: 1 the hunter, 2 the guard on a tower, 4 the
    // cannon (of those the gold pays for, the dearest).
    uint32_t hireKinds = 7;
    // When above 0: about every this many seconds of battle time the bot lets its guard down and
    // walks into the enemies, so that deaths, videos, revives and returns to the menu happen.
    float lapseEvery = 0;
    // Whether the bot watches the menu's start-coins video before a battle.
    bool watchStartVideo = true;
    // Whether the bot buys better bows and arrows in the menu's shop when the gold allows.
    bool shop = true;
};

struct BotSummary {
    int32_t level = 0;                // the highest level a battle HUD showed
    int32_t gold = 0;                 // the gold the battle HUD showed last
    std::optional<int32_t> menuGold;  // the stored gold the menu showed last (none: no menu seen)
    int32_t kills = 0;
    int32_t deaths = 0;
    int32_t revives = 0;
    int32_t videos = 0;      // rewarded videos watched to their reward
    int32_t leftToMenu = 0;  // deaths without a revive, after which the bot went to the menu
    int32_t battles = 0;     // battle scenes started
    int32_t menuVisits = 0;
    int32_t shotsAimed = 0;  // frames with a new aim
    int32_t jumps = 0;
    int32_t hires = 0;
    int32_t abilities = 0;
    int32_t purchases = 0;     // bows and arrows bought in the menu's shop
    double battleSeconds = 0;  // game time spent in battles
    bool tutorialDone = false;
    double tutorialSeconds = 0;  // real time from the tutorial's start to the menu
    bool gaveUp = false;         // stuck: dead with neither a revive nor a way back to the menu
};

class Bot {
public:
    Bot(engine::World& world, uint64_t seed);
    Bot(engine::World& world, BotOptions options);

    // Decides this frame's input; call before every World::frame.
    void beforeFrame();
    // Whether the run cannot go on (dead, no revive came, and no menu button to leave by).
    bool finished() const { return summary_.gaveUp; }
    const BotSummary& summary() const { return summary_; }
    std::string summaryText() const;

    // A pointer press at where the named HUD button shows; false when it is not on screen.
    bool pressButton(const std::string& name);
    // Where a world point shows on screen; false when it is behind the camera or off screen.
    bool project(engine::Vec3 world, engine::Vec2& screen) const;

private:
    enum class Death { None, Waiting, Asked, Watching, Rewarded };

    // What the bot holds on to within one scene; looked up again after every scene load.
    struct SceneCache {
        engine::ObjectRef enemies, hero, levelText, goldText, ability, deathBg, revive, deathMenu, target;
        std::array<engine::ObjectRef, 3> helpers;
        std::array<int32_t, 3> prices{};
        std::array<engine::ObjectRef, 5> hints;
        engine::ObjectRef menuRoot, menuPlay1, menuPlay, menuVideo, menuGold, menuShop, menuBows, menuArrows;
        engine::ObjectRef panelBows, panelArrows, panelShop, panelPlay;
    };

    void sceneLoaded();
    void playBattle(bool tutorial);
    void playTutorial();
    void playMenu();
    bool shopPanel(engine::ObjectRef panel);
    bool watchVideo();
    void onDeathScreen();
    void heroBack();
    bool pressAt(engine::ObjectRef o, const char* tag);
    void tapScreen(engine::Vec2 at);
    void releaseSticks();
    void aimAt(engine::ObjectRef hero, engine::Vec3 target, float pace);
    void scanEnemies(engine::ObjectRef& front);
    void hire(int32_t gold);
    // The first whole number a text object shows, sign and all; none when it shows none.
    std::optional<int32_t> readNumber(engine::ObjectRef textObject) const;

    engine::World& w_;
    BotOptions options_;
    engine::Random rng_;
    BotSummary summary_;
    SceneCache c_;
    uint64_t loads_ = ~uint64_t(0);
    std::string scene_;
    double sceneStart_ = 0;  // real time of the scene's start
    double lastScaled_ = 0;  // game time at the previous frame
    double tutorialStart_ = -1;
    bool faced_ = false;
    int heroFrames_ = 0;  // frames the hero has been there before facing
    Death death_ = Death::None;
    double deathAt_ = 0;  // real time of the last step of the death screen
    double lastAsk_ = -1;
    bool videoExpected_ = false;  // a video button was pressed; its overlay may come
    double videoAskedAt_ = 0;
    double nextMenuAction_ = 0;  // real time
    bool startVideoTried_ = false;
    int shopPhase_ = 0;  // 0 bows to see, 1 arrows to see, 2 done
    bool boughtHere_ = false;
    int32_t battleHires_ = 0;
    double nextRead_ = 0;      // real time of the next reading of the HUD's numbers
    int32_t gold_ = -1;        // the battle gold last read
    engine::ObjectRef front_;  // the enemy the bot aims at
    int scanFrame_ = 0;
    float nextJump_ = 0, nextHire_ = 0, nextLapse_ = 0;  // scaled time of the next attempt
    bool lapsing_ = false;
    double tutorialAimChange_ = 0;
    float tutorialAimOffset_ = 0;
    double tutorialNextTap_ = 0;
    int tutorialWalk_ = 0;
    std::unordered_set<uint64_t> deadEnemies_;
    int64_t touchId_ = -5000;
};
