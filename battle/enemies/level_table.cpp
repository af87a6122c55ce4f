/*
 * Keeps the levels in a constant table that lives as long as the program, so the row pointers
 * handed out stay valid and need no release.
 */
#include "battle/enemies/level_table.h"

namespace {

// A row's position sets its level number, so inserting one shifts the levels after it. Level 6 is
// index 5, the first LIZARD row: its clock runs from -3 to 17, about 20 seconds, with no spawns in
// the first 3. A row left out would leave a zero-filled one at the end, whose null label levelText
// cannot take.
constexpr LevelRow kLevels[kLevelCount] = {
    {"HUMAN", 0, 0, 22, 3},       {"HUMAN", 1, -3, 22, 2.5f},      {"HUMAN", 1, -4, 22, 1.8f},
    {"HUMAN", 2, -4, 22, 2},      {"HUMAN", 2, -4, 22, 1.3f},      {"LIZARD", 3, -3, 17, 2.5f},
    {"LIZARD", 3, -4, 18, 2.1f},  {"LIZARD", 3, -4, 19, 1.5f},     {"LIZARD", 3, -4, 20, 1.2f},
    {"LIZARD", 3, -4, 22, 1},     {"ZOMBIE", 4, -3, 26, 4},        {"ZOMBIE", 4, -4, 25, 3},
    {"ZOMBIE", 4, -4, 25, 2},     {"ZOMBIE", 4, -4, 24, 2},        {"ZOMBIE", 4, -4, 22, 1.5f},
    {"SKELET", 5, -4, 20, 2.1f},  {"SKELET", 5, -4, 21, 1.8f},     {"SKELET", 5, -4, 22, 1.5f},
    {"SKELET", 5, -4, 22, 1.3f},  {"SKELET", 5, -4, 22, 1.1f},     {"DEMON", 6, -4, 20, 2.5f},
    {"DEMON", 6, -4, 22, 2},      {"DEMON", 6, -4, 22, 2},         {"DEMON", 6, -4, 22, 1.5f},
    {"EPIC DEMON", 7, -4, 22, 2}, {"EPIC DEMON", 7, -4, 22, 1.5f}, {"ELDER", 8, -4, 22, 2.5f},
    {"ELDER", 8, -4, 22, 2.2f},   {"ELDER", 8, -4, 22, 1.8f},      {"ELDER", 8, -4, 22, 1.5f},
    {"ELDER", 8, -4, 22, 1.3f},   {"GHOST", 9, -4, 22, 2.7f},      {"GHOST", 9, -4, 22, 2.2f},
    {"GHOST", 9, -4, 22, 2},      {"GHOST", 9, -4, 22, 1.8f},      {"GHOST", 9, -4, 22, 1.4f},
    {"DEATH", 10, -4, 22, 2.4f},  {"DEATH", 10, -4, 22, 2.1f},     {"DEATH", 10, -4, 22, 1.8f},
    {"DEATH", 10, -4, 22, 1.5f},  {"DEATH", 10, -4, 22, 1.2f},     {"LORD", 11, 0, 20, 30},
    {"LORD", 11, -4, 25, 15},     {"LORD", 11, -4, 60, 9},         {"LORD", 11, -4, 99999, 4},
};

}  // namespace

const LevelRow* levelRow(int32_t level) {
    // Levels count from 1 and the array from 0, so level 45 reads index 44.
    if (level < 1 || level > kLevelCount) return nullptr;
    return &kLevels[level - 1];
}

std::string levelText(const char* label, int32_t level) {
    return std::string(label) + " LEVEL " + std::to_string(level);
}
