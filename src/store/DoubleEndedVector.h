#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace nuvra::store {

// A sequence of plain values kept with free room at both ends. Values added or taken at either
// end, or a stretch replaced anywhere, move only the shorter side of the sequence: a page of rows
// put on top of a result of 200,000 costs what the page holds, where a vector moves every row.
// Read it as a vector (indices, pointers as iterators, `data()`). A copy keeps room for
// `kFrontRoomOfACopy` values at its front, a page of rows put on top of it moving nothing.
template <typename T>
class DoubleEndedVector {
    static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");

public:
    // NOLINTBEGIN(readability-identifier-naming): the standard containers' names, which algorithms and test printers look for
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    // NOLINTEND(readability-identifier-naming)
    static constexpr std::size_t kFrontRoomOfACopy = 256;

    DoubleEndedVector() = default;
    DoubleEndedVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    // NOLINTNEXTLINE(google-explicit-constructor): read and written where a vector was
    DoubleEndedVector(const std::vector<T>& values) { assign(values.data(), values.data() + values.size()); }
    DoubleEndedVector(const DoubleEndedVector& other) { copy(other.begin(), other.end()); }
    DoubleEndedVector(DoubleEndedVector&& other) noexcept { swap(other); }
    DoubleEndedVector& operator=(const DoubleEndedVector& other) {
        if (this != &other)
            copy(other.begin(), other.end());
        return *this;
    }
    DoubleEndedVector& operator=(DoubleEndedVector&& other) noexcept {
        DoubleEndedVector taken(std::move(other));
        swap(taken);
        return *this;
    }
    DoubleEndedVector& operator=(const std::vector<T>& values) {
        copy(values.data(), values.data() + values.size());
        return *this;
    }
    ~DoubleEndedVector() { release(); }

    // NOLINTNEXTLINE(google-explicit-constructor): for the callers that keep a vector
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return first_; }
    const T* data() const { return first_; }
    T* begin() { return first_; }
    T* end() { return first_ + size_; }
    const T* begin() const { return first_; }
    const T* end() const { return first_ + size_; }
    T& operator[](size_type i) { return first_[i]; }
    const T& operator[](size_type i) const { return first_[i]; }
    const T& at(size_type i) const {
        if (i >= size_)
            throw std::out_of_range("DoubleEndedVector::at");
        return first_[i];
    }
    T& front() { return first_[0]; }
    T& back() { return first_[size_ - 1]; }
    const T& front() const { return first_[0]; }
    const T& back() const { return first_[size_ - 1]; }

    void clear() {
        first_ = storage_;
        size_ = 0;
    }
    void reserve(size_type n) {
        if (n > size_ + backRoom())
            reallocate(n, 0, 0, 0);
    }
    // NOLINTNEXTLINE(readability-identifier-naming): the vector's name, kept where one was
    void push_back(const T& value) {
        if (!backRoom()) {
            const T copy = value; // it may be one of ours
            reallocate(std::max<size_type>(16, 2 * size_), 0, 0, 0);
            first_[size_++] = copy;
            return;
        }
        first_[size_++] = value;
    }
    void resize(size_type n) {
        reserve(n);
        if (n > size_)
            std::memset(static_cast<void*>(first_ + size_), 0, (n - size_) * sizeof(T));
        size_ = n;
    }
    void assign(const T* from, const T* to) { place(from, to, 0); }
    // The same with room for `kFrontRoomOfACopy` values before them.
    void copy(const T* from, const T* to) { place(from, to, kFrontRoomOfACopy); }
    template <typename Iterator>
    void assign(Iterator from, Iterator to) {
        clear();
        reserve(size_type(std::distance(from, to)));
        for (; from != to; ++from)
            push_back(*from);
    }

    // Replaces the `count` values from `at` with the `n` values at `values` (not ours), moving the
    // shorter of the two sides around them.
    void replace(size_type at, size_type count, const T* values, size_type n) {
        const size_type before = at, after = size_ - at - count;
        if (n > count) {
            const size_type grow = n - count;
            const bool frontFits = frontRoom() >= grow, backFits = backRoom() >= grow;
            if (frontFits && (before <= after || !backFits)) {
                move(first_ - grow, first_, before);
                first_ -= grow;
            } else if (backFits) {
                move(first_ + at + n, first_ + at + count, after);
            } else {
                // Room for as much again at each end.
                const size_type total = size_ + grow;
                reallocate(2 * total + 16, at, count, n);
                std::memcpy(static_cast<void*>(first_ + at), values, n * sizeof(T));
                return;
            }
        } else if (n < count) {
            const size_type shrink = count - n;
            if (before <= after) {
                move(first_ + shrink, first_, before);
                first_ += shrink;
            } else {
                move(first_ + at + n, first_ + at + count, after);
            }
        }
        size_ = size_ + n - count;
        if (n)
            std::memcpy(static_cast<void*>(first_ + at), values, n * sizeof(T));
    }

    void swap(DoubleEndedVector& other) noexcept {
        std::swap(storage_, other.storage_);
        std::swap(capacity_, other.capacity_);
        std::swap(first_, other.first_);
        std::swap(size_, other.size_);
    }

    friend bool operator==(const DoubleEndedVector& a, const DoubleEndedVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const DoubleEndedVector& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    size_type frontRoom() const { return size_type(first_ - storage_); }
    size_type backRoom() const { return capacity_ - frontRoom() - size_; }
    static void move(T* to, const T* from, size_type n) {
        if (n)
            std::memmove(static_cast<void*>(to), from, n * sizeof(T));
    }
    // New storage of `capacity` values; the values from `at` on move `n - count` places on (a
    // stretch of `count` values becomes one of `n`, left to the caller to fill), and the free room
    // left is shared between the two ends when the sequence grows in the middle or at the front.
    void reallocate(size_type capacity, size_type at, size_type count, size_type n) {
        const size_type total = size_ + n - count;
        capacity = std::max(capacity, total);
        T* storage = std::allocator<T>().allocate(capacity);
        const bool growsAtEnd = n == count || at == size_;
        T* first = storage + (growsAtEnd ? 0 : (capacity - total) / 2);
        if (n == count) {
            move(first, first_, size_);
        } else {
            move(first, first_, at);
            move(first + at + n, first_ + at + count, size_ - at - count);
        }
        release();
        storage_ = storage;
        capacity_ = capacity;
        first_ = first;
        size_ = total;
    }
    void place(const T* from, const T* to, size_type room) {
        const auto n = size_type(to - from);
        if (n + room > capacity_) {
            release();
            storage_ = std::allocator<T>().allocate(n + room);
            capacity_ = n + room;
        }
        first_ = storage_ + room;
        if (n)
            std::memmove(static_cast<void*>(first_), from, n * sizeof(T));
        size_ = n;
    }
    void release() {
        if (storage_)
            std::allocator<T>().deallocate(storage_, capacity_);
        storage_ = first_ = nullptr;
        capacity_ = size_ = 0;
    }

    T* storage_ = nullptr;
    size_type capacity_ = 0;
    T* first_ = nullptr;
    size_type size_ = 0;
};

} // namespace nuvra::store
