#pragma once
// Deployment settings fixed at build time. host/CMakeLists.txt passes them as compile definitions
// from its cache variables (ORBISK_UPDATE_HOST, ORBISK_UPDATE_PUBLIC_KEY, ORBISK_UPDATER_TEST_HOOKS);
// the fallbacks below only serve a compiler that runs without them.
#include <string>

#ifndef ORBISK_UPDATE_HOST
#define ORBISK_UPDATE_HOST "orbisk.app"
#endif
#ifndef ORBISK_UPDATE_PUBLIC_KEY
#define ORBISK_UPDATE_PUBLIC_KEY ""
#endif
#ifndef ORBISK_UPDATER_TEST_HOOKS
#define ORBISK_UPDATER_TEST_HOOKS 0
#endif

namespace orbisk::deployment {

// The product's web site, which serves the release manifest.
inline constexpr const char* kUpdateHost = ORBISK_UPDATE_HOST;
inline constexpr const char* kUpdatePath = "/updates/latest.json";
// The minisign public key that update signatures must verify against: the base64 text of the whole
// public key file (152 characters). Empty turns the self-update off: nothing can be verified.
inline constexpr const char* kUpdatePublicKey = ORBISK_UPDATE_PUBLIC_KEY;
// Lets a window started with --automation take the endpoint and key from ORBISK_UPDATE_ENDPOINT and
// ORBISK_UPDATE_PUBLIC_KEY, and plain http from 127.0.0.1, so the desktop tests can serve releases
// locally. Release builds configure with -DORBISK_UPDATER_TEST_HOOKS=OFF.
inline constexpr bool kUpdaterTestHooks = ORBISK_UPDATER_TEST_HOOKS != 0;

inline std::string updateEndpoint() { return std::string("https://") + kUpdateHost + kUpdatePath; }

}  // namespace orbisk::deployment
