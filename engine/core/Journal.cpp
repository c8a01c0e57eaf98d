#include "engine/core/Journal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/NumberText.h"

namespace engine {

namespace {

struct JournalState {
    std::vector<JournalEvent> events;
    size_t limit = 200000;
    FILE* file = nullptr;
    std::string writeError;  // the first failure writing `file`
    bool recordLog = false;
    std::vector<std::pair<int, Journal::Listener>> listeners;
    int nextId = 1;
};

JournalState& state() {
    static JournalState s;
    return s;
}

// Length of the well-formed UTF-8 sequence at s[i], 0 if there is none:
// no overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8Length(const std::string& s, size_t i) {
    const auto at = [&](size_t k) { return i + k < s.size() ? uint8_t(s[i + k]) : uint8_t(0); };
    const uint8_t c = at(0);
    const auto cont = [&](size_t k) { return (at(k) & 0xc0) == 0x80; };
    if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        const uint8_t c1 = at(1);
        if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f)) return 0;
        return cont(1) && cont(2) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const uint8_t c1 = at(1);
        if ((c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 > 0x8f)) return 0;
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// JSON text must be UTF-8: what is not (a file name in another encoding, a
// cut sequence) becomes U+FFFD, one per byte, so readers take every line.
void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = uint8_t(s[i]);
        if (c >= 0x80) {
            if (const size_t n = utf8Length(s, i)) {
                out.append(s, i, n);
                i += n - 1;
            } else {
                out += "\xef\xbf\xbd";  // U+FFFD
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    out += shortestText(v);
}

void appendValue(std::string& out, const JournalValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) {
        out += "null";
    } else if (auto* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else if (auto* i = std::get_if<int64_t>(&v)) {
        out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&v)) {
        appendNumber(out, *d);
    } else if (auto* s = std::get_if<std::string>(&v)) {
        appendString(out, *s);
    }
}

}  // namespace

namespace detail {
bool journalRecordsLog() { return state().recordLog; }
}  // namespace detail

const JournalValue* JournalEvent::get(const std::string& key) const {
    for (const auto& f : fields) {
        if (f.key == key) return &f.value;
    }
    return nullptr;
}

std::string JournalEvent::getString(const std::string& key) const {
    const JournalValue* v = get(key);
    if (v) {
        if (auto* s = std::get_if<std::string>(v)) return *s;
    }
    return {};
}

double JournalEvent::getNumber(const std::string& key, double fallback) const {
    const JournalValue* v = get(key);
    if (!v) return fallback;
    if (auto* i = std::get_if<int64_t>(v)) return double(*i);
    if (auto* d = std::get_if<double>(v)) return *d;
    return fallback;
}

bool JournalEvent::getBool(const std::string& key, bool fallback) const {
    const JournalValue* v = get(key);
    if (!v) return fallback;
    if (auto* b = std::get_if<bool>(v)) return *b;
    return fallback;
}

std::string JournalEvent::toJson() const {
    std::string out = "{\"t\":";
    appendNumber(out, t);
    out += ",\"frame\":";
    out += std::to_string(frame);
    out += ",\"ev\":";
    appendString(out, ev);
    for (const auto& f : fields) {
        out += ',';
        appendString(out, f.key);
        out += ':';
        appendValue(out, f.value);
    }
    out += '}';
    return out;
}

void Journal::record(std::string ev, std::vector<JournalField> fields) {
    JournalState& s = state();
    JournalEvent e;
    if (Director* d = Director::existingInstance()) {
        e.t = d->time();
        e.frame = d->frameCount();
    }
    e.ev = std::move(ev);
    e.fields = std::move(fields);
    if (s.file) {
        std::string line = e.toJson();
        line += '\n';
        // A crashed run still leaves its journal: flushed line by line.
        errno = 0;
        const bool ok =
            std::fwrite(line.data(), 1, line.size(), s.file) == line.size() && std::fflush(s.file) == 0;
        if (!ok && s.writeError.empty()) s.writeError = errno ? std::strerror(errno) : "write failed";
    }
    s.events.push_back(std::move(e));
    if (s.events.size() > s.limit + s.limit / 4 + 1) {
        s.events.erase(s.events.begin(), s.events.begin() + ptrdiff_t(s.events.size() - s.limit));
    }
    if (!s.listeners.empty()) {
        JournalEvent copy = s.events.back();  // a listener may record more events
        auto listeners = s.listeners;
        for (auto& [id, l] : listeners) {
            if (l) l(copy);
        }
    }
}

const std::vector<JournalEvent>& Journal::events() { return state().events; }

std::vector<JournalEvent> Journal::eventsOf(const std::string& ev) {
    std::vector<JournalEvent> out;
    for (const auto& e : state().events) {
        if (e.ev == ev) out.push_back(e);
    }
    return out;
}

void Journal::clear() { state().events.clear(); }

bool Journal::writeTo(const std::string& path) {
    JournalState& s = state();
    bool ok = true;
    if (s.file) {
        errno = 0;
        if (std::fclose(s.file) != 0 && s.writeError.empty())
            s.writeError = errno ? std::strerror(errno) : "close failed";
        s.file = nullptr;
        ok = s.writeError.empty();
    }
    if (path.empty()) return ok;
    s.writeError.clear();
    s.file = std::fopen(path.c_str(), "w");
    if (!s.file) s.writeError = std::strerror(errno);
    return s.file != nullptr;
}

const std::string& Journal::writeError() { return state().writeError; }

void Journal::setRecordLog(bool on) { state().recordLog = on; }

void Journal::setMemoryLimit(size_t maxEvents) { state().limit = maxEvents > 0 ? maxEvents : 1; }

int Journal::addListener(Listener l) {
    JournalState& s = state();
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(l));
    return id;
}

void Journal::removeListener(int id) {
    auto& ls = state().listeners;
    for (auto it = ls.begin(); it != ls.end(); ++it) {
        if (it->first == id) {
            ls.erase(it);
            return;
        }
    }
}

}  // namespace engine
