#pragma once
// The checker's measure of how a level plays by hand: the run a player needs, replayed with the
// timing errors a person makes, many times over, and a player who taps at random.

#include <cstdint>
#include <string>
#include <vector>

#include "app/level_check.h"

namespace app {

/// How a player's touches stray from the run they mean to play.
///
/// Each press is made when the character reaches where the needed run pressed (a player times a
/// jump by what is on screen, not by the clock), early or late by a normal error of standard
/// deviation `spreadMs` (turned into a distance at the character's speed there). The error grows
/// with the pace, by the square root of the speed over the level's run speed, and with haste: a
/// touch whose spot has been in view for less than `calmSeconds` (or that comes less than that
/// after the last touch was let go) strays up to half as much again. Each hold lasts the needed
/// hold times a factor drawn evenly between `holdLonger` lo and hi (players hold on a little
/// longer). With `byClock`, presses move by the plain error on the frame clock instead, every
/// touch alike.
struct HandModel {
    double spreadMs = 67;
    double holdLongerLo = 0.10, holdLongerHi = 0.30;
    double calmSeconds = 1.0;
    bool byClock = false;
};

/// What the tries at one spread made of a level.
struct HandTries {
    double spreadMs = 0;
    int tries = 0, finished = 0, threeStars = 0, allPots = 0;
};

/// The measure of one level by hand.
struct HandMeasure {
    std::string error;  // could not be measured
    std::vector<HandTries> spreads;
    // The touch of the needed run that most tries failed at (-1: none failed), the frame the
    // needed run pressed it at, where the character was (world units from the start), how many
    // failed there of how many failed in all, and how the most of them ended.
    int failTouch = -1;
    long long failFrame = 0;
    float failAt = 0;
    int failCount = 0, failures = 0;
    std::string failHow;
    // A player tapping at random: a tap every 0.5 to 1.5 s.
    int tapTries = 0, tapFinished = 0;
    float tapFurthest = 0;  // the median distance a tapping run got
    std::string tapHow;     // how the most of the tapping runs that failed ended
    int tapHowCount = 0;
};

/// Settings of the measure.
struct HandSettings {
    std::vector<double> spreadsMs{33, 67, 100};
    int tries = 8;  // per spread, and for the random tapper
    HandModel model;
    int jobs = 2;
    std::uint32_t seed = 0;  // the game's seed (the needed run's); the errors' seed is derived from it
};

/// Plays the needed run of `v` by hand `s.tries` times at each spread, and the random tapper, from
/// a fresh start in a folder under `workDir`. Deterministic for a seed.
HandMeasure MeasureByHand(const Options& o, const LevelVerdict& v, const HandSettings& s,
                          const std::string& workDir);

/// The line --check-levels prints for it ("S-L by hand: ...").
std::string HandLine(const std::string& level, const HandMeasure& m);

}  // namespace app
