// Files that must outlive the visit. The desktop's writable directory is on
// disk, so its files last already and these calls do nothing there. The
// browser's is in memory: its store (engine/backend/web) copies each file
// named here to IndexedDB, and puts them all back at the next visit before
// the game starts. The store answers later; only a failure is reported.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class LastingFiles {
public:
    // Heard once, when the store could not keep (or forget) the file. The
    // store has then put the file back as it last kept it, or removed it if
    // it never kept one, so what the game reads is what will last.
    using Failed = std::function<void(const std::string& why)>;

    // After `path` was written whole.
    static void keep(const std::string& path, Failed failed = {});
    // After `path` was removed.
    static void forget(const std::string& path, Failed failed = {});

    class Store {
    public:
        virtual ~Store() = default;
        virtual void keep(const std::string& path, Failed failed) = 0;
        virtual void forget(const std::string& path, Failed failed) = 0;
    };
    // The host's store; null for none (the desktop, tests).
    static void setStore(std::unique_ptr<Store> store);
};

}  // namespace engine
