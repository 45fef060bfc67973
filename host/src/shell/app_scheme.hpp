#pragma once
// The application scheme: orbisk://app/<path> serves the embedded editor files.
#include <webkit2/webkit2.h>

namespace orbisk::shell {

inline constexpr const char* kAppScheme = "orbisk";
inline constexpr const char* kStartPage = "orbisk://app/index.html";

void registerAppScheme(WebKitWebContext* context);

}  // namespace orbisk::shell
