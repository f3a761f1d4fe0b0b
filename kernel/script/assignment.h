// Assignments, and declarations with "local" or "native".
#pragma once

#include "kernel/script/source.h"

// Decided from the tokens alone, so that no key is evaluated for a statement that turns out to be a call.
bool es_is_assignment(EsLine& line);

// Runs a line for which `es_is_assignment` holds.
bool es_execute_assignment(const EsLineContext& context, const EsLine& line);

// Stores name[keys...] = value, making the variable and the containers on the way when they are missing.
// `invalid_message` is reported when the keys lead nowhere.
bool es_assign_element(const EsLineContext& context, EsScope scope, EsSymbol& name, EsValues keys,
                       EsValue value, const char* invalid_message);
