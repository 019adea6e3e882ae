#pragma once
// Stand-in for the phone platform's native-call lookup: static methods registered by class name
// (dotted), method name and type signature ("(Ljava/lang/String;I)V"), called with string, int and
// bool arguments. A lookup that finds nothing says so, and the caller then does nothing.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using NativeValue = std::variant<std::monostate, bool, int, std::string>;
using NativeMethod = std::function<NativeValue(const std::vector<NativeValue>&)>;

class NativeCallRegistry {
public:
    static NativeCallRegistry* getInstance();

    void registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, NativeMethod method);
    void unregisterAll();
    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) const;
    // std::nullopt when no such method is registered.
    std::optional<NativeValue> callStaticMethod(const std::string& className, const std::string& methodName,
                                                const std::string& signature,
                                                const std::vector<NativeValue>& args) const;
};

} // namespace eng
