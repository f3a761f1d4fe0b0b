// The text form of values, and the building of strings whose size a script decides.
#pragma once

#include "rosk/value.h"

namespace eskarn::ruby {

class ContainerPath;

// Running out of memory is an ordinary error here.
class TextBuilder {
public:
    void add(ek::string_view piece);
    void addValue(const RubyValue& value, const ContainerPath* outer = nullptr);
    void addJoined(const RubyValue::Array& values, ek::string_view separator,
                   const ContainerPath* outer = nullptr);

    ek::string_view view() const noexcept { return text.view(); }
    RubyValue finish() noexcept { return ek::move(text); }

private:
    void addArray(const RubyValue::Array& array, const ContainerPath* outer);
    void addMap(const RubyValue::Map& map, const ContainerPath* outer);

    ek::shared_string text;
};

// The text form as a string value.
RubyValue textOf(const RubyValue& value);

// Copies of a text that a script has made, and for which there may be no room.
RubyValue stringValue(ek::string_view text);
ek::string plainString(ek::string_view text);

[[noreturn]] void failStringMemory();

}  // namespace eskarn::ruby
