// What the prompt answers. Calls of the memory and code builtins get the replies of a machine monitor.
#pragma once

#include "kernel/script/value.h"

// Logs the print form of a value, and nothing for nil.
void command_log_es_value(const EsValue& value);

// Logs the reply to a line that was one successful call of `name`.
void es_log_call_feedback(ek::string_view name, EsValues args, const EsValue& result);
