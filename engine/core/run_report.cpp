/*
 * Keeps one process-wide JSON object keyed by section name; callers write through the references
 * Section returns, which Clear invalidates.
 */
#include "engine/core/run_report.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {
nlohmann::json& All() {
    static nlohmann::json all = nlohmann::json::object();
    return all;
}
}  // namespace

nlohmann::json& RunReport::Section(const std::string& name) {
    auto& s = All()[name];
    // Indexing a missing key inserts null.
    if (s.is_null()) s = nlohmann::json::object();
    return s;
}

const nlohmann::json& RunReport::Sections() {
    return All();
}

void RunReport::Clear() {
    All() = nlohmann::json::object();
}

}  // namespace engine
