#pragma once
// Reading one message from the page script into a request, before anything acts on it.
//
// A message is JSON text: {kind: "invoke", command, args, id?}, {kind: "plugin", group, operation,
// args} or {kind: "cancel", id}. Text over kMaxBridgeMessageBytes or nested deeper than
// kMaxBridgeNesting is refused before it is parsed, so no tree is built (and later copied,
// decoded or printed level by level) from it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_table.hpp"

namespace orbisk::shell {

// Generous for the biggest import (a video as base64), far below what would exhaust memory once parsed.
inline constexpr std::size_t kMaxBridgeMessageBytes = std::size_t{1} << 30;
// Command arguments are records of records a few levels deep; a tour document travels as text.
inline constexpr std::size_t kMaxBridgeNesting = 128;

struct BridgeRequest {
    enum class Kind { Invoke, Plugin, Cancel } kind = Kind::Invoke;
    std::string id;        // invoke (optional) and cancel
    std::string command;   // invoke
    std::string group;     // plugin
    std::string operation; // plugin
    Json arguments;        // invoke and plugin; null when not given
};

struct BridgeReading {
    std::optional<BridgeRequest> request;
    std::string error;  // the plain text the page's promise rejects with, when there is no request
};

struct BridgeLimits {
    std::size_t maxBytes = kMaxBridgeMessageBytes;
    std::size_t maxNesting = kMaxBridgeNesting;
};

BridgeReading readBridgeRequest(std::string_view text, const BridgeLimits& limits = {});

// The deepest nesting of arrays and objects in JSON text (strings skipped), without parsing it.
// Stops counting once past `limit`.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit);

}  // namespace orbisk::shell
