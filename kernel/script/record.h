// Heap records of the interpreter: counted references, and allocation that reports failure.
//
// A script must not be able to stop the machine by using up the heap, so nothing in the interpreter calls
// `operator new` or lets a container grow by itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"
#include "runtime/ek/vector.h"

// The base of everything that is shared by reference count. A new record belongs to its maker.
struct EsRecord {
    uint32_t references = 1;

    EsRecord() = default;
    EsRecord(const EsRecord&) = delete;
    EsRecord& operator=(const EsRecord&) = delete;
};

// A new T, or null when the heap is exhausted.
template <class T, class... Arguments>
T* es_new(Arguments&&... arguments) {
    void* memory = ek::malloc(sizeof(T));
    return memory ? new (memory) T(ek::forward<Arguments>(arguments)...) : nullptr;
}

template <class T>
void es_delete(T* object) {
    object->~T();
    ek::free(object);
}

// One reference to a record made by `es_new`.
template <class T>
class EsRef {
public:
    constexpr EsRef() = default;
    EsRef(const EsRef& other) : record_(other.record_) {
        if (record_) ++record_->references;
    }
    EsRef(EsRef&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
    EsRef& operator=(EsRef other) noexcept {
        ek::swap(record_, other.record_);
        return *this;
    }
    ~EsRef() {
        if (record_ && --record_->references == 0) es_delete(record_);
    }

    // Empty when the heap is exhausted.
    static EsRef make() {
        EsRef made;
        made.record_ = es_new<T>();
        return made;
    }

    static EsRef share(T& record) {
        EsRef shared;
        shared.record_ = &record;
        ++record.references;
        return shared;
    }

    T* get() const { return record_; }
    T* operator->() const { return record_; }
    T& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }

private:
    T* record_ = nullptr;
};

// Makes room for `needed` items. Capacities run 4, 8, 16 and so on, which scripts see through `reserve`.
template <class T>
bool es_reserve(ek::vector<T>& items, size_t needed) {
    if (needed <= items.capacity()) return true;
    size_t capacity = 4;
    while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    return items.try_reserve(capacity);
}
