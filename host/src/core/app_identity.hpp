#pragma once
// Application identity, fixed at build time.
namespace orbisk::identity {

inline constexpr const char* kProductName = "Orbisk Studio";
inline constexpr const char* kVersion = "1.3.4";
inline constexpr const char* kDescription = "Offline-first virtual tour and VR experience builder";
inline constexpr const char* kApplicationId = "app.orbisk.studio";
inline constexpr const char* kPlatform = "linux";

}  // namespace orbisk::identity
