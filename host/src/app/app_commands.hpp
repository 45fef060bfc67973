/*
 * Declares the application information answer and the registration of its command.
 */
#pragma once
#include "core/command_table.hpp"

namespace orbisk {

Json appInfo();
void registerAppCommands(CommandTable& table);

}  // namespace orbisk
