/*
 * Handles the game's calls for opening links, sharing a picture and saving a file by turning them
 * into browser actions. Registration stores handlers in the native-call registry. When one is
 * called, it unpacks its arguments with a checked helper, validates them, reads any file into
 * memory and passes pointers to JavaScript, which builds a Blob from a copy of the bytes. Bad
 * arguments or an empty file end in a logged warning and an empty result, so the caller gets no
 * error back.
 */
#include "web/services/WebServices.h"

#include "vnd/WebAddress.h"
#include "engine/store/FileUtils.h"
#include "engine/store/NativeCallRegistry.h"
#include "engine/base/Log.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <emscripten.h>

#include <variant>
#include <vector>

namespace web {

namespace {

// A new tab that cannot reach back into the game's page.
// clang-format off
EM_JS(void, openInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// clang-format on

// The picture with the text and link through the share sheet; a browser without one (or one that
// cannot share files, or a sheet the user dismissed with an error) downloads the picture instead.
// clang-format off
EM_JS(void, sharePicture, (const char* textPtr, const char* linkPtr, const uint8_t* bytes, int size), {
    var text = UTF8ToString(textPtr);
    var link = UTF8ToString(linkPtr);
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: "image/png"});
    var name = "lumora.png";
    var download = function() {
        var a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        // The click only starts the download, so the object URL has to outlive this function.
        // Revoking it after ten seconds lets the browser free the picture.
        setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
        Module.lumoraLastShare = "download";
    };
    var file = typeof File === "function" ? new File([blob], name, {type: "image/png"}) : null;
    var data = {text: text, url: link || undefined, files: file ? [file] : undefined};
    if (file && navigator.canShare && navigator.canShare(data)) {
        // Set before the sheet has answered, so it records the way that was tried. If the sheet
        // then fails, download() overwrites it with "download".
        Module.lumoraLastShare = "sheet";
        navigator.share(data).catch(function(e) {
            // Closing the sheet rejects with AbortError, which counts as the player's choice and
            // saves nothing. Any other rejection falls back to the download.
            if (!e || e.name !== "AbortError") download();
        });
    } else {
        download();
    }
});
// clang-format on

// A file the game hands over to keep (a replay), as a download under its name.
// clang-format off
EM_JS(void, downloadFile, (const char* namePtr, const uint8_t* bytes, int size), {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: "application/octet-stream"});
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(namePtr);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    Module.lumoraLastExport = a.download;
});
// clang-format on

bool stringArg(const std::vector<eng::NativeValue>& args, size_t i, std::string& out) {
    // The size test must come first, as it keeps args[i] in range. The type test then keeps
    // std::get from throwing. On false, `out` is left as it was.
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i])) return false;
    out = std::get<std::string>(args[i]);
    return true;
}

} // namespace

void registerWebServices() {
    auto* registry = eng::NativeCallRegistry::getInstance();
    using Args = std::vector<eng::NativeValue>;
    registry->registerStaticMethod(vnd::Links::kClassName, "openLink", vnd::Links::kOpenSignature,
                                   [](const Args& args) {
                                       std::string url;
                                       // stringArg fills `url` before the address check reads it,
                                       // so the order of the two tests matters.
                                       if (!stringArg(args, 0, url) || !vnd::isOpenableWebAddress(url))
                                           ENG_WARN("links: refusing to open \"%s\": not a web address",
                                                    vnd::printableForLog(url).c_str());
                                       else
                                           openInNewTab(url.c_str());
                                       return eng::NativeValue{};
                                   });
    registry->registerStaticMethod(
        vnd::Share::kClassName, "shareDefault", vnd::Share::kShareSignature, [](const Args& args) {
            std::string text, link, image;
            if (!stringArg(args, 0, text) || !stringArg(args, 1, link) || !stringArg(args, 2, image)) {
                ENG_WARN("share: called with wrong arguments");
                return eng::NativeValue{};
            }
            const std::vector<uint8_t> png = eng::FileUtils::getInstance()->getDataFromFile(image);
            if (png.empty()) {
                ENG_WARN("share: no picture at %s", vnd::printableForLog(image).c_str());
                return eng::NativeValue{};
            }
            // The JavaScript side slices the bytes out of the heap before it returns, so `png` may
            // be freed here while the sheet or download is still going on.
            sharePicture(text.c_str(), link.c_str(), png.data(), (int)png.size());
            return eng::NativeValue{};
        });
    registry->registerStaticMethod(
        vnd::Share::kClassName, "exportFile", vnd::Share::kExportSignature, [](const Args& args) {
            std::string path, name;
            // Only the download's name must be free of slashes: "a/b.lmr" is refused as a name,
            // while `path` may hold folders.
            if (!stringArg(args, 0, path) || !stringArg(args, 1, name) || name.empty() ||
                name.find('/') != std::string::npos) {
                ENG_WARN("export: called with wrong arguments");
                return eng::NativeValue{};
            }
            const std::vector<uint8_t> bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
            // An empty file is treated like an unreadable one, so no zero-byte download is
            // offered.
            if (bytes.empty()) {
                ENG_WARN("export: nothing at %s", vnd::printableForLog(path).c_str());
                return eng::NativeValue{};
            }
            downloadFile(name.c_str(), bytes.data(), (int)bytes.size());
            return eng::NativeValue{};
        });
}

} // namespace web
