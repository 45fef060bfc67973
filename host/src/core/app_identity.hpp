#pragma once
// Application identity, fixed at build time. kVersion is the one place the version is written;
// everything that needs its numbers takes them from kVersionParts.
namespace orbisk::identity {

inline constexpr const char* kProductName = "Orbisk Studio";
inline constexpr const char* kVersion = "1.3.4";
inline constexpr const char* kDescription = "Offline-first virtual tour and VR experience builder";
inline constexpr const char* kApplicationId = "app.orbisk.studio";
inline constexpr const char* kPlatform = "linux";

struct VersionParts {
    unsigned major = 0, minor = 0, patch = 0;
    bool valid = false;
};

// "<major>.<minor>.<patch>" with nothing after it; anything else is not valid.
constexpr VersionParts parseVersionParts(const char* text) {
    VersionParts parts;
    unsigned* fields[] = {&parts.major, &parts.minor, &parts.patch};
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        if (*at < '0' || *at > '9') return parts;
        while (*at >= '0' && *at <= '9') *fields[i] = *fields[i] * 10 + static_cast<unsigned>(*at++ - '0');
        if (i < 2 && *at++ != '.') return parts;
    }
    parts.valid = *at == '\0';
    return parts;
}

inline constexpr VersionParts kVersionParts = parseVersionParts(kVersion);
static_assert(kVersionParts.valid, "kVersion must be a plain major.minor.patch version");

}  // namespace orbisk::identity
