/*
 * Puts the desktop's game service, link opener and share object behind the native calls the game
 * makes. Registration builds the two objects and hands the registry one lambda per method; a call
 * then runs from the registry into its lambda, through the argument readers, and on to the object.
 * The lambdas share ownership of what they call, so it outlives the registering function. The
 * latest game service also sits in a static slot, which the exit handler and registeredGameService
 * read. Wrong arguments and refused links end in a log line, and the game gets an empty value
 * back.
 */
#include "desktop/services/DesktopServices.h"

#include "engine/store/NativeCallRegistry.h"
#include "engine/base/Log.h"
#include "desktop/services/DesktopShare.h"
#include "desktop/services/LocalGameService.h"
#include "vnd/WebAddress.h"
#include "vnd/GameCenter.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <cstdlib>
#include <memory>
#include <variant>

namespace desktop {

using vnd::isOpenableWebAddress;
using vnd::printableForLog;

namespace {

// Returned by reference so that registration can assign a new service to the slot. The slot holds
// null until then.
std::shared_ptr<LocalGameService>& currentGameService() {
    static std::shared_ptr<LocalGameService> service;
    return service;
}

// Arguments arrive untyped; a call whose arguments do not match its signature is dropped.
bool stringArg(const std::vector<eng::NativeValue>& args, size_t i, std::string& out) {
    // The index is tested before the type, so a short argument list fails without a read past its
    // end. On failure `out` keeps its old value.
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i])) return false;
    out = std::get<std::string>(args[i]);
    return true;
}

bool intArg(const std::vector<eng::NativeValue>& args, size_t i, int& out) {
    // Only a value held as an int passes; one held as another type fails rather than being
    // converted.
    if (i >= args.size() || !std::holds_alternative<int>(args[i])) return false;
    out = std::get<int>(args[i]);
    return true;
}

void badArguments(const char* method) {
    ENG_WARN("desktop services: %s called with wrong arguments", method);
}

} // namespace

// The address is tested before the spawner sees it, and travels as an argument of its own after
// the program name. False covers both a refused address and a failed start; the log tells them
// apart.
bool openWebAddress(const std::string& url, const Spawner& spawner) {
    if (!isOpenableWebAddress(url)) {
        ENG_WARN("links: refusing to open \"%s\": not a web address", printableForLog(url).c_str());
        return false;
    }
    if (!spawner({"xdg-open", url})) {
        ENG_ERROR("links: cannot open \"%s\"", printableForLog(url).c_str());
        return false;
    }
    return true;
}

// The pointer is borrowed from the slot. A later registration swaps the service there, so fetch it
// again rather than keep it.
LocalGameService* registeredGameService() {
    return currentGameService().get();
}

void registerDesktopServices(const std::string& writableDir, ServicesOptions options) {
    // The default must be filled in before the copies below are taken, because the game service,
    // the links and the share object all use this one spawner.
    if (!options.spawner) options.spawner = spawnOpener;
    auto* registry = eng::NativeCallRegistry::getInstance();
    const Spawner spawner = options.spawner;

    LocalGameService::Options serviceOptions;
    serviceOptions.spawner = spawner;
    serviceOptions.rounds = options.rounds;
    // The slot lets go of an earlier service here, but that object lives on while older lambdas
    // still hold it.
    currentGameService() = std::make_shared<LocalGameService>(writableDir, serviceOptions);
    // The lambdas capture this pointer, not the slot, so each registration's callbacks stay with
    // the service made for them.
    std::shared_ptr<LocalGameService> service = currentGameService();
    // Scores still on their way to the store are in it before the process ends.
    static const bool settlesAtExit = [] {
        // The static initialiser runs once however often services are registered, so there is one
        // exit handler. It looks the slot up at exit and therefore settles the service registered
        // last. The slot was first used above, before this atexit call, so it is destroyed only
        // after the handler has run.
        return std::atexit([] {
                   if (const auto& current = currentGameService()) current->settle();
               }) == 0;
    }();
    (void)settlesAtExit;

    const std::string gc = vnd::GameCenter::kClassName;
    using Args = std::vector<eng::NativeValue>;
    registry->registerStaticMethod(gc, "login", vnd::GameCenter::kVoidSignature, [service](const Args&) {
        service->login();
        return eng::NativeValue{};
    });
    registry->registerStaticMethod(gc, "logout", vnd::GameCenter::kVoidSignature, [service](const Args&) {
        service->logout();
        return eng::NativeValue{};
    });
    // Of the game service's methods here, this is the one whose answer carries a value.
    registry->registerStaticMethod(gc, "isloggedIn", vnd::GameCenter::kBoolSignature, [service](const Args&) {
        return eng::NativeValue{service->isLoggedIn()};
    });
    // Both arguments must be read before anything is posted: ("a", 40) posts 40 under "a", while
    // ("a") alone fails at index 1 and only logs a warning.
    registry->registerStaticMethod(gc, "postScore", vnd::GameCenter::kStringIntSignature,
                                   [service](const Args& args) {
                                       std::string id;
                                       int score = 0;
                                       if (stringArg(args, 0, id) && intArg(args, 1, score))
                                           service->postScore(id, score);
                                       else
                                           badArguments("postScore");
                                       return eng::NativeValue{};
                                   });
    registry->registerStaticMethod(gc, "postAchievement", vnd::GameCenter::kStringIntSignature,
                                   [service](const Args& args) {
                                       std::string id;
                                       int percent = 0;
                                       if (stringArg(args, 0, id) && intArg(args, 1, percent))
                                           service->postAchievement(id, percent);
                                       else
                                           badArguments("postAchievement");
                                       return eng::NativeValue{};
                                   });
    registry->registerStaticMethod(gc, "showLeaderboard", vnd::GameCenter::kStringSignature,
                                   [service](const Args& args) {
                                       std::string id;
                                       if (stringArg(args, 0, id))
                                           service->showLeaderboard(id);
                                       else
                                           badArguments("showLeaderboard");
                                       return eng::NativeValue{};
                                   });

    // The spawner is captured by copy because calls come after this function has returned. The
    // result of opening is dropped, so the game is not told of a failure.
    registry->registerStaticMethod(vnd::Links::kClassName, "openLink", vnd::Links::kOpenSignature,
                                   [spawner](const Args& args) {
                                       std::string url;
                                       if (stringArg(args, 0, url))
                                           openWebAddress(url, spawner);
                                       else
                                           badArguments("openLink");
                                       return eng::NativeValue{};
                                   });

    // Both share methods use this one object. An empty picturesDir makes it look the folder up at
    // each call, and the empty last field selects its own time stamp.
    auto share = std::make_shared<DesktopShare>(DesktopShare::Options{spawner, options.picturesDir, {}});
    // Three strings are required, in the order text, link, picture path. A share without a link
    // passes an empty string; leaving the argument out drops the call.
    registry->registerStaticMethod(
        vnd::Share::kClassName, "shareDefault", vnd::Share::kShareSignature, [share](const Args& args) {
            std::string text, link, image;
            if (stringArg(args, 0, text) && stringArg(args, 1, link) && stringArg(args, 2, image))
                share->share(text, link, image);
            else
                badArguments("shareDefault");
            return eng::NativeValue{};
        });
    registry->registerStaticMethod(vnd::Share::kClassName, "exportFile", vnd::Share::kExportSignature,
                                   [share](const Args& args) {
                                       std::string path, name;
                                       if (stringArg(args, 0, path) && stringArg(args, 1, name))
                                           share->exportFile(path, name);
                                       else
                                           badArguments("exportFile");
                                       return eng::NativeValue{};
                                   });
}

} // namespace desktop

void registerDesktopServices(const std::string& writableDir) {
    // The empty options select the defaults: the standard opener, the user's pictures folder and
    // the service's own rounds.
    desktop::registerDesktopServices(writableDir, {});
}
