// Counts open brackets of each kind. A closing bracket that matches nothing is ignored.
#pragma once

#include <stddef.h>

namespace eskarn::script {

class BracketDepths {
public:
    bool allClosed() const { return round_ == 0 && square_ == 0 && curly_ == 0; }

    void count(char byte) {
        switch (byte) {
            case '(': ++round_; break;
            case '[': ++square_; break;
            case '{': ++curly_; break;
            case ')': round_ -= round_ != 0; break;
            case ']': square_ -= square_ != 0; break;
            case '}': curly_ -= curly_ != 0; break;
        }
    }

private:
    size_t round_ = 0;
    size_t square_ = 0;
    size_t curly_ = 0;
};

}  // namespace eskarn::script
