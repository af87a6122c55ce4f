// The engine log: one line per event, to stderr unless a sink is installed (tests capture it).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logLine(LogLevel level, std::string_view line);
inline void logInfo(std::string_view line) {
    logLine(LogLevel::Info, line);
}
inline void logWarning(std::string_view line) {
    logLine(LogLevel::Warning, line);
}
inline void logError(std::string_view line) {
    logLine(LogLevel::Error, line);
}

// Replaces the sink; returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);
// Info lines are dropped unless verbose logging is on (warnings and errors always pass).
void setLogVerbose(bool verbose);

// Installs a capturing sink for its lifetime (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace engine
