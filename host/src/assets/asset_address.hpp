#pragma once
// The file-address scheme's rule without any window: which local path an address names.
// Its Range requests follow the shared HTTP rules (net/http_request.hpp).
#include <optional>
#include <string>

namespace orbisk {

inline constexpr const char* kAssetScheme = "orbisk-asset";

// The local path of "orbisk-asset://localhost/<percent-encoded absolute path>" (query and fragment
// dropped); nullopt for another host, a malformed escape or an encoded NUL.
std::optional<std::string> assetPathFromAddress(const std::string& address);

}  // namespace orbisk
