// Debug log: printf-style lines with a level, stamped with the director's
// virtual time. Lines go to stderr (unless quiet) and to every installed sink.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    double time = 0.0;  // virtual seconds
    LogLevel level = LogLevel::Debug;
    std::string text;
};

const char* logLevelName(LogLevel level);

void logv(LogLevel level, const char* fmt, va_list args);
void logAt(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The game's plain debug line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A reported, non-fatal assertion: logs "<where>: <message>" at error level.
void reportAssert(const char* where, const char* message);

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Every line since the last clear (kept in memory for tests).
    static const std::vector<LogLine>& lines();
    static void clear();
    static void setQuiet(bool quiet);  // no stderr output
    static void setMemoryLimit(size_t maxLines);
};

}  // namespace engine
