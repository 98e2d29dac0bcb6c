#pragma once

#include <QHashFunctions>

#include <memory>

// An optional, immutable value held by pointer, so that a record can hold a
// record of its own type (a page's parent, its children). Copies share the
// value, as copying a record with changes shares its nested records; equality
// and hash compare the values, not the pointers.
template <typename T> class Box {
  public:
    Box() = default;
    Box(T value)
        : _value(std::make_shared<const T>(std::move(value))) {} // NOLINT: implicit on purpose
    Box(std::nullopt_t) {}                                       // NOLINT

    bool has_value() const { return _value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *_value; }
    const T* operator->() const { return _value.get(); }
    const T* get() const { return _value.get(); }
    void reset() { _value.reset(); }

    friend bool operator==(const Box& a, const Box& b)
    {
        if (a._value == b._value)
            return true;
        if (!a._value || !b._value)
            return false;
        return *a._value == *b._value;
    }

  private:
    std::shared_ptr<const T> _value;
};

template <typename T> size_t qHash(const Box<T>& box, size_t seed = 0)
{
    return box ? qHash(*box, seed) : qHash(0, seed);
}
