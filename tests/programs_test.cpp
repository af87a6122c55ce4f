// Every program has every component class: the build writes a scene with one switched-off object
// per class that the engine's and the game's modules register, and each program loads it (a
// class left out of a program's link would make the load fail with "unknown component").
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCheckDir = ARROWSTAND_COMPONENT_CHECK_DIR;

std::vector<std::string> componentNames() {
    std::vector<std::string> names;
    std::ifstream in(kCheckDir / "components.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// The program's exit status and what it printed.
int run(const std::string& command, std::string& output) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    return ::pclose(p);
}

TEST(Programs, TheListOfClassesIsTheOneThisProgramRegisters) {
    std::vector<std::string> names = componentNames();
    ASSERT_GT(names.size(), 40u) << "no list of component classes under " << kCheckDir;
    for (const std::string& n : names)
        EXPECT_NE(engine::ComponentRegistry::instance().find(n), nullptr) << n << " is not registered";
}

TEST(Programs, EachLoadsASceneWithEveryComponentClass) {
    const fs::path bin = fs::path(ARROWSTAND_RUNNER).parent_path();
    struct Program {
        fs::path file;
        const char* environment;
    };
    const Program programs[] = {
        {bin / "arrowstand-runner", ""},
        {bin / "arrowstand", "SDL_VIDEODRIVER=offscreen ARROWSTAND_NO_AUDIO=1 "},
    };
    int ran = 0;
    for (const Program& p : programs) {
        if (!fs::exists(p.file)) continue;  // the desktop game where SDL2 and GL are not found
        std::string output;
        std::string cmd = std::string(p.environment) + "ARROWSTAND_ASSETS=\"" + kCheckDir.string() + "\" \"" +
                          p.file.string() + "\" --scene EveryComponent --frames 3 --memory-store";
        EXPECT_EQ(run(cmd, output), 0) << cmd << "\n" << output;
        EXPECT_EQ(output.find("error"), std::string::npos) << p.file << "\n" << output;
        ++ran;
    }
    EXPECT_GE(ran, 1);
}

}  // namespace
