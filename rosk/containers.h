// Reading and writing the elements of arrays and maps. Arrays count from 0; every map key is a text.
#pragma once

#include "rosk/program.h"

namespace eskarn::ruby {

// The text form of a scalar, so 1 and "1" are one key and 1.0 is another. Throws for any other kind.
ek::shared_string valueKeyString(const RubyValue& key);

// Null when there is no such entry.
const RubyValue* findMapValue(const RubyValue::Map& map, const RubyValue& key);

// The entry's value, to assign through; a missing entry is appended as nil.
RubyValue& setMapValue(RubyValue::Map& map, const RubyValue& key);

// container[index]: nil past the end or for a missing key.
RubyValue indexValue(const RubyValue& container, const RubyValue& index, const Program& program,
                     uint32_t line);

// What table_set does. An array grows to reach the index, filled with nil.
void setElement(const RubyValue& container, const RubyValue& key, const RubyValue& value);

}  // namespace eskarn::ruby
