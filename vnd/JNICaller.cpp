#include "vnd/JNICaller.h"

#include <variant>

namespace vnd {

JNICaller* JNICaller::_instance = nullptr;

JNICaller* JNICaller::getClass(const std::string& className) {
    if (_instance == nullptr) _instance = new JNICaller();
    _instance->_className = className;
    return _instance;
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
    const bool* value = std::get_if<bool>(&*result);
    return value != nullptr && *value;
}

} // namespace vnd
