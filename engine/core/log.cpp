/*
 * Sends each log line to the installed sink or, without one, to stderr, with one mutex guarding
 * the sink, the verbose flag and the output. LogCapture installs a sink that points at itself and
 * puts the previous one back when destroyed, so nested captures must end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex gLogMutex;
LogSink gSink;
bool gVerbose = true;
}  // namespace

void logLine(LogLevel level, std::string_view line) {
    std::lock_guard lock(gLogMutex);
    // The sink runs with the mutex held, so it must not log or replace the sink itself. It gets
    // Info lines even when verbose is off.
    if (gSink) {
        gSink(level, line);
        return;
    }
    if (level == LogLevel::Info && !gVerbose) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, int(line.size()), line.data());
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(gLogMutex);
    LogSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

void setLogVerbose(bool verbose) {
    std::lock_guard lock(gLogMutex);
    gVerbose = verbose;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view needle) const {
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine
