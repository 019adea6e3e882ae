/*
 * Builds the leaderboard page as one HTML string, from the head with its inline style down through
 * best scores, rounds and achievements. Each section shows either its rows or a line saying there
 * are none. Names, notes and dates are turned into display text first and escaped last, just
 * before they join the markup. Rows appear in the order the caller gives; nothing is sorted, and
 * nothing is written to disk here.
 */
#include "desktop/services/LeaderboardPage.h"

#include <ctime>

namespace desktop {

namespace {

std::string formatDate(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    // A time of zero or less counts as unknown and gives an empty date cell instead of a day in
    // 1970.
    if (seconds <= 0 || localtime_r(&t, &local) == nullptr) return "";
    char buf[32];
    // strftime returns 0 when the text does not fit, and the buffer's contents are then undefined.
    // A normal result such as "2024-01-31 09:05" takes 16 characters.
    if (strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local) == 0) return "";
    return buf;
}

// A raw string, so the backslash in the star's CSS escape reaches the browser as written. The
// first row of a table is highlighted as the best score; the table.rounds rule takes that back,
// because the first round listed is the latest, not the highest.
const char* kStyle = R"(
  :root { color-scheme: dark; }
  body { margin: 0; min-height: 100vh; font-family: system-ui, sans-serif; color: #e8ecff;
         background: radial-gradient(circle at 30% 20%, #2a2f6b 0%, #0b0d24 55%, #05060f 100%); }
  main { max-width: 34rem; margin: 0 auto; padding: 2.5rem 1.25rem; }
  h1 { font-weight: 300; letter-spacing: .12em; text-transform: uppercase; text-align: center;
       margin: 0 0 2rem; }
  h2 { font-weight: 400; font-size: 1.1rem; color: #ffd479; border-bottom: 1px solid #ffffff22;
       padding-bottom: .4rem; }
  table { width: 100%; border-collapse: collapse; }
  tr { border-bottom: 1px solid #ffffff11; }
  td { padding: .45rem .3rem; vertical-align: baseline; }
  td.rank { width: 2.5rem; color: #9aa3d6; }
  td.score { font-size: 1.2rem; font-variant-numeric: tabular-nums; }
  td.when { text-align: right; color: #9aa3d6; font-size: .85rem; white-space: nowrap; }
  td.note { color: #78e7c8; font-size: .85rem; white-space: nowrap; }
  tr:first-child td.score { color: #ffd479; font-weight: 600; }
  table.rounds tr:first-child td.score { color: inherit; font-weight: normal; }
  ul { list-style: none; padding: 0; margin: 0; }
  li { display: flex; align-items: baseline; gap: .6rem; padding: .45rem .3rem;
       border-bottom: 1px solid #ffffff11; }
  li::before { content: "\2605"; color: #ffd479; }
  li .name { flex: 1; }
  li .when { color: #9aa3d6; font-size: .85rem; white-space: nowrap; }
  section + section { margin-top: 2.5rem; }
  .empty { color: #9aa3d6; font-style: italic; }
)";

} // namespace

std::string achievementName(const std::string& id) {
    static const std::string kScorePrefix = "lumora_score_";
    // The id must be longer than the prefix, so there is at least one character left to read as
    // points.
    if (id.size() > kScorePrefix.size() && id.compare(0, kScorePrefix.size(), kScorePrefix) == 0) {
        const std::string points = id.substr(kScorePrefix.size());
        // Nine digits at most keeps stol in range even where long has 32 bits: 999999999 is below
        // 2147483647.
        const bool digits = points.size() <= 9 && points.find_first_not_of("0123456789") == std::string::npos;
        // Going through a number drops leading zeros: "lumora_score_0500" reads "Score 500
        // points".
        if (digits) return "Score " + std::to_string(std::stol(points)) + " points";
    }
    // Other ids are shown as they are and come back unescaped; the page escapes them.
    return id;
}

std::string leaderboardName(const std::string& id) {
    return id == "lumora_best_scores" ? "Best scores" : id;
}

// Each input character is looked at once, so the ampersand of an entity just added is not escaped
// again. Bytes outside the five special characters pass through, which keeps UTF-8 text whole.
// Calling this twice on the same text would escape it twice.
std::string htmlEscape(const std::string& text) {
    std::string out;
    // Only a starting size, since escapes make the text grow: "<3" goes from 2 characters to 5.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Quotes are escaped as well, so the result also fits inside a quoted attribute.
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string renderLeaderboardPage(const std::string& gameTitle, const std::string& leaderboardId,
                                  const std::vector<ScoreEntry>& bestScores,
                                  const std::vector<ScoreEntry>& latestRounds,
                                  const std::vector<AchievementEntry>& achievements) {
    // Escaped once here and used for both the page title and the heading; do not escape it again
    // below.
    const std::string title = htmlEscape(gameTitle);
    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // A local page that needs nothing but its own style: forbid everything else.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
            "'unsafe-inline'\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The style is embedded because the policy above allows inline style and no other source; a
    // linked stylesheet would be blocked. It goes in unescaped, being a constant of this program.
    html += "<title>" + title + " &#8211; Best scores</title>\n<style>" + std::string(kStyle) + "</style>\n";
    html += "</head>\n<body>\n<main>\n<h1>" + title + "</h1>\n";

    // The name is looked up from the raw id and escaped afterwards; the other way round, an id
    // with special characters would no longer compare as written.
    html += "<section>\n<h2>" + htmlEscape(leaderboardName(leaderboardId)) + "</h2>\n";
    if (bestScores.empty()) {
        html += "<p class=\"empty\">No scores yet.</p>\n";
    } else {
        html += "<table>\n";
        // The rank is just the position in the list, so the caller has to pass the best score
        // first. Equal scores still get different ranks.
        int rank = 1;
        for (const auto& entry : bestScores) {
            html += "<tr><td class=\"rank\">" + std::to_string(rank++) + "</td><td class=\"score\">" +
                    std::to_string(entry.score) + "</td><td class=\"when\">" +
                    htmlEscape(formatDate(entry.postedAt)) + "</td></tr>\n";
        }
        html += "</table>\n";
    }
    html += "</section>\n";

    html += "<section>\n<h2>Rounds</h2>\n";
    if (latestRounds.empty()) {
        html += "<p class=\"empty\">No rounds yet.</p>\n";
    } else {
        html += "<table class=\"rounds\">\n";
        // Rounds get no rank; the third cell holds the entry's note, and an empty note leaves the
        // cell blank.
        for (const auto& entry : latestRounds)
            html += "<tr><td class=\"score\">" + std::to_string(entry.score) + "</td><td class=\"when\">" +
                    htmlEscape(formatDate(entry.postedAt)) + "</td><td class=\"note\">" +
                    htmlEscape(entry.note) + "</td></tr>\n";
        html += "</table>\n";
    }
    html += "</section>\n";

    html += "<section>\n<h2>Achievements</h2>\n";
    if (achievements.empty()) {
        html += "<p class=\"empty\">None unlocked yet.</p>\n";
    } else {
        html += "<ul>\n";
        // As with the leaderboard's name, the id is translated before it is escaped. An
        // achievement without a known time keeps its row with an empty date.
        for (const auto& a : achievements) {
            html += "<li><span class=\"name\">" + htmlEscape(achievementName(a.id)) +
                    "</span><span class=\"when\">" + htmlEscape(formatDate(a.unlockedAt)) + "</span></li>\n";
        }
        html += "</ul>\n";
    }
    html += "</section>\n</main>\n</body>\n</html>\n";
    return html;
}

} // namespace desktop
