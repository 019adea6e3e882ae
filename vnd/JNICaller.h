#pragma once
// Calls one static method of a named platform class through the engine's native-call lookup.
// Usage: JNICaller::getClass("com.vendel.GameCenter")->callStaticVoidMethod("login", "()V");
// A method that is not there makes the call a no-op. Main thread only: the shared object is not
// locked.
#include "engine/base/Singletons.h"
#include "engine/store/NativeCallRegistry.h"

#include <string>
#include <vector>

namespace vnd {

class JNICaller {
public:
    // Remembers the class for the call that immediately follows and returns the shared caller.
    static JNICaller* getClass(const std::string& className);

    const std::string& getClassName() const { return _className; }

    // True when the method was found and called.
    bool callStaticVoidMethod(const std::string& method, const std::string& signature,
                              const std::vector<eng::NativeValue>& args = {});
    // True only when the method was found and returned true.
    bool callStaticBooleanMethod(const std::string& method, const std::string& signature,
                                 const std::vector<eng::NativeValue>& args = {});

private:
    JNICaller() = default;
    friend class eng::Singletons;
    static JNICaller* _instance;
    std::string _className;
};

} // namespace vnd
