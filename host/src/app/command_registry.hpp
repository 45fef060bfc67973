#pragma once
// The application layer: the one place that knows every feature folder and registers its commands.
#include "core/command_table.hpp"

namespace orbisk {

// The full table the application registers. Throws std::logic_error when two units claim one name.
CommandTable buildCommandTable();

}  // namespace orbisk
