/*
 * Turns a file address into a local path by matching a fixed prefix and percent-decoding what
 * follows; any other prefix gives nullopt.
 */
#include "assets/asset_address.hpp"

#include <string_view>

#include "net/http_request.hpp"

namespace orbisk {

std::optional<std::string> assetPathFromAddress(const std::string& address) {
    const std::string prefix = std::string(kAssetScheme) + "://localhost/";
    if (address.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return percentDecodePath(std::string_view(address).substr(prefix.size() - 1));  // keep the leading '/'
}

}  // namespace orbisk
