/*
 * Keeps the name in a function-local static, so it is built on first use, even during static
 * initialisation.
 */
#include "engine/base/AppName.h"

namespace eng {

namespace {
std::string& applicationName() {
    static std::string name = "app";
    return name;
}
} // namespace

void setApplicationName(const std::string& name) {
    if (!name.empty()) applicationName() = name;
}

const std::string& getApplicationName() {
    return applicationName();
}

} // namespace eng
