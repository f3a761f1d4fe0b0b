// The decay task: one function that advances by a statement after each statement of the rest of the program.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/value.h"

// Makes a call of a decay function the task, in place of any other. Nothing of it runs yet.
bool es_schedule_decay_task(const EsLineContext& context, const EsValue& function, EsValues args);

// Ends the task. A turn that is under way still finishes its statement.
void es_clear_decay_task();

// Gives the task a turn, unless there is none or the finished statement was its own. An error in the turn is
// printed and ends only the task.
void es_finish_executed_statement();
