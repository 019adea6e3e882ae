/*
 * Holds the names as four function-local static lists: single picture files, sprite sheets with
 * their frames, sounds and fonts. Each function builds its list on its first call and then returns
 * a const reference to that same object, so the calls need no order and the strings live until
 * static destruction. Nothing here opens a file or checks that a name exists; that is left to the
 * caller. A picture may be listed both as a single file and as a sheet frame.
 */
#pragma once
// Every asset file and sprite-frame name the game asks for, shared by the asset test and the
// contact-sheet tool.
#include <string>
#include <vector>

namespace lumora_assets {

// Paths are relative and begin with assets/, so the caller resolves them against the folder that
// contains it. The result is 83 distinct paths: 56 written out, 18 celestial ones and 9 man-made
// objects. Equal file names in different folders are separate entries, such as
// assets/sprites/supernova.png and assets/unlockables/supernova.png.
inline const std::vector<std::string>& picturePaths() {
    // The lambda lets the list be const although part of it is appended in loops. Since the
    // function is inline, all source files that include this header share one list, and a
    // concurrent first call waits until it is built.
    static const std::vector<std::string> paths = [] {
        // Entries here need their full path; a new celestial or man-made object goes into the
        // loops below by its base name. The tile_ names are left out, as they occur only as frames
        // of tiles.plist in sheets().
        std::vector<std::string> p = {
            "assets/sprites/bg.png",
            "assets/sprites/bg_dark.png",
            "assets/sprites/gamefield.png",
            "assets/sprites/title.png",
            "assets/sprites/pauseIcon.png",
            "assets/sprites/icon_back.png",
            "assets/sprites/icon_play.png",
            "assets/sprites/icon_replay.png",
            "assets/sprites/icon_replay_white.png",
            "assets/sprites/icon_forward.png",
            "assets/sprites/icon_settings.png",
            "assets/sprites/icon_time.png",
            "assets/sprites/icon_list.png",
            "assets/sprites/icon_stats.png",
            "assets/sprites/icon_objects.png",
            "assets/sprites/life_0.png",
            "assets/sprites/life_1.png",
            "assets/sprites/life_2.png",
            "assets/sprites/life_3.png",
            "assets/sprites/life_4.png",
            "assets/sprites/gravitywave.png",
            "assets/sprites/gravityWaveEffect.png",
            "assets/sprites/gravityWaveFail.png",
            "assets/sprites/trackpad.png",
            "assets/sprites/deadIndicator.png",
            "assets/sprites/deathLine.png",
            "assets/sprites/trail.png",
            "assets/sprites/hand.png",
            "assets/sprites/done.png",
            "assets/sprites/go_bg.png",
            "assets/sprites/go_bg_title.png",
            "assets/sprites/go_stars.png",
            "assets/sprites/button_share.png",
            "assets/sprites/notbg.png",
            "assets/sprites/supernova.png",
            "assets/sprites/black.png",
            "assets/sprites/gammaray.png",
            "assets/effects/particle.png",
            "assets/effects/gammaRayBurst.png",
            "assets/effects/gammaRay.png",
            "assets/effects/supernovaDistortion.png",
            "assets/effects/supernovaShine.png",
            "assets/effects/blackholeSpiral.png",
            "assets/menuUI/buttonLong.png",
            "assets/menuUI/eventBg.png",
            "assets/menuUI/eventProgressLine.png",
            "assets/menuUI/shareBg.png",
            "assets/menuUI/swipeAtlas.png",
            "assets/menuUI/touchEffect.png",
            "assets/menuUI/trackPadEffect.png",
            "assets/menuUI/tut_0.png",
            "assets/menuUI/tut_1.png",
            "assets/menuUI/tut_2.png",
            "assets/menuUI/tut_3.png",
            "assets/menuUI/tut_4.png",
            "assets/unlockables/locked.png",
        };
        // The celestial unlockables: small icon, locked picture, large picture.
        for (const char* base : {"canis", "sombrero", "hoags", "supernova", "proxima", "crab_nebula"}) {
            // Each base yields three paths: canis gives canis.png, canis_locked.png and
            // canis_large.png, so a new base needs all three files. The sum below starts with a
            // std::string because two plain char pointers cannot be added.
            for (const char* suffix : {".png", "_locked.png", "_large.png"})
                p.push_back(std::string("assets/unlockables/") + base + suffix);
        }
        // The man-made objects.
        for (const char* o : {"o_apollo11", "o_spaceshuttle", "o_rosetta", "o_opportunity", "o_sputnik",
                              "o_iss", "o_voyager", "o_goldenrecord", "o_mir"})
            p.push_back(std::string("assets/unlockables/") + o + ".png");
        return p;
    }();
    return paths;
}

// Pairs a sheet with the frames expected in it. Keeping the names per sheet shows which plist
// lacks a frame and lets two sheets use the same name.
struct Sheet {
    // Not owned: the text must outlive the Sheet, as the string literals in sheets() do.
    const char* plist;
    std::vector<std::string> frames;
};

// Frame names come in two styles. Four sheets use bare file names, while title_menu.plist uses
// whole asset paths, so icon_play.png in hud.plist and assets/sprites/icon_play.png in
// title_menu.plist are different names. Nothing here adds or strips the prefix, so a new frame
// must be written in its sheet's style. The _large pictures are in no sheet, only in
// picturePaths().
inline const std::vector<Sheet>& sheets() {
    // Each inner brace fills a Sheet in member order, plist and then frames, so reordering the
    // members would break this initialiser.
    static const std::vector<Sheet> s = {
        {"assets/menu.plist",
         {"button.png", "close.png", "white2x2.png", "switchBg.png", "switchButton.png",
          "processingWheel.png"}},
        {"assets/sprites/tiles.plist",
         {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png", "tile_stone.png", "tile_stone_1.png",
          "supernova.png", "black.png", "gammaray.png", "trail.png", "deadIndicator.png", "deathLine.png",
          "hand.png", "particle.png", "gammaRayBurst.png", "gammaRay.png", "supernovaDistortion.png",
          "supernovaShine.png", "blackholeSpiral.png"}},
        {"assets/unlockables/objects.plist",
         {"o_apollo11.png", "o_spaceshuttle.png", "o_rosetta.png", "o_opportunity.png", "o_sputnik.png",
          "o_iss.png", "o_voyager.png", "o_goldenrecord.png", "o_mir.png", "locked.png"}},
        {"assets/sprites/hud.plist",
         {"gravitywave.png", "life_0.png", "life_1.png", "life_2.png", "life_3.png", "life_4.png",
          "pauseIcon.png", "icon_back.png", "icon_forward.png", "trackpad.png", "icon_play.png",
          "icon_replay.png", "icon_replay_white.png", "notbg.png", "icon_time.png"}},
        {"assets/sprites/title_menu.plist",
         {"assets/sprites/icon_settings.png", "assets/sprites/icon_time.png",
          "assets/sprites/icon_objects.png", "assets/sprites/icon_list.png", "assets/sprites/icon_stats.png",
          "assets/sprites/icon_play.png", "assets/sprites/title.png", "assets/unlockables/canis.png",
          "assets/unlockables/canis_locked.png", "assets/unlockables/crab_nebula.png",
          "assets/unlockables/crab_nebula_locked.png", "assets/unlockables/hoags.png",
          "assets/unlockables/hoags_locked.png", "assets/unlockables/proxima.png",
          "assets/unlockables/proxima_locked.png", "assets/unlockables/sombrero.png",
          "assets/unlockables/sombrero_locked.png", "assets/unlockables/supernova.png",
          "assets/unlockables/supernova_locked.png"}},
    };
    return s;
}

// Paths start at assets/ as in picturePaths(), but each one is written out in full.
inline const std::vector<std::string>& soundPaths() {
    static const std::vector<std::string> s = {
        "assets/soundranger/blob_lose_01.wav",
        "assets/soundranger/electrical_burst_01.wav",
        "assets/soundranger/electrical_burst_09.wav",
        "assets/soundranger/flyingsaucer_whoosh01.wav",
        "assets/soundranger/forcefield_teleport_activate_05.wav",
        "assets/soundranger/gameover.wav",
        "assets/soundranger/low_frequency_impact_06a.wav",
        "assets/soundranger/modern_nav_mini_whoosh_07.wav",
        "assets/soundranger/modern_nav_rollover_21.wav",
        "assets/soundranger/pop_20.wav",
        "assets/soundranger/powerdown_01.wav",
        "assets/soundranger/powerdown_03.wav",
        "assets/soundranger/powerup_switch_09.wav",
        "assets/soundranger/scifi_general12.wav",
        "assets/soundranger/scifi_general48.wav",
        "assets/soundranger/scifi_general53.wav",
        "assets/soundranger/scifi_general59.wav",
    };
    return s;
}

// Letter case matters: GOGOIA.otf would not be found as gogoia.otf on a case-sensitive file
// system.
inline const std::vector<std::string>& fontPaths() {
    static const std::vector<std::string> f = {"assets/fonts/gidole.otf", "assets/fonts/GOGOIA.otf",
                                               "assets/fonts/norwester.otf"};
    return f;
}

} // namespace lumora_assets
