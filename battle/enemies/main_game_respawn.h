// The waves: runs the level table, spawns the level's enemies under "Enemys", releases flying
// gold bags, shows each new level and keeps the stored record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

class MainGameRespawn : public engine::Component {
public:
    engine::ObjectRef EffTextLevel;        // the level banner template
    std::vector<engine::ObjectRef> Enemy;  // enemy templates by enemy index (12)
    engine::ObjectRef flyingGold;          // the flying gold bag template

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;

    void RestartLevel();
    void NewLevelParam();

    int32_t currentLevel() const { return level; }
    const std::string& currentText() const { return text_; }
    float nextFlyingGold() const { return timerFlyGold; }
    float battleClock() const { return timerGame; }

    static void describe(engine::Describe<MainGameRespawn>& d) {
        d.field("EffTextLevel", &MainGameRespawn::EffTextLevel)
            .field("Enemy", &MainGameRespawn::Enemy)
            .field("flyingGold", &MainGameRespawn::flyingGold)
            .message("RestartLevel", &MainGameRespawn::RestartLevel)
            .message("NewLevelParam", &MainGameRespawn::NewLevelParam);
    }

private:
    int32_t enemyNum = 0;
    float timer = 0.f;
    float timerGame = 0.f;
    float timelevel = 0.f;
    float timelevelEnd = 0.f;
    float rnd = 0.f;
    float respTime = 0.f;
    int32_t rndEnemy = 0;
    engine::ObjectRef Enemys;
    float timerFlyGold = 0.f;
    int32_t level = 0;
    std::string text_;
};
