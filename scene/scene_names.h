// The game's scene names.
#pragma once

// Gives four scenes one spelling each; the letter case is mixed, so it matters.
inline constexpr const char* kSceneBoot = "boot";
inline constexpr const char* kSceneTutorial = "tutorial";
inline constexpr const char* kSceneMainMenu = "MainMenu";
inline constexpr const char* kSceneBattle = "Battle";
