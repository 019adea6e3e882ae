/*
 * Tracks the most recently constructed Application and derives a language code from the locale
 * variables.
 */
#include "engine/core/Application.h"

#include <cctype>
#include <cstdlib>

namespace eng {

Application* Application::s_instance = nullptr;

Application::Application() {
    s_instance = this;
}

Application::~Application() {
    // Destroying an older instance must not unregister a newer one.
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() {
    return s_instance;
}

std::string Application::getCurrentLanguageCode() const {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string v(value);
        // A plain C locale ends the search: LC_ALL=C gives "en" even when LANG is de_DE.UTF-8,
        // which alone would give "de".
        if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return "en";
        if (v.size() >= 2 && std::isalpha((unsigned char)v[0]) && std::isalpha((unsigned char)v[1])) {
            return std::string{(char)std::tolower((unsigned char)v[0]),
                               (char)std::tolower((unsigned char)v[1])};
        }
    }
    return "en";
}

} // namespace eng
