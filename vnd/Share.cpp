/*
 * Passes share and export requests to a platform class through JNICaller, whose result tells only
 * that the method was found and called, not that the sharing or saving succeeded.
 */
#include "vnd/Share.h"

#include "vnd/JNICaller.h"

namespace vnd {

void Share::shareDefault(const std::string& text, const std::string& link, const std::string& imagePath,
                         ShareDelegate* delegate) {
    const bool called = JNICaller::getClass(kClassName)
                            ->callStaticVoidMethod("shareDefault", kShareSignature, {text, link, imagePath});
    if (called && delegate != nullptr) delegate->didShare(0);
}

bool Share::exportFile(const std::string& path, const std::string& name) {
    return JNICaller::getClass(kClassName)
        ->callStaticVoidMethod("exportFile", kExportSignature, {path, name});
}

} // namespace vnd
