/*
 * Keeps a load's keywords and extras in the order they were added, using linear searches to avoid
 * duplicates, and formats them for the log.
 */
#include "engine/ads/ad_request.h"

#include <algorithm>

namespace engine::ads {

// The pointer refers into extras, so changing the list can invalidate it.
const std::string* Request::Extra(const std::string& key) const {
    for (const auto& [k, v] : extras)
        if (k == key) return &v;
    return nullptr;
}

std::string Request::Describe() const {
    std::string out = "keywords=";
    for (size_t i = 0; i < keywords.size(); ++i) out += (i ? "," : "") + keywords[i];
    out += " extras=";
    for (size_t i = 0; i < extras.size(); ++i)
        out += (i ? "," : "") + extras[i].first + "=" + extras[i].second;
    return out;
}

RequestBuilder& RequestBuilder::AddKeyword(std::string keyword) {
    auto& k = request_.keywords;
    if (std::find(k.begin(), k.end(), keyword) == k.end()) k.push_back(std::move(keyword));
    return *this;
}

// A replaced key keeps its place: npa=1, x=2, then npa=0 prints as npa=0,x=2.
RequestBuilder& RequestBuilder::AddExtra(std::string key, std::string value) {
    for (auto& [k, v] : request_.extras)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace engine::ads
