/*
 * Checks how the text of a page's call becomes either a typed request or an error string. Raw JSON
 * goes straight into readBridgeRequest, and the tests then look at the filled request or the exact
 * wording of the error, so rewording a message breaks them. Arguments for the limit tests are
 * wrapped in an otherwise valid invoke call, so that a refusal can be put down to the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/bridge_request.hpp"

using namespace orbisk;
using namespace orbisk::shell;

namespace {

// nested(3) gives [[[]]], valid JSON whose innermost array is empty.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The args text is pasted in as raw JSON, so a string argument has to bring its own quotes.
std::string invokeWith(const std::string& args) { return R"({"kind":"invoke","command":"c","args":)" + args + "}"; }

}  // namespace

TEST(BridgeRequest, ReadsTheThreeKindsOfCall) {
    auto invoke = readBridgeRequest(R"({"kind":"invoke","id":"p-1","command":"save","args":{"a":[1]}})");
    ASSERT_TRUE(invoke.request);
    EXPECT_EQ(invoke.request->kind, BridgeRequest::Kind::Invoke);
    EXPECT_EQ(invoke.request->id, "p-1");
    EXPECT_EQ(invoke.request->command, "save");
    EXPECT_EQ(invoke.request->arguments.dump(), R"({"a":[1]})");

    // Older pages send no id.
    auto plain = readBridgeRequest(R"({"kind":"invoke","command":"get_app_info"})");
    ASSERT_TRUE(plain.request);
    EXPECT_EQ(plain.request->id, "");
    EXPECT_TRUE(plain.request->arguments.is_null());

    auto plugin = readBridgeRequest(R"({"kind":"plugin","group":"dialog","operation":"open","args":null})");
    ASSERT_TRUE(plugin.request);
    EXPECT_EQ(plugin.request->group, "dialog");
    EXPECT_EQ(plugin.request->operation, "open");

    auto cancel = readBridgeRequest(R"({"kind":"cancel","id":"p-1"})");
    ASSERT_TRUE(cancel.request);
    EXPECT_EQ(cancel.request->kind, BridgeRequest::Kind::Cancel);
    EXPECT_EQ(cancel.request->id, "p-1");

    // These fail for different reasons, such as a missing command, an object as id or an unknown
    // kind, yet share one message.
    for (const char* unreadable : {"", "not json", "[]", R"({"kind":"invoke"})", R"({"kind":"cancel"})",
                                   R"({"kind":"invoke","command":"c","id":{}})", R"({"kind":"other"})"}) {
        auto reading = readBridgeRequest(unreadable);
        EXPECT_FALSE(reading.request) << unreadable;
        EXPECT_EQ(reading.error, "the bridge could not read this call") << unreadable;
    }
}

// Nesting is counted before parsing, so a message 50,000 levels deep is refused with a plain
// text instead of being built into a tree (and overflowing the stack when copied).
TEST(BridgeRequest, RefusesOverDeepArgumentsBeforeParsing) {
    // The call object adds a level of its own, yet arguments nested exactly to the limit must
    // pass.
    EXPECT_TRUE(readBridgeRequest(invokeWith(nested(kMaxBridgeNesting))).request);
    for (std::size_t depth : {kMaxBridgeNesting + 1, std::size_t{50000}}) {
        auto reading = readBridgeRequest(invokeWith(nested(depth)));
        EXPECT_FALSE(reading.request) << depth;
        EXPECT_EQ(reading.error, "the bridge refused this call: its arguments are nested more than 128 levels deep");
    }
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    const std::string inString = "\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"";
    EXPECT_TRUE(readBridgeRequest(invokeWith("{\"name\":" + inString + "}")).request);
    // Outer object, array and inner object make 3; the quoted brackets and the shallower sibling
    // object add nothing.
    EXPECT_EQ(jsonNestingDepth(R"({"a":[{"b":"]]]"}],"c":{}})", 100), 3u);
}

TEST(BridgeRequest, RefusesOverLargeMessages) {
    // The wrapper and the quotes take 41 bytes, so 900 letters make 941 and pass, while 1000 make
    // 1041 and fail.
    const BridgeLimits small{1000, kMaxBridgeNesting};
    EXPECT_TRUE(readBridgeRequest(invokeWith("\"" + std::string(900, 'a') + "\""), small).request);
    auto reading = readBridgeRequest(invokeWith("\"" + std::string(1000, 'a') + "\""), small);
    EXPECT_FALSE(reading.request);
    EXPECT_EQ(reading.error, "the bridge refused this call: it is larger than 1000 bytes");
}
