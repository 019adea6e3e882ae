/*
 * Passes static calls to the engine's native-call registry and reduces the optional result to a
 * bool. getClass stores the class name in the one shared object and the next call reads it, so a
 * getClass in between would redirect that call.
 */
#include "vnd/JNICaller.h"
#include "engine/base/Singletons.h"

#include <variant>

namespace vnd {

JNICaller* JNICaller::_instance = nullptr;

JNICaller* JNICaller::getClass(const std::string& className) {
    JNICaller* caller = eng::Singletons::get(_instance);
    caller->_className = className;
    return caller;
}

bool JNICaller::callStaticVoidMethod(const std::string& method, const std::string& signature,
                                     const std::vector<eng::NativeValue>& args) {
    return eng::NativeCallRegistry::getInstance()
        ->callStaticMethod(_className, method, signature, args)
        .has_value();
}

bool JNICaller::callStaticBooleanMethod(const std::string& method, const std::string& signature,
                                        const std::vector<eng::NativeValue>& args) {
    const auto result =
        eng::NativeCallRegistry::getInstance()->callStaticMethod(_className, method, signature, args);
    if (!result) return false;
    // get_if yields null for a result that is not a bool, so such a result counts as false instead
    // of throwing.
    const bool* value = std::get_if<bool>(&*result);
    return value != nullptr && *value;
}

} // namespace vnd
