// The browser's store of lasting files (engine/platform/LastingFiles.h):
// lasting.js keeps each file in IndexedDB and has read them all before the
// game started; here they are put back into the writable directory and
// the game's changes are handed to the page.
#include <emscripten.h>

#include <map>

#include "engine/backend/web/Web.h"
#include "engine/core/Log.h"
#include "engine/platform/LastingFiles.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(int, jsLastingRestore, (const char* root), { return Module.wimbrelLasting.restore(UTF8ToString(root)); });
EM_JS(void, jsLastingChange, (const char* path, int keep, int token), {
    var done = function (state, why) {
        Module.ccall('wimbrel_lasting_done', null, ['number', 'number', 'string'], [token, state, why]);
    };
    if (keep) Module.wimbrelLasting.keep(UTF8ToString(path), done);
    else Module.wimbrelLasting.forget(UTF8ToString(path), done);
});
// clang-format on

std::map<int, LastingFiles::Failed>& pending() {
    static std::map<int, LastingFiles::Failed> m;
    return m;
}

class IndexedDbStore : public LastingFiles::Store {
public:
    void keep(const std::string& path, LastingFiles::Failed failed) override { change(path, true, failed); }
    void forget(const std::string& path, LastingFiles::Failed failed) override {
        change(path, false, failed);
    }

private:
    static void change(const std::string& path, bool keep, LastingFiles::Failed& failed) {
        static int next = 1;
        const int token = next++;
        pending()[token] = std::move(failed);
        jsLastingChange(path.c_str(), keep ? 1 : 0, token);
    }
};

}  // namespace

void keepFilesInIndexedDB(const std::string& root) {
    jsLastingRestore(root.c_str());
    LastingFiles::setStore(std::make_unique<IndexedDbStore>());
}

}  // namespace engine::web

// lasting.js has kept (0) or could not keep (1, and put the file back) a
// file, or has no IndexedDB this visit (2).
extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_lasting_done(int token, int state, const char* why) {
    auto& m = engine::web::pending();
    auto it = m.find(token);
    if (it == m.end()) return;
    engine::LastingFiles::Failed failed = std::move(it->second);
    m.erase(it);
    const std::string reason = why ? why : "";
    if (state == 2) {
        // As the settings without localStorage: the visit goes on with its files.
        static bool reported = false;
        if (!reported) {
            reported = true;
            engine::logError(
                "storage: this browser keeps no IndexedDB here (%s); files kept now last for this visit",
                reason.c_str());
        }
        return;
    }
    if (state == 1 && failed) failed(reason);
}
