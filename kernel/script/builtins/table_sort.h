// The order in which table.sort leaves values.
//
// Scripts see the order of an exchange sort: for each place from the first, every later value that is
// smaller than the one in that place is swapped into it. Numbers of different kinds can be equal (1, 1.0 and
// true), and where they end up shows, as does how far the sort gets before a pair that cannot be compared.
// Everything here gives exactly that order, in n log n steps for all but a rare kind of input.
#pragma once

#include "kernel/script/value.h"

enum class EsSortOutcome { Sorted, Incomparable, OutOfMemory };

// When some pair cannot be compared, the items are left as far as the exchange sort got before it met one.
EsSortOutcome es_sort_values(ek::vector<EsValue>& items);

// The exchange sort itself, in n squared steps: the order that es_sort_values gives, and its fallback.
// False when it stops at a pair that cannot be compared.
bool es_exchange_sort(ek::vector<EsValue>& items);
