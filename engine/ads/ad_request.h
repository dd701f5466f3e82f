#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

/// What an ad load asks the network for: targeting keywords and network extras (key and value
/// text, e.g. "npa" = "1" for non-personalised adverts). Built with RequestBuilder.
struct Request {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;

    /// The value of extra `key`, or nullptr when the request has none.
    const std::string* Extra(const std::string& key) const;
    /// One line for the log: `keywords=game,sport extras=npa=1` (empty lists print as nothing).
    std::string Describe() const;
};

/// Builds a Request step by step, as the game's ad service does for every load.
class RequestBuilder {
  public:
    /// Adds a targeting keyword (kept once, in the order added).
    RequestBuilder& AddKeyword(std::string keyword);
    /// Adds or replaces the extra `key`.
    RequestBuilder& AddExtra(std::string key, std::string value);
    /// The request as built so far.
    Request Build() const { return request_; }

  private:
    Request request_;
};

}  // namespace engine::ads
