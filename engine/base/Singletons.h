#pragma once
// The process-wide objects (the engine's director, caches and stores, the game's managers and
// tables) are created on first use and live until the process shuts down. Each registers its reset
// when it is created; Singletons::resetAll() runs those resets, newest first. Shutdown calls it, and
// so do the tests between two tests, so that every test starts from a fresh process.
//
// The one shape of a singleton:
//   static Foo* _instance;                       // in the class, with `friend class eng::Singletons;`
//   Foo* Foo::getInstance() { return eng::Singletons::get(_instance); }
#include <functional>
#include <utility>
#include <vector>

namespace eng {

class Singletons {
public:
    // The object in `slot`, created on first use; the reset deletes it (the next use creates a new one).
    template <class T> static T* get(T*& slot) {
        return get(slot, [&slot] { destroy(slot); });
    }

    // The same with a reset of its own, e.g. one that detaches the object from others first.
    template <class T, class Reset> static T* get(T*& slot, Reset reset) {
        return create(slot, std::move(reset), false);
    }

    // Deletes the object in `slot` now, ahead of resetAll: an ordered shutdown, a test's relaunch.
    // A reference-counted one (a node kept as a singleton) gives up its own reference instead.
    template <class T> static void destroy(T*& slot) {
        T* object = std::exchange(slot, nullptr);
        if constexpr (requires { object->release(); }) {
            if (object) object->release();
        } else {
            delete object;
        }
    }

    // For objects that must never be deleted because late static destructors still reach them:
    // created once and kept; the reset returns the object to its fresh state instead.
    template <class T, class Reset> static T* getKept(T*& slot, Reset reset) {
        return create(slot, std::move(reset), true);
    }

    // Every registered reset, newest first. A reset that brings another singleton back to life
    // (a destructor that reaches one already reset) gets that one reset again before it returns.
    static void resetAll() {
        std::vector<Entry> kept;
        while (!entries().empty()) {
            Entry entry = std::move(entries().back());
            entries().pop_back();
            entry.reset();
            if (entry.kept) kept.push_back(std::move(entry));
        }
        entries().assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
    }

private:
    template <class T, class Reset> static T* create(T*& slot, Reset reset, bool kept) {
        if (!slot) {
            slot = new T();
            add(&slot, std::function<void()>(std::move(reset)), kept);
        }
        return slot;
    }

    struct Entry {
        const void* slot;
        std::function<void()> reset;
        bool kept;
    };
    static std::vector<Entry>& entries() {
        static std::vector<Entry> registered;
        return registered;
    }
    static void add(const void* slot, std::function<void()> reset, bool kept) {
        // An object deleted ahead of time (a destroyInstance) and created again keeps one entry.
        std::erase_if(entries(), [slot](const Entry& e) { return e.slot == slot; });
        entries().push_back(Entry{slot, std::move(reset), kept});
    }
};

} // namespace eng
