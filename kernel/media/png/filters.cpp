// Undoing the row filters.
#include "kernel/media/png/filters.h"

namespace ek::png {
namespace {

// Rebuilds a row by adding to each stored byte the prediction its filter makes from the bytes to
// the left, above and above left. unfilter_row_to() picks the predictor, and add_predictions() is
// instantiated for each one, which keeps the choice out of the loop. Work must go from left to
// right, because predictions use output bytes already written.
int distance(int difference) {
    return difference < 0 ? -difference : difference;
}

// The neighbour nearest to left + above - corner. Written as selections, because on a photograph no branch
// could be predicted.
int paeth(int left, int above, int corner) {
    const int from_left = distance(above - corner);
    const int from_above = distance(left - corner);
    const int from_corner = distance(left + above - 2 * corner);
    // Ties must fall as they did in the encoder: left first, then above, then corner. Left 11,
    // above 8 and corner 10 give distances 2, 1 and 1, hence 8.
    const int runner_up = from_above <= from_corner ? above : corner;
    const int runner_up_distance = from_above <= from_corner ? from_above : from_corner;
    return from_left <= runner_up_distance ? left : runner_up;
}

template <class Predictor>
void add_predictions(uint8_t* out, const uint8_t* row, const uint8_t* previous, size_t size, size_t unit,
                     Predictor predict) {
    // The first pixel has no left neighbour, so zeros stand in. Sums wrap to a byte: 250 + 10 is
    // stored as 4.
    for (size_t i = 0; i < unit; ++i) out[i] = row[i] + predict(0, previous[i], 0);
    for (size_t i = unit; i < size; ++i)
        out[i] = row[i] + predict(out[i - unit], previous[i], previous[i - unit]);
}

}  // namespace

bool unfilter_row_to(Filter filter, uint8_t* out, const uint8_t* row, const uint8_t* previous, size_t size,
                     size_t unit) {
    const auto undo = [&](auto predict) {
        add_predictions(out, row, previous, size, unit, predict);
        return true;
    };
    switch (filter) {
        case Filter::kNone: return undo([](int, int, int) { return 0; });
        case Filter::kSub: return undo([](int left, int, int) { return left; });
        case Filter::kUp: return undo([](int, int above, int) { return above; });
        case Filter::kAverage: return undo([](int left, int above, int) { return (left + above) / 2; });
        case Filter::kPaeth:
            return undo([](int left, int above, int corner) { return paeth(left, above, corner); });
    }
    return false;
}

}  // namespace ek::png
