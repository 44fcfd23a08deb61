#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Shared by TextureCache, MeshCache and MaterialCache: one process-wide instance of `Derived`
// that owns objects of type T in the order they were first loaded, keyed by the path each object
// stores on a successful load. Keys are exact byte strings: no path normalisation of any kind.
// Outside create() ... destroy() there is no instance and every request yields null; nothing
// but create() makes the instance that requests reach.
template <typename Derived, typename T>
class ResourceCache {
public:
    ResourceCache(const ResourceCache &) = delete;
    ResourceCache &operator=(const ResourceCache &) = delete;

    static void create()
    {
        if (!slot())
            slot() = std::make_unique<Derived>();
    }
    // Destroys the entries in insertion order (they release OpenGL names, so the context must be
    // current), then the cache.
    static void destroy()
    {
        if (!slot())
            return;
        for (std::unique_ptr<T> &entry : slot()->entries)
            entry.reset();
        slot().reset();
    }
    static Derived *instance() { return slot().get(); }

    std::size_t size() const { return entries.size(); }

protected:
    ResourceCache() = default;
    ~ResourceCache() = default;

    // The entry whose `key` member equals `path`, else a new object on which `load(object)` is
    // called: kept when it returns true, destroyed when it returns false (so the next request
    // loads, and logs, again). Null when there is no cache.
    template <typename Load>
    static T *find(const char *path, std::string T::*key, Load &&load)
    {
        Derived *cache = instance();
        if (!cache || !path)
            return nullptr;
        for (const std::unique_ptr<T> &entry : cache->entries) {
            if ((*entry).*key == path)
                return entry.get();
        }
        auto object = std::make_unique<T>();
        if (!load(*object))
            return nullptr;
        cache->entries.push_back(std::move(object));
        return cache->entries.back().get();
    }

private:
    static std::unique_ptr<Derived> &slot()
    {
        static std::unique_ptr<Derived> cache;
        return cache;
    }

    std::vector<std::unique_ptr<T>> entries;
};
