#pragma once
// Opens web pages through the platform, and builds the addresses the game links to from the
// configuration ("general" keys "storeUrlPrefix", "googleID", "privacyUrl", "webUrl").
#include <string>

namespace vnd {

class Links {
public:
    // Hands the address to the platform; a no-op without the platform class.
    static void openURL(const std::string& url);

    // The store page of this application: the configured prefix, "details?id=" and the store
    // identifier "googleID". Empty when the prefix or the identifier is not configured.
    static std::string getStorePageURL();
    // The privacy policy page; empty when not configured.
    static std::string getPrivacyPolicyURL();
    // The game's web page, the link that goes with a shared score; empty when not configured.
    static std::string getWebPageURL();

    static constexpr const char* kClassName = "com.vendel.links.Links";
    static constexpr const char* kOpenSignature = "(Ljava/lang/String;)V";
};

} // namespace vnd
