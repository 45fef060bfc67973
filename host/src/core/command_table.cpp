/*
 * Takes a call from its name and raw JSON to a CommandOutcome. dispatch finds the command, decodes
 * the declared arguments one by one against their TypeSpec trees, and runs the body only once they
 * have all passed. decodeValue and decodeRecord call each other to follow nested shapes and build
 * a fresh, normalised value instead of changing the input. Decoding faults travel up as
 * BridgeError, gaining their location at each level, and dispatch turns them, like the standard
 * exceptions of a body, into error text.
 */
#include "core/command_table.hpp"

#include <cmath>

#include "core/studio_error.hpp"

namespace orbisk {

namespace types {
namespace {
TypeRef make(TypeSpec::Kind kind) {
    auto shape = std::make_shared<TypeSpec>();
    shape->kind = kind;
    return shape;
}
}  // namespace

TypeRef string() {
    // Built on first use and then shared by all callers; this works because a TypeRef points to a
    // const TypeSpec. The other scalar shapes do the same.
    static const TypeRef shape = make(TypeSpec::Kind::String);
    return shape;
}
TypeRef boolean() {
    static const TypeRef shape = make(TypeSpec::Kind::Boolean);
    return shape;
}
TypeRef unsignedInteger() {
    static const TypeRef shape = make(TypeSpec::Kind::UnsignedInteger);
    return shape;
}
TypeRef number() {
    static const TypeRef shape = make(TypeSpec::Kind::Number);
    return shape;
}
TypeRef arrayOf(TypeRef element) {
    auto shape = std::make_shared<TypeSpec>();
    shape->kind = TypeSpec::Kind::Array;
    // Must not be null: decodeValue dereferences it for each item of an array.
    shape->element = std::move(element);
    return shape;
}
TypeRef record(std::string name, std::vector<FieldSpec> fields) {
    auto shape = std::make_shared<TypeSpec>();
    shape->kind = TypeSpec::Kind::Record;
    shape->recordName = std::move(name);
    shape->fields = std::move(fields);
    return shape;
}
// The last two members decide what happens when the field is missing: here there is neither a
// default nor leave to be absent, so decodeRecord refuses the record.
FieldSpec field(std::string name, TypeRef type) { return FieldSpec{std::move(name), std::move(type), std::nullopt, false}; }
FieldSpec fieldWithDefault(std::string name, TypeRef type, Json defaultValue) {
    return FieldSpec{std::move(name), std::move(type), std::move(defaultValue), false};
}
FieldSpec optionalField(std::string name, TypeRef type) { return FieldSpec{std::move(name), std::move(type), std::nullopt, true}; }
}  // namespace types

namespace {

const char* jsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a floating-point number";
        default: return value.get<std::int64_t>() < 0 ? "a negative integer" : "an integer";
    }
}

std::string expectedName(const TypeSpec& type) {
    switch (type.kind) {
        case TypeSpec::Kind::String: return "a string";
        case TypeSpec::Kind::Boolean: return "a boolean";
        case TypeSpec::Kind::UnsignedInteger: return "an unsigned integer";
        case TypeSpec::Kind::Number: return "a number";
        case TypeSpec::Kind::Array: return "an array";
        case TypeSpec::Kind::Record: return "record " + type.recordName;
    }
    return "a value";
}

[[noreturn]] void wrongType(const TypeSpec& type, const Json& value) {
    throw BridgeError(std::string("invalid type: ") + jsonKindName(value) + ", expected " + expectedName(type));
}

Json decodeRecord(const TypeSpec& type, const Json& value) {
    if (!value.is_object() && !value.is_array()) wrongType(type, value);
    // Only too many items are an error. A shorter array leaves its trailing fields missing, and
    // the loop below treats them like keys missing from an object: for fields a and b, with b
    // defaulting to 5, [1] becomes {a: 1, b: 5}.
    if (value.is_array() && value.size() > type.fields.size()) {
        throw BridgeError("invalid length " + std::to_string(value.size()) + ", expected at most " +
                          std::to_string(type.fields.size()) + " fields of record " + type.recordName);
    }
    // Filled from the declared fields only, so unknown keys of the input are dropped silently and
    // the result follows declaration order.
    Json out = Json::object();
    for (std::size_t i = 0; i < type.fields.size(); ++i) {
        const FieldSpec& f = type.fields[i];
        // An object names its fields; an array gives them in declaration order.
        const Json* given = nullptr;
        if (value.is_object()) {
            if (auto it = value.find(f.name); it != value.end()) given = &*it;
        } else if (i < value.size()) {
            given = &value[i];
        }
        // An explicit null counts as missing where the field has a default or may be absent. For a
        // required field it stays, and decodeValue refuses it, since no kind accepts null.
        if (given && given->is_null() && (f.defaultValue || f.mayBeAbsent)) given = nullptr;
        if (given) {
            try {
                out[f.name] = decodeValue(*f.type, *given);
            } catch (const BridgeError& e) {
                // Each level puts its own place in front, so a nested fault reads like "field
                // `tags`: element 2: invalid type: null, expected a string".
                throw BridgeError("field `" + f.name + "`: " + e.what());
            }
        } else if (f.defaultValue) {
            // The default is copied as it stands, without passing through decodeValue, so it must
            // already have the normalised form of the field's type.
            out[f.name] = *f.defaultValue;
        } else if (!f.mayBeAbsent) {
            throw BridgeError("missing field `" + f.name + "`");
        }
    }
    return out;
}

}  // namespace

Json decodeValue(const TypeSpec& type, const Json& value) {
    switch (type.kind) {
        case TypeSpec::Kind::String:
            if (!value.is_string()) wrongType(type, value);
            return value;
        case TypeSpec::Kind::Boolean:
            if (!value.is_boolean()) wrongType(type, value);
            return value;
        case TypeSpec::Kind::UnsignedInteger:
            // JSON integers may be stored as signed or unsigned, so a signed value is accepted if
            // it is not negative. A float is refused even when whole: 3 passes, 3.0 and -1 do not.
            if (!value.is_number_integer() || (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0)) {
                wrongType(type, value);
            }
            // Stored again as unsigned, so that a body sees one representation whichever way the
            // number came in.
            return Json(value.get<std::uint64_t>());
        case TypeSpec::Kind::Number:
            // The kind is tested first because get<double>() on a non-number throws the JSON
            // library's own exception, which the BridgeError handlers would not catch. Integers
            // come out as doubles, so those beyond 2^53 may be rounded.
            if (!value.is_number() || !std::isfinite(value.get<double>())) wrongType(type, value);
            return Json(value.get<double>());
        case TypeSpec::Kind::Array: {
            if (!value.is_array()) wrongType(type, value);
            Json out = Json::array();
            for (std::size_t i = 0; i < value.size(); ++i) {
                try {
                    out.push_back(decodeValue(*type.element, value[i]));
                } catch (const BridgeError& e) {
                    throw BridgeError("element " + std::to_string(i) + ": " + e.what());
                }
            }
            return out;
        }
        case TypeSpec::Kind::Record: return decodeRecord(type, value);
    }
    wrongType(type, value);
}

void CommandTable::add(Command command) {
    // A copy, because the command is moved into the map in the same call that needs its name as
    // the key.
    std::string name = command.name;
    if (commands_.contains(name)) throw std::logic_error("command " + name + " is registered twice");
    commands_.emplace(std::move(name), std::move(command));
}

const Command* CommandTable::find(const std::string& name) const {
    auto it = commands_.find(name);
    // Map nodes stay in place, so the pointer remains valid when more commands are added.
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted and not in order of registration.
    for (const auto& [name, command] : commands_) out.push_back(name);
    return out;
}

CommandOutcome CommandTable::dispatch(const std::string& name, const Json& rawArguments) const {
    CommandContext unwatched;
    return dispatch(name, rawArguments, unwatched);
}

CommandOutcome CommandTable::dispatch(const std::string& name, const Json& rawArguments, CommandContext& context) const {
    // ok starts as false, so the early returns below only have to fill in the error.
    CommandOutcome outcome;
    const Command* command = find(name);
    if (!command) {
        outcome.error = "command " + name + " not found";
        return outcome;
    }
    Json decoded = Json::object();
    // A command that declares no arguments accepts anything here, null included, and its body
    // receives an empty object.
    if (!command->arguments.empty() && !rawArguments.is_object()) {
        outcome.error = "command " + name + " expects its arguments as an object, not " + jsonKindName(rawArguments);
        return outcome;
    }
    // Stops at the first bad argument. Keys that the command does not declare are ignored. A
    // declared key must be present, since defaults exist only for the fields of a record.
    for (const ArgumentSpec& argument : command->arguments) {
        auto it = rawArguments.find(argument.key);
        if (it == rawArguments.end()) {
            outcome.error = "invalid args `" + argument.key + "` for command `" + name + "`: command " + name +
                            " missing required key " + argument.key;
            return outcome;
        }
        try {
            decoded[argument.key] = decodeValue(*argument.type, *it);
        } catch (const BridgeError& e) {
            outcome.error = "invalid args `" + argument.key + "` for command `" + name + "`: " + e.what();
            return outcome;
        }
    }
    // The order of the handlers matters: CommandCancelled and StudioError both derive from
    // std::exception, so the general handler placed first would report a cancellation as a
    // filesystem error.
    try {
        outcome.value = command->run(decoded, context);
        // Set only after the body has returned, so a throw leaves the outcome marked as failed.
        outcome.ok = true;
    } catch (const CommandCancelled&) {
        outcome.error = kCancelledText;
    } catch (const StudioError& e) {
        outcome.error = e.text();
    } catch (const std::exception& e) {
        // Nothing but a StudioError may cross the bridge; anything unforeseen is reported as one.
        outcome.error = StudioError::filesystem(e.what()).text();
    }
    return outcome;
}

}  // namespace orbisk
