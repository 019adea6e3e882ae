#pragma once
// Hands a text, a link and a picture to the platform's share function.
#include <string>

namespace vnd {

class ShareDelegate {
public:
    virtual ~ShareDelegate() = default;
    // Called with 0 once the platform has taken the share request (not when sharing is done).
    virtual void didShare(int /*result*/) {}
};

class Share {
public:
    // `delegate` may be null. Without the platform class nothing happens and the delegate is not
    // called, since nothing was handed over.
    static void shareDefault(const std::string& text, const std::string& link, const std::string& imagePath,
                             ShareDelegate* delegate = nullptr);

    static constexpr const char* kClassName = "com.vendel.links.Share";
    static constexpr const char* kShareSignature =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
};

} // namespace vnd
