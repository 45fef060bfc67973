#pragma once
// Semantic versions (major.minor.patch, optional pre-release, build metadata ignored) and their order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbisk::updater {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> preRelease;  // dot-separated identifiers; empty for a release
};

// Accepts an optional leading "v" ("v1.4.0"); anything that is not a semantic version is nothing.
std::optional<SemanticVersion> parseVersion(std::string_view text);

// Negative, zero or positive as a precedes, equals or follows b in semantic-version precedence.
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

// True when candidate is a valid version that follows current (an invalid one never does).
bool isNewerVersion(std::string_view candidate, std::string_view current);

}  // namespace orbisk::updater
