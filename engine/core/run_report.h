#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

/// What a run writes into its JSON report (`--report`): the app fills in the scene, frames and
/// game time; components add their own sections, e.g. `RunReport::Section("level")["score"] = 12`.
class RunReport {
  public:
    /// The section named `name`, created empty on first use.
    static nlohmann::json& Section(const std::string& name);
    /// Every section so far.
    static const nlohmann::json& Sections();
    /// Forgets every section (tests).
    static void Clear();
};

}  // namespace engine
