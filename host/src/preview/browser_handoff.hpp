#pragma once
// Handing an address to the system browser, only for addresses on the allow list.
#include <string>

#include "core/command_table.hpp"

namespace orbisk {

// A local preview address (http://127.0.0.1:<port> and plain path characters) or an outside address
// under one of the configured prefixes without spaces, controls or characters that break out of a link.
bool isAllowedBrowserAddress(const std::string& address);

// Starts the opener with the address as its only argument and does not wait for it.
// Throws StudioError (Filesystem) for a refused address or when the opener cannot be started.
void openInBrowser(const std::string& address);

}  // namespace orbisk
