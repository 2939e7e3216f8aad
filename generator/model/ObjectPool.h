// Recycled storage for the small objects that the search makes and drops for
// every partial structure (bond records, class ranges, list nodes, candidate
// status records): a class hands its operator new and delete to the pool of
// its type, which keeps freed objects' storage on a list for the next one.
// The storage is taken from the system in chunks and kept until the process
// ends. Sanitizer builds use plain new and delete, so that the sanitizers
// still see every object's lifetime.
#pragma once
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_POOLED_STORAGE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_POOLED_STORAGE 0
#endif
#endif
#ifndef QV_POOLED_STORAGE
#define QV_POOLED_STORAGE 1
#endif

template <class T>
class ObjectPool {
public:
    static void* Allocate(std::size_t size) {
        // A derived class of another size takes the ordinary way.
        if (!QV_POOLED_STORAGE || size != sizeof(T)) return ::operator new(size);
        if (freeList == nullptr) Refill();
        Slot* slot = freeList;
        freeList = slot->next;
        return slot;
    }
    static void Release(void* p, std::size_t size) {
        if (p == nullptr) return;
        if (!QV_POOLED_STORAGE || size != sizeof(T)) {
            ::operator delete(p);
            return;
        }
        Slot* slot = static_cast<Slot*>(p);
        slot->next = freeList;
        freeList = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t kChunk = 256;

    static void Refill() {
        Slot* chunk = static_cast<Slot*>(::operator new(sizeof(Slot) * kChunk));
        for (std::size_t i = 0; i < kChunk; ++i) chunk[i].next = i + 1 < kChunk ? &chunk[i + 1] : nullptr;
        freeList = chunk;
    }

    inline static Slot* freeList = nullptr;
};

// Gives a class the pool of its own type.
#define QV_POOLED(T)                                                                     \
    static void* operator new(std::size_t size) { return ObjectPool<T>::Allocate(size); } \
    static void operator delete(void* p, std::size_t size) { ObjectPool<T>::Release(p, size); }
