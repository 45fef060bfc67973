#pragma once
// The command table: every host command by name, with the shapes of its arguments.
// The bridge decodes arguments against these shapes before a command runs, so a command
// only ever sees complete, well-typed, normalised arguments (records as objects, defaults filled).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_context.hpp"

namespace orbisk {

using Json = nlohmann::ordered_json;

struct TypeSpec;
using TypeRef = std::shared_ptr<const TypeSpec>;

struct FieldSpec {
    std::string name;
    TypeRef type;
    std::optional<Json> defaultValue;  // used when the field is missing
    bool mayBeAbsent = false;          // missing and no default: the field is left out
};

struct TypeSpec {
    enum class Kind { String, Boolean, UnsignedInteger, Number, Array, Record } kind;
    TypeRef element;                 // Array
    std::string recordName;          // Record
    std::vector<FieldSpec> fields;   // Record, in declaration order
};

namespace types {
TypeRef string();
TypeRef boolean();
TypeRef unsignedInteger();
TypeRef number();  // any finite JSON number, read as a double
TypeRef arrayOf(TypeRef element);
TypeRef record(std::string name, std::vector<FieldSpec> fields);
FieldSpec field(std::string name, TypeRef type);
FieldSpec fieldWithDefault(std::string name, TypeRef type, Json defaultValue);
FieldSpec optionalField(std::string name, TypeRef type);
}  // namespace types

struct ArgumentSpec {
    std::string key;
    TypeRef type;
};

// The body of a command. It receives the decoded arguments as an object keyed by argument key,
// throws StudioError on failure and returns the result (null for none). A body that reports
// progress or can stop early also takes the CommandContext (core/command_context.hpp).
class CommandBody {
public:
    CommandBody() = default;
    template <class F>
        requires std::is_invocable_r_v<Json, F&, const Json&, CommandContext&>
    CommandBody(F body) : run_(std::move(body)) {}
    template <class F>
        requires(!std::is_invocable_v<F&, const Json&, CommandContext&> && std::is_invocable_r_v<Json, F&, const Json&>)
    CommandBody(F body) : run_([body = std::move(body)](const Json& arguments, CommandContext&) mutable { return body(arguments); }) {}

    Json operator()(const Json& arguments, CommandContext& context) const { return run_(arguments, context); }
    explicit operator bool() const { return static_cast<bool>(run_); }

private:
    std::function<Json(const Json&, CommandContext&)> run_;
};

struct Command {
    std::string name;
    std::vector<ArgumentSpec> arguments;
    CommandBody run;
};

// The answer to one call: a JSON value, or the plain error text.
struct CommandOutcome {
    bool ok = false;
    Json value;
    std::string error;
};

class CommandTable {
public:
    // Throws std::logic_error when the name is already registered: two units claiming one name
    // is a programming fault, found at start-up.
    void add(Command command);
    const Command* find(const std::string& name) const;
    std::vector<std::string> names() const;

    // Runs one call as the bridge does: unknown names and undecodable arguments are
    // refused before any command runs; a StudioError becomes its text, a cancellation kCancelledText.
    CommandOutcome dispatch(const std::string& name, const Json& rawArguments, CommandContext& context) const;
    // The same with a context nobody watches.
    CommandOutcome dispatch(const std::string& name, const Json& rawArguments) const;

private:
    std::map<std::string, Command> commands_;
};

// Decoding failure of the bridge itself (never a StudioError).
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decoded value of one argument against its shape; throws BridgeError with a reason.
Json decodeValue(const TypeSpec& type, const Json& value);

}  // namespace orbisk
