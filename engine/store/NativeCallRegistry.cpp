/*
 * Keeps callables in one process-wide map keyed by the exact class name, method name and
 * signature, and runs them on request. Registering fills or clears an entry; a call looks it up,
 * copies the callable out and invokes the copy. The registry object itself holds no entries.
 */
#include "engine/store/NativeCallRegistry.h"
#include "engine/base/Singletons.h"

#include <map>
#include <tuple>

namespace eng {

namespace {

using MethodKey = std::tuple<std::string, std::string, std::string>;

// Built on first use, so a registration made during another file's static initialisation already
// finds a constructed map.
std::map<MethodKey, NativeMethod>& methods() {
    static std::map<MethodKey, NativeMethod> table;
    return table;
}

} // namespace

NativeCallRegistry* NativeCallRegistry::getInstance() {
    static NativeCallRegistry* instance = nullptr;
    return Singletons::getKept(instance, [] { instance->unregisterAll(); });
}

void NativeCallRegistry::registerStaticMethod(const std::string& className, const std::string& methodName,
                                              const std::string& signature, NativeMethod method) {
    // An empty function removes the entry, so a stored one can be invoked without a check.
    if (!method) {
        methods().erase(MethodKey{className, methodName, signature});
        return;
    }
    methods()[MethodKey{className, methodName, signature}] = std::move(method);
}

void NativeCallRegistry::unregisterAll() {
    methods().clear();
}

bool NativeCallRegistry::hasStaticMethod(const std::string& className, const std::string& methodName,
                                         const std::string& signature) const {
    return methods().count(MethodKey{className, methodName, signature}) != 0;
}

std::optional<NativeValue> NativeCallRegistry::callStaticMethod(const std::string& className,
                                                                const std::string& methodName,
                                                                const std::string& signature,
                                                                const std::vector<NativeValue>& args) const {
    auto it = methods().find(MethodKey{className, methodName, signature});
    // Distinct from a method that ran and returned std::monostate, which comes back as an engaged
    // optional.
    if (it == methods().end()) return std::nullopt;
    // A copy, so that a method may re-register or unregister methods while it runs.
    NativeMethod method = it->second;
    return method(args);
}

} // namespace eng
