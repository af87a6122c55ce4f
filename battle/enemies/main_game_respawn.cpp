/*
 * Runs the battle on three clocks that advance together: one since the last spawn, one for the
 * level and one for the whole battle, which times the gold bags. When the level clock passes its
 * end, NewLevelParam raises the level, loads its row and shows its banner. RestartLevel takes the
 * same path after stepping the level back.
 */
#include "battle/enemies/main_game_respawn.h"

#include "battle/enemies/level_table.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/signals.h"

using namespace engine;

ENGINE_COMPONENT(MainGameRespawn)

namespace {
// Whole seconds of battle clock between flying gold bags: 30 to 89.
constexpr int32_t kFlyGoldMin = 30, kFlyGoldEnd = 90;
constexpr float kSpawnJitter = 0.2f;
}  // namespace

void MainGameRespawn::onCreate() {
    Enemys = world().find("Enemys");
}

void MainGameRespawn::onStart() {
    timerFlyGold = float(world().random().range(kFlyGoldMin, kFlyGoldEnd));
    NewLevelParam();
}

void MainGameRespawn::onUpdate(float dt) {
    timer += dt;
    timelevel += dt;
    timerGame += dt;

    World& w = world();
    ObjectRef self = object();
    if (timerGame > timerFlyGold) {
        w.instantiate(flyingGold, self.position(), flyingGold.rotation());
        timerFlyGold = timerGame + float(w.random().range(kFlyGoldMin, kFlyGoldEnd));
    }

    // The spawn clock keeps running through the lead-in and rnd is 0 at a new level, so the first
    // enemy comes as soon as the level clock passes 0.
    if (timelevel > 0.f && timer > rnd) {
        rndEnemy = enemyNum;
        // A table shorter than the level's enemy index spawns nothing.
        if (enemyNum >= 0 && size_t(enemyNum) < Enemy.size()) {
            ObjectRef copy =
                w.instantiate(Enemy[size_t(enemyNum)], self.position(), Enemy[size_t(rndEnemy)].rotation());
            copy.setParent(Enemys, true);
        }
        rnd = w.random().range(respTime - kSpawnJitter, respTime + kSpawnJitter);
        timer = 0.f;
    }

    if (timelevel > timelevelEnd) NewLevelParam();
}

void MainGameRespawn::NewLevelParam() {
    World& w = world();
    ++level;
    timelevel = 0.f;
    // Stands for a level outside the table, which also keeps the enemy and the spawn wait of the
    // level before.
    timelevelEnd = 9999.f;
    if (w.store().get("record") < level) w.store().set("record", level);

    // The analytics bridge lives from the boot scene on; a battle started on its own has none.
    if (ObjectRef metrica = w.find("AppMetrica")) signals::setWorldY(metrica, float(level) + 100.f);

    const char* label = "";
    if (const LevelRow* row = levelRow(level)) {
        timelevel = row->start;
        respTime = row->respTime;
        timelevelEnd = row->length;
        enemyNum = row->enemy;
        label = row->label;
    }
    text_ = levelText(label, level);

    ObjectRef self = object();
    ObjectRef banner = w.instantiate(EffTextLevel, self.position(), EffTextLevel.rotation());
    banner.broadcast("SetText", text_);
    w.find("t_levelcurrent").getComponent<Text>()->text = text_;
    rnd = 0.f;
}

void MainGameRespawn::RestartLevel() {
    ObjectRef enemys = world().find("Enemys");
    for (ObjectRef child : enemys.children()) child.remove();
    // NewLevelParam adds the one back: level 7 drops to 6 and starts again as 7. timerGame is left
    // alone, so the next gold bag keeps its time.
    --level;
    NewLevelParam();
}
