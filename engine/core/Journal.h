// The journal: a record of everything a player would hear, see change or a
// host would receive (audio calls, scene changes, log lines, host calls,
// settings writes, touch-dispatch switches, saved files), stamped with
// virtual time and frame number. Tests read it in memory; the headless driver
// writes it as JSON lines: {"t":1.25,"frame":75,"ev":"effect","file":"btn_1.mp3",...}
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using JournalValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;

struct JournalField {
    std::string key;
    JournalValue value;
};

struct JournalEvent {
    double t = 0.0;
    uint64_t frame = 0;
    std::string ev;
    std::vector<JournalField> fields;

    // Field lookup; returns nullptr when absent.
    const JournalValue* get(const std::string& key) const;
    std::string getString(const std::string& key) const;  // "" when absent or not text
    double getNumber(const std::string& key, double fallback = 0.0) const;
    bool getBool(const std::string& key, bool fallback = false) const;
    std::string toJson() const;  // one line, no newline
};

class Journal {
public:
    static void record(std::string ev, std::vector<JournalField> fields = {});
    static const std::vector<JournalEvent>& events();
    // Events of one kind, in order.
    static std::vector<JournalEvent> eventsOf(const std::string& ev);
    static void clear();
    // Also append every new event as a JSON line to this file ("" stops it).
    // Returns false when the file cannot be opened, or, when the file in use
    // is closed, when any of it could not be written (a full disk).
    static bool writeTo(const std::string& path);
    // Why the journal file lost lines ("" while every line was written).
    static const std::string& writeError();
    // Log lines are journaled as "log" events unless switched off.
    static void setRecordLog(bool on);
    // Keeps memory bounded in long runs (monkey soak): only the newest n kept.
    static void setMemoryLimit(size_t maxEvents);
    using Listener = std::function<void(const JournalEvent&)>;
    static int addListener(Listener l);
    static void removeListener(int id);
};

}  // namespace engine
