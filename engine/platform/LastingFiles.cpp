/*
 * Passes each keep and forget to the one installed store; while none is set, the call does nothing
 * and its callback is dropped without being called.
 */
#include "engine/platform/LastingFiles.h"

namespace engine {

namespace {
std::unique_ptr<LastingFiles::Store>& store() {
    static std::unique_ptr<LastingFiles::Store> s;
    return s;
}
}  // namespace

void LastingFiles::keep(const std::string& path, Failed failed) {
    if (store()) store()->keep(path, std::move(failed));
}

void LastingFiles::forget(const std::string& path, Failed failed) {
    if (store()) store()->forget(path, std::move(failed));
}

void LastingFiles::setStore(std::unique_ptr<Store> s) { store() = std::move(s); }

}  // namespace engine
