// Allocation policy: every allocation that a tool reports as "? Out of
// memory ..." goes through these. None throws; each answers failure both when
// the system has no memory and when the test seam's countdown says this
// allocation fails.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

// True when the next allocation must be taken as failed (test seam).
bool mem_allocfault();

// A new value-initialised object, or null.
template <class T>
std::unique_ptr<T> mem_new() {
    if (mem_allocfault()) return nullptr;
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// An array of n default-initialised elements, or null.
template <class T>
std::unique_ptr<T[]> mem_newarr(std::size_t n) {
    if (mem_allocfault()) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// A buffer of n bytes, or null.
inline std::unique_ptr<char[]> mem_newbuf(std::size_t n) { return mem_newarr<char>(n); }

// Runs an allocating step and answers whether it had the memory, without
// asking the test seam: the step is not counted by the fault countdown. For
// an allocation whose failure no tool reports (a speed-up, a list of names
// for the platform), or where the seam has been asked already (mem_adopt,
// after mem_new).
template <class F>
bool mem_try_uncounted(F&& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The same for an allocation that a tool reports as "? Out of memory ...":
// the test seam is asked first and counts it as one allocation, so that a
// test reaches every reported failure through the countdown.
template <class F>
bool mem_try(F&& step) {
    return !mem_allocfault() && mem_try_uncounted(std::forward<F>(step));
}

// Room for n elements (n characters of a string); false when there is none.
// What the container holds is kept either way.
template <class C>
bool mem_reserve(C& c, std::size_t n) {
    if (n <= c.capacity()) return true;
    return mem_try([&] { c.reserve(n); });
}

// Adds a copy of value at the end; false when there is no memory for it.
template <class T>
bool mem_push(std::vector<T>& v, const T& value) {
    return mem_try([&] { v.push_back(value); });
}

// Hands a record that was just allocated to the list that owns it; null
// when there is no memory for its place in the list (the record is freed).
template <class T>
typename std::unique_ptr<T>::pointer mem_adopt(std::vector<std::unique_ptr<T>>& list,
                                              std::unique_ptr<T> rec) {
    const auto p = rec.get();
    if (!rec || !mem_try_uncounted([&] { list.push_back(std::move(rec)); })) return nullptr;
    return p;
}

// A new value-initialised record at the end of a list that owns its records,
// or null when there is no memory for it.
template <class T>
T* mem_append(std::vector<std::unique_ptr<T>>& list) {
    return mem_adopt(list, mem_new<T>());
}

// The same for a list that holds its records itself, in place (a deque: a
// record never moves once it is there, and thousands of them take a few
// allocations rather than one each).
template <class T>
T* mem_append(std::deque<T>& list) {
    T* rec = nullptr;
    if (!mem_try([&] { rec = &list.emplace_back(); })) return nullptr;
    return rec;
}
