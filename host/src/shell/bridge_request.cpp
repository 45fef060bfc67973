/*
 * Turns one message text into a typed request or an error text, with the cheap checks on size and
 * nesting ahead of the parse. The parsed object is then matched against the three kinds, and a
 * missing or mistyped field ends in the same general error.
 */
#include "shell/bridge_request.hpp"

namespace orbisk::shell {
namespace {

constexpr const char* kUnreadable = "the bridge could not read this call";

// An absent or null id gives an empty string, while an unusable type such as true gives nullopt.
// The integer 7 and the string "7" end up as the same id.
std::optional<std::string> idOf(const Json& request) {
    auto it = request.find("id");
    if (it == request.end() || it->is_null()) return std::string();
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    return std::nullopt;
}

std::string sizeText(std::size_t bytes) {
    // Only whole mebibytes are shortened: 1 << 30 gives "1024 MiB", 1500000 gives "1500000 bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// Tracks brackets only and does not check that they match: {"a":[1,"]"]} gives 2, since the
// bracket inside the string is skipped. A surplus closing bracket is ignored, so the unsigned
// depth cannot wrap.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

BridgeReading readBridgeRequest(std::string_view text, const BridgeLimits& limits) {
    BridgeReading reading;
    if (text.size() > limits.maxBytes) {
        reading.error = "the bridge refused this call: it is larger than " + sizeText(limits.maxBytes);
        return reading;
    }
    // The envelope is one level; the arguments get the rest.
    if (jsonNestingDepth(text, limits.maxNesting + 1) > limits.maxNesting + 1) {
        // With the default limit of 128, a text 129 levels deep still passes and one of 130 is
        // refused.
        reading.error = "the bridge refused this call: its arguments are nested more than " +
                        std::to_string(limits.maxNesting) + " levels deep";
        return reading;
    }
    // Exceptions are off, so bad JSON yields a discarded value, which also fails the object test.
    Json request = Json::parse(text, nullptr, false);
    if (!request.is_object()) {
        reading.error = kUnreadable;
        return reading;
    }
    auto text_of = [&request](const char* key) -> const std::string* {
        auto it = request.find(key);
        return it != request.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* kind = text_of("kind");
    std::optional<std::string> id = idOf(request);
    BridgeRequest out;
    // Moving the arguments out leaves the other members alone, so the pointer in kind stays valid.
    if (auto args = request.find("args"); args != request.end()) out.arguments = std::move(*args);
    if (kind && *kind == "invoke" && text_of("command") && id) {
        out.kind = BridgeRequest::Kind::Invoke;
        out.command = *text_of("command");
        out.id = *id;
    } else if (kind && *kind == "plugin" && text_of("group") && text_of("operation")) {
        out.kind = BridgeRequest::Kind::Plugin;
        out.group = *text_of("group");
        out.operation = *text_of("operation");
    } else if (kind && *kind == "cancel" && id && !id->empty()) {
        // An empty id is refused here though invoke accepts it, because it would name no call.
        out.kind = BridgeRequest::Kind::Cancel;
        out.id = *id;
    } else {
        reading.error = kUnreadable;
        return reading;
    }
    reading.request = std::move(out);
    return reading;
}

}  // namespace orbisk::shell
