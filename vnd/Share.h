#pragma once
// Hands a text, a link and a picture to the platform's share function, and files to keep.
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

    // Hands a file (a replay) to the platform to keep where the user finds it, under `name`: on the
    // desktop beside the shared pictures, in a browser as a download. False when the platform has
    // no such function.
    static bool exportFile(const std::string& path, const std::string& name);

    static constexpr const char* kClassName = "com.vendel.links.Share";
    static constexpr const char* kExportSignature = "(Ljava/lang/String;Ljava/lang/String;)V";
    static constexpr const char* kShareSignature =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
};

} // namespace vnd
