/*
 * Pairs each pointer put into the vector with one retain and each one taken out with one release;
 * copying retains every element again. Null is skipped on the way in, so the other methods call
 * through stored pointers unchecked. Accessors hand out pointers without retaining them.
 */
#pragma once
// An ordered list that retains the Ref objects it holds and releases them when they leave.
#include "engine/base/Ref.h"
#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng {

template <class T> class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : _data(o._data) {
        for (T* p : _data)
            p->retain();
    }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            // The copy retains the new elements before tmp, holding the old ones after the swap,
            // releases them, so an object in both lists survives.
            RefVector tmp(o);
            swap(tmp);
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* p) {
        if (p) {
            p->retain();
            _data.push_back(p);
        }
    }
    void insert(size_t index, T* p) {
        if (p) {
            p->retain();
            _data.insert(_data.begin() + index, p);
        }
    }
    void eraseObject(T* p) {
        auto it = std::find(_data.begin(), _data.end(), p);
        if (it != _data.end()) {
            // Only the first match goes; a duplicate keeps its place and its own reference.
            _data.erase(it);
            p->release();
        }
    }
    void erase(size_t index) {
        T* p = _data[index];
        _data.erase(_data.begin() + index);
        p->release();
    }
    void clear() {
        std::vector<T*> old;
        // The list is emptied before the releases, so a destructor that reaches back into it finds
        // no dying objects.
        old.swap(_data);
        for (T* p : old)
            p->release();
    }
    bool contains(const T* p) const { return std::find(_data.begin(), _data.end(), p) != _data.end(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    T* at(size_t i) const { return _data.at(i); }
    T* operator[](size_t i) const { return _data[i]; }
    T* front() const { return _data.front(); }
    T* back() const { return _data.back(); }
    void swap(RefVector& o) { _data.swap(o._data); }
    const std::vector<T*>& data() const { return _data; }
    typename std::vector<T*>::const_iterator begin() const { return _data.begin(); }
    typename std::vector<T*>::const_iterator end() const { return _data.end(); }

private:
    std::vector<T*> _data;
};

} // namespace eng
