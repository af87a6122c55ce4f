// The battle's 45 levels: enemy kind, lead-in, length and mean wait between spawns.
#pragma once

#include <cstdint>
#include <string>

struct LevelRow {
    const char* label;
    int32_t enemy;   // index into the spawner's enemy templates
    float start;     // level clock at the start (negative: lead-in in seconds)
    float length;    // the level ends when its clock passes this
    float respTime;  // mean wait between spawns in seconds
};

inline constexpr int32_t kLevelCount = 45;

// The row of a level from 1 to 45, or nullptr for any other number.
const LevelRow* levelRow(int32_t level);

// "<label> LEVEL <n>"; an empty label (levels outside the table) leaves the leading blank.
std::string levelText(const char* label, int32_t level);
