/*
 * Builds link addresses from the shared configuration and hands addresses to the platform to open.
 */
#include "vnd/Links.h"

#include "vnd/Config.h"
#include "vnd/JNICaller.h"

namespace vnd {

void Links::openURL(const std::string& url) {
    JNICaller::getClass(kClassName)->callStaticVoidMethod("openLink", kOpenSignature, {url});
}

// A prefix of "apps/" gains the query part, while one that already ends in it is left alone. The
// length is tested first because on a shorter prefix the subtraction would wrap around and compare
// would throw.
std::string Links::getStorePageURL() {
    static const std::string kQuery = "details?id=";
    Config* config = Config::getInstance();
    std::string prefix = config->getValueForKey("storeUrlPrefix");
    const std::string id = config->getValueForKey("googleID");
    if (prefix.empty() || id.empty()) return {};
    // The prefix may be written with or without the query part.
    if (prefix.size() < kQuery.size() ||
        prefix.compare(prefix.size() - kQuery.size(), kQuery.size(), kQuery) != 0)
        prefix += kQuery;
    return prefix + id;
}

std::string Links::getPrivacyPolicyURL() {
    return Config::getInstance()->getValueForKey("privacyUrl");
}

std::string Links::getWebPageURL() {
    return Config::getInstance()->getValueForKey("webUrl");
}

} // namespace vnd
