// What indexing needs to know about the tables that `io.open` and `io.popen` return.
#pragma once

#include "kernel/script/table.h"

// When `table` stands for an io handle and `key` names one of its methods: the value to bind that method to.
// Otherwise null.
const EsValue* es_io_method_receiver(EsTable& table, const EsValue& key);
