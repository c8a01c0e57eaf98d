#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Journal.h"

// An app's stderr goes nowhere: on Android the lines go to logcat.
#if defined(__ANDROID__) && __has_include(<android/log.h>)
#include <android/log.h>
#define WIMBREL_LOGCAT 1
#endif

namespace engine {

namespace detail {
bool journalRecordsLog();  // Journal.cpp
}

namespace {

struct LogState {
    std::vector<LogLine> lines;
    size_t limit = 20000;
    bool quiet = false;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    int depth = 0;  // a sink that logs must not recurse forever
};

LogState& state() {
    static LogState s;
    return s;
}

char levelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return 'D';
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warning:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return '?';
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "unknown";
}

void logv(LogLevel level, const char* fmt, va_list args) {
    LogState& s = state();
    if (!fmt) fmt = "(null)";
    LogLine line;
    line.level = level;
    // Never create a director just to stamp a line.
    if (Director* d = Director::existingInstance()) line.time = d->time();

    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        line.text = fmt;
    } else if (size_t(n) < sizeof small) {
        line.text.assign(small, size_t(n));
    } else {
        line.text.resize(size_t(n) + 1);
        std::vsnprintf(line.text.data(), line.text.size(), fmt, args);
        line.text.resize(size_t(n));
    }

    if (!s.quiet) {
#ifdef WIMBREL_LOGCAT
        static const int kPriority[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN,
                                        ANDROID_LOG_ERROR};
        __android_log_print(kPriority[int(level)], "Wimbrel", "[t=%.3f] %c: %s", line.time,
                            levelLetter(level), line.text.c_str());
#else
        std::fprintf(stderr, "[t=%.3f] %c: %s\n", line.time, levelLetter(level), line.text.c_str());
#endif
    }

    s.lines.push_back(line);
    // Trim in batches so a long run does not shift the whole buffer per line.
    if (s.lines.size() > s.limit + s.limit / 4 + 1) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + ptrdiff_t(s.lines.size() - s.limit));
    }

    if (s.depth > 2) return;
    ++s.depth;
    if (detail::journalRecordsLog()) {
        Journal::record("log", {{"level", std::string(logLevelName(level))}, {"text", line.text}});
    }
    auto sinks = s.sinks;  // a sink may remove itself
    for (auto& [id, sink] : sinks) {
        if (sink) sink(line);
    }
    --s.depth;
}

void logAt(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(level, fmt, args);
    va_end(args);
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(LogLevel::Debug, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(LogLevel::Error, fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logv(LogLevel::Warning, fmt, args);
    va_end(args);
}

void reportAssert(const char* where, const char* message) {
    logAt(LogLevel::Error, "%s: %s", where ? where : "?", message ? message : "");
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

const std::vector<LogLine>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }
void Log::setMemoryLimit(size_t maxLines) { state().limit = maxLines > 0 ? maxLines : 1; }

}  // namespace engine
