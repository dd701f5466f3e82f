/*
 * Turns the command line into one options record or a single error message. ParseOptions walks the
 * arguments once, left to right, checks each value as it is read and stops at the first bad one.
 * Only when the whole line has been read does it ask CheckCombinations whether the options fit
 * together, so their order on the line does not matter for that. Numbers go through ParseNumber,
 * level names through ValidLevel and preferences through ParsePrefSetting. The record is
 * meaningful only while the error is empty, and main tests the error before it looks at an option.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {

// Reads the whole of `text` as a number of type T, which also sets the range: a value that does
// not fit T fails instead of wrapping.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    // from_chars ignores the locale and skips no leading blanks or plus sign, so " 5" and "+5"
    // fail, as does an empty text.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Success also needs the parse to have reached the end of the text. "12x" stops at the x and
    // is refused, though `out` already holds 12 by then, so callers must not use `out` after a
    // false.
    return ec == std::errc() && end == text.data() + text.size();
}

// Options that do not go together, or need another; empty when the set is fine.
std::string CheckCombinations(const Options& o) {
    // The checks run in order and the first conflict is the one reported.
    if (!o.scene.empty() && !o.level.empty()) return "--scene and --level cannot be used together";
    // The bench plays its own fixed workloads, headless, in a folder of its own.
    if (o.bench && (!o.scene.empty() || !o.level.empty() || !o.input.empty() || !o.screenshot.empty() ||
                    !o.fpsLog.empty()))
        return "--bench runs fixed workloads: --scene, --level, --input, --screenshot and --fps-log do not "
               "apply";
    if (o.checkLevels) {
        // The checker plays from a fresh start in folders of its own and reports on its own.
        if (o.bench || o.autoplay || !o.scene.empty() || !o.level.empty() || !o.input.empty() ||
            !o.screenshot.empty() || !o.report.empty() || !o.record.empty() || !o.dataDir.empty() ||
            !o.prefs.empty() || o.frames)
            return "--check-levels plays from a fresh start on its own: only --seed, --jobs, --best-inputs, "
                   "--tries, --spreads, --holds, --by-clock and --content-dir go with it";
    } else if (!o.bestInputs.empty()) {
        // Reached only without --check-levels, because this is the else branch of the test above;
        // the level search is what writes these inputs.
        return "--best-inputs goes with --check-levels";
    }
    if (o.autoplay) {
        // The level is required here, not in the parse loop, since --level may come after
        // --autoplay on the line.
        if (o.level.empty()) return "--autoplay wants the level to play: --level S-L";
        // The best input is found from a fresh start; other progress would change the level.
        if (!o.input.empty() || !o.dataDir.empty() || !o.prefs.empty() || o.bench)
            return "--autoplay plays from a fresh start with the checker's input: --input, --data-dir, "
                   "--pref and --bench do not go with it";
    }
    // Zero jobs stands for "not given": the parser refuses anything below 1, so a nonzero count
    // means the option was on the line.
    if (o.jobs && !o.checkLevels && !o.autoplay) return "--jobs goes with --check-levels or --autoplay";
    // An unset option shows as zero tries, an empty spread list or no hold range. A default filled
    // in before this point would make every ordinary run fail here.
    if ((o.tries || !o.spreadsMs.empty() || o.holdLonger || o.byClock) && !o.checkLevels)
        return "--tries, --spreads, --holds and --by-clock go with --check-levels";
    if (!o.record.empty() && o.bench) return "--record does not go with --bench";
    return {};
}

}  // namespace

// Accepts STAGE-LEVEL with a stage of 1 to 2 and a level of 1 to 10, as 1-10 but not 1-11 or 3-1.
// The help and the error messages state the same ranges and have to change along with them.
bool ValidLevel(const std::string& s) {
    // The split is at the first dash. "1-2-3" leaves "2-3" as the level, which is not wholly a
    // number, and "-1-3" leaves an empty stage, so both are refused.
    auto dash = s.find('-');
    if (dash == std::string::npos) return false;
    int stage = 0, level = 0;
    return ParseNumber(s.substr(0, dash), stage) && ParseNumber(s.substr(dash + 1), level) && stage >= 1 &&
           stage <= 2 && level >= 1 && level <= 10;
}

// Splits KEY=VALUE and picks the value's type from its form. On failure only `error` is written
// and `out` stays as it was.
bool ParsePrefSetting(const std::string& text, PrefSetting& out, std::string& error) {
    // Only the first '=' separates, so a value may hold more of them: "a=b=c" gives the key "a"
    // and the text "b=c".
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--pref wants KEY=VALUE with a key before the '=', got \"" + text + "\"";
        return false;
    }
    out.key = text.substr(0, eq);
    std::string v = text.substr(eq + 1);
    int whole = 0;
    float decimal = 0.0f;
    // The whole number is tried first because the decimal parse would accept "5" as well. "5"
    // becomes a whole number; "5.0" fails here at the point and becomes a decimal, and so does
    // 3000000000, which is too big for a 32-bit int. "inf" and "nan" parse as decimals but are not
    // finite, so they stay texts.
    if (ParseNumber(v, whole))
        out.value = whole;
    else if (ParseNumber(v, decimal) && std::isfinite(decimal))
        out.value = decimal;
    else
        out.value = v;  // a text, kept as given (an empty text included)
    return true;
}

// The defaults quoted for --tries, --spreads and --holds are only text here. The parser leaves
// those options unset when they are not given, so a changed default has to be edited in this text
// too.
std::string HelpText() {
    return "Usage: bramble-dash [options]\n"
           "\n"
           "Bramble Dash, a side-scrolling runner. Click, tap or press Space to jump; hold to jump\n"
           "higher. Escape is the back key.\n"
           "\n"
           "Options:\n"
           "  --headless           no window and no audio device; fixed frame time of 1/60 s, as fast\n"
           "                       as the machine can; draws only the frames a screenshot needs\n"
           "  --frames N           stop after N frames (headless without it: when the level's\n"
           "                       results or game-over popup is up, after ten seconds without\n"
           "                       progress, or after five minutes)\n"
           "  --scene NAME         open the scene NAME instead of the first scene\n"
           "  --level S-L          open the level scene on stage S, level L (for example 1-1)\n"
           "  --data-dir DIR       folder for progress, preferences and the log\n"
           "                       (default: $XDG_DATA_HOME/BrambleDash)\n"
           "  --content-dir DIR    folder of the game's content (scenes, art, sounds)\n"
           "  --screenshot FILE    write the last frame as a PNG when the run ends\n"
           "  --report FILE        write a JSON report of the run when it ends\n"
           "  --fps-log FILE       write one line per frame: its time in ms, the work in it, where the\n"
           "                       work went and how much of the screen was drawn\n"
           "  --memory-log FILE    write one line per scene as it goes: the textures, text pictures and\n"
           "                       sounds held at its last frame, and the resident size\n"
           "  --draw-every N       headless: draw every Nth frame too (in memory), so the report's\n"
           "                       overdraw covers the whole run\n"
           "  --seed N             seed of the random source, for repeatable runs\n"
           "  --input FILE         scripted input: a JSON list of timed pointer and key events\n"
           "  --network MODE       what the network check reports: none, wifi or carrier\n"
           "                       (default: detected)\n"
           "  --pref KEY=VALUE     write a preference before the first scene opens (repeatable);\n"
           "                       a whole number, a decimal or a text by the value's form\n"
           "  --progress-not-kept  the data folder does not outlive this run: the game plays and\n"
           "                       says that progress will not be kept (the browser build, when\n"
           "                       the stored progress could not be read)\n"
           "  --check-levels [S-L ...]\n"
           "                       play each level (default: every level the level scene has)\n"
           "                       headless with a search over touches and print one line per\n"
           "                       level: finishable, best score, star thresholds, three stars and\n"
           "                       all honey pots reachable, the narrowest timing window of the\n"
           "                       touches a player needs; exits non-zero when a level cannot be\n"
           "                       finished\n"
           "  --best-inputs DIR    with --check-levels: write the best inputs found (for score, for\n"
           "                       honey pots, and the run a player needs) into DIR as recordings\n"
           "  --jobs N             with --check-levels or --autoplay: simulate in N processes at\n"
           "                       once (default: the machine's cores, at most 4)\n"
           "  --tries N            with --check-levels: play each level's needed run by hand N times\n"
           "                       at each spread, and N times tapping at random (default 8)\n"
           "  --spreads MS,...     with --check-levels: the spreads of a press by hand, in ms\n"
           "                       (default 33,67,100)\n"
           "  --holds LO-HI        with --check-levels: holds by hand last LO to HI percent longer\n"
           "                       than the needed run's (default 10-30)\n"
           "  --by-clock           with --check-levels: presses by hand stray on the frame clock,\n"
           "                       every touch alike, not by what is on screen\n"
           "  --record FILE        write the run's input by frame, its seed and the hashes of the\n"
           "                       levels played and the content into FILE (an --input file)\n"
           "  --autoplay           with --level: play the level with the best input the checker\n"
           "                       finds for it, in a window or headless\n"
           "  --bench              run the fixed headless workloads (menu, the densest level, the next\n"
           "                       level, a preference write, a save) and print one line per\n"
           "                       figure; with --frames N the level runs N frames (default 3600)\n"
           "  --verbose            show every line of the game's log on standard error, not only\n"
           "                       warnings and errors (the log file in the data folder has them all)\n"
           "  --help               print this text\n";
}

// Returns at the first error with the options read so far still in the result. A repeated option
// replaces its earlier value, except that --pref settings and the levels to check add up. --help
// does not end the parse, so a mistake after it is still reported.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the argument after the current option and moves `i` onto it, so the outer loop
        // does not read it again as an option. It is taken even if it starts with "--"; only a
        // missing or empty one is refused.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = "option " + a + " needs a value";
                return false;
            }
            // `a` stays bound to the option's own argument when `i` moves, so later messages still
            // name the option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            long long n = 0;
            // Parsed into a local first, so o.frames is set only by a valid count.
            if (!ParseNumber(v, n) || n < 1) {
                r.error = "--frames wants a whole number of at least 1, got \"" + v + "\"";
                return r;
            }
            o.frames = n;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--level") {
            if (!value(o.level)) return r;
            if (!ValidLevel(o.level)) {
                r.error = "--level wants STAGE-LEVEL with a stage of 1-2 and a level of 1-10, got \"" +
                          o.level + "\"";
                return r;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--content-dir") {
            if (!value(o.contentDir)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--report") {
            if (!value(o.report)) return r;
        } else if (a == "--fps-log") {
            if (!value(o.fpsLog)) return r;
        } else if (a == "--memory-log") {
            if (!value(o.memoryLog)) return r;
        } else if (a == "--draw-every") {
            if (!value(v)) return r;
            // Parsed straight into the options: after a refused value the field may already have
            // changed, which is harmless only as long as callers heed the error.
            if (!ParseNumber(v, o.drawEvery) || o.drawEvery < 1) {
                r.error = "--draw-every wants a whole number of at least 1, got \"" + v + "\"";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            std::uint32_t s = 0;
            // The unsigned type does the range check: "-1" and 4294967296 both fail to parse,
            // while 0 is a valid seed.
            if (!ParseNumber(v, s)) {
                r.error = "--seed wants a whole number from 0 to 4294967295, got \"" + v + "\"";
                return r;
            }
            o.seed = s;
        } else if (a == "--input") {
            if (!value(o.input)) return r;
        } else if (a == "--network") {
            if (!value(o.network)) return r;
            if (o.network != "none" && o.network != "wifi" && o.network != "carrier") {
                r.error = "--network wants none, wifi or carrier, got \"" + o.network + "\"";
                return r;
            }
        } else if (a == "--check-levels" || (o.checkLevels && a.rfind("--", 0) != 0)) {
            // The levels to check: after --check-levels, or after another of its options
            // (--check-levels --jobs 4 1-1).
            if (a == "--check-levels")
                o.checkLevels = true;
            else
                --i;  // `a` is the first of the levels
            // Takes levels up to the next argument starting with "--". In "--check-levels --jobs 4
            // 1-1" the first pass takes none, --jobs takes the 4, and "1-1" then enters this
            // branch on its own. The step back above makes this loop read it again; without it
            // that first level would be lost. `i` cannot drop below zero there, as --check-levels
            // came earlier.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                const std::string& level = args[++i];
                if (!ValidLevel(level)) {
                    r.error =
                        "--check-levels wants levels as STAGE-LEVEL with a stage of 1-2 and a level of "
                        "1-10, got \"" +
                        level + "\"";
                    return r;
                }
                // Kept in the order given, repeats included. The list stays empty when no level is
                // named, which the help describes as checking every level.
                o.checkList.push_back(level);
            }
        } else if (a == "--best-inputs") {
            if (!value(o.bestInputs)) return r;
        } else if (a == "--jobs") {
            if (!value(v)) return r;
            // The lower bound of 1 keeps 0 free to mean "not given" in CheckCombinations; the same
            // holds for --tries.
            if (!ParseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > 64) {
                r.error = "--jobs wants a whole number from 1 to 64, got \"" + v + "\"";
                return r;
            }
        } else if (a == "--tries") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.tries) || o.tries < 1 || o.tries > 10000) {
                r.error = "--tries wants a whole number from 1 to 10000, got \"" + v + "\"";
                return r;
            }
        } else if (a == "--spreads") {
            if (!value(v)) return r;
            // Cleared so that a second --spreads replaces the first list instead of adding to it.
            o.spreadsMs.clear();
            size_t start = 0;
            // Runs once per part and ends after the part with no comma behind it. For "33,67" the
            // first pass reads "33" and moves `start` to 3, the second reads "67" and stops. A
            // trailing comma, as in "33,", leaves `start` at the text's end, where substr gives an
            // empty part that is refused as a number.
            for (;;) {
                size_t comma = v.find(',', start);
                std::string part =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                int ms = 0;
                if (!ParseNumber(part, ms) || ms < 0 || ms > 1000) {
                    r.error =
                        "--spreads wants milliseconds from 0 to 1000 parted by commas, got \"" + v + "\"";
                    return r;
                }
                o.spreadsMs.push_back(ms);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--holds") {
            if (!value(v)) return r;
            // Splits at the first dash, so a negative low end such as "-5-10" leaves an empty
            // first part and is refused.
            auto dash = v.find('-');
            int lo = 0, hi = 0;
            if (dash == std::string::npos || !ParseNumber(v.substr(0, dash), lo) ||
                !ParseNumber(v.substr(dash + 1), hi) || lo < 0 || hi < lo || hi > 300) {
                r.error = "--holds wants LO-HI, percent from 0 to 300 with LO at most HI, got \"" + v + "\"";
                return r;
            }
            // Stored as fractions: "10-30" becomes 0.1 and 0.3. Dividing by 100.0 matters, since
            // whole-number division would turn both into 0. "0-0" still counts as given.
            o.holdLonger = std::pair{lo / 100.0, hi / 100.0};
        } else if (a == "--by-clock") {
            o.byClock = true;
        } else if (a == "--record") {
            if (!value(o.record)) return r;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--progress-not-kept") {
            o.progressNotKept = true;
        } else if (a == "--pref") {
            if (!value(v)) return r;
            PrefSetting pref;
            // The error text is written straight into the result, so returning is enough to report
            // it.
            if (!ParsePrefSetting(v, pref, r.error)) return r;
            o.prefs.push_back(std::move(pref));
        } else {
            r.error = "unknown option \"" + a + "\" (see --help)";
            return r;
        }
    }
    // Every failure above returns at once, so this point is reached only with each argument
    // accepted on its own.
    if (r.error.empty()) r.error = CheckCombinations(o);
    return r;
}

}  // namespace app
