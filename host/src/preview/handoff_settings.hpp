#pragma once
// Deployment settings of the browser hand-off: the outside addresses that open_in_browser may give
// to the system's opener, each a prefix matched byte for byte. Change them here, and only here.
#include <array>
#include <string_view>

namespace orbisk::settings {

inline constexpr std::array<std::string_view, 5> kBrowserAddressPrefixes = {
    "https://tours.orbisk.app/",    // tour pages of the publishing service
    "https://orbisk.app/",          // the product web site
    "https://www.orbisk.app/",      // the same on its www. host
    "https://wa.me/",               // WhatsApp click-to-chat
    "mailto:support@orbisk.app?",   // the product's contact address
};

// The program that opens an address in the user's browser or mail program. The environment variable
// replaces it (the tests point it at a recorder, so that no real browser starts).
inline constexpr const char* kBrowserOpener = "xdg-open";
inline constexpr const char* kBrowserOpenerVariable = "ORBISK_BROWSER_OPENER";

}  // namespace orbisk::settings
