// The sampling grid along one axis (grid.h) on worked examples: the edge
// code of every position of a clamped axis, and the band of every position
// of a periodic one.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grid.h"

namespace {

using mexconv::index_t;

struct clamped_case {
  const char *what;
  // The end is exclusive: -3, 2, 8 visits -3, -1, 1, 3, 5 and 7, hence six codes.
  int first, step, end, kern_n, large_n;
  std::vector<int> codes; // per position: 0 interior, else the edge code
};

// In the first case position 0 puts the 3-tap window at -1, which gives code -2; position 4 puts
// it at 3, the last place it fits, which already gives 1.
const clamped_case clamped_cases[] = {
    {"3 taps over 6 samples", 0, 1, 6, 3, 6, {-2, -1, 0, 0, 1, 2}},
    {"step 2 from before the array", -3, 2, 8, 3, 6, {-5, -3, -1, 0, 2, 4}},
    {"an even kernel reaches further low", 0, 1, 6, 4, 6, {-3, -2, -1, 0, 1, 2}},
    {"one tap: no edge inside the array", -1, 1, 6, 1, 5, {-2, 0, 0, 0, 0, 0, 1}},
    {"a kernel as wide as the array: low first, then high", 0, 1, 3, 3, 3, {-2, -1, 2}},
    {"an empty grid", 4, 1, 4, 3, 6, {}},
};

TEST(Grid, ClampedAxisGivesEachPositionItsEdgeCode) {
  for (const clamped_case &c : clamped_cases) {
    const mexconv::clamped_axis a =
        mexconv::clamped_axis_of(c.first, c.step, c.end, c.kern_n, c.large_n);
    std::vector<int> codes;
    for (index_t i = 0; i < a.count; ++i)
      codes.push_back(i < a.low_end ? a.low_code(i) : i < a.high_begin ? 0 : a.high_code(i));
    // Comparing whole vectors also checks the axis's count, so the empty grid must yield no
    // positions.
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

struct periodic_case {
  const char *what;
  int first, step, end, kern_n, period;
  std::string bands; // per position: l(ow), i(nterior), h(igh)
};

// With 3 taps and period 6, positions 1 to 4 keep their window within samples 0 to 5. With 7 taps
// and period 4, position 3 starts its window at 0 but runs past the end, so it is high.
const periodic_case periodic_cases[] = {
    {"3 taps, past both ends", -2, 1, 8, 3, 6, "llliiiihhh"},
    {"step 3", -5, 3, 12, 3, 6, "lliihh"},
    {"a kernel longer than the period wraps from 0 on", 0, 1, 4, 7, 4, "lllh"},
};

TEST(Grid, PeriodicAxisSplitsWrappingWindowsFromInteriorOnes) {
  for (const periodic_case &c : periodic_cases) {
    const mexconv::periodic_axis a =
        mexconv::periodic_axis_of(c.first, c.step, c.end, c.kern_n, c.period);
    std::string bands;
    // Low is tested first; a position that is neither low nor interior counts as high.
    for (index_t i = 0; i < a.count; ++i)
      bands += i < a.low_end ? 'l' : a.interior(i) ? 'i' : 'h';
    EXPECT_EQ(bands, c.bands) << c.what;
  }
}

TEST(Grid, CountsPositionsAcrossTheWholeIntRange) {
  EXPECT_EQ(mexconv::positions_below(INT_MIN, 1, INT_MAX), index_t{UINT_MAX});
  EXPECT_EQ(mexconv::positions_below(INT_MAX, 1, INT_MIN), 0);
  // The doubled step exceeds int, though the sum, 2147483646, fits; hence the index_t operands.
  EXPECT_EQ(mexconv::last_position(INT_MIN, INT_MAX, 3),
            index_t{INT_MIN} + 2 * index_t{INT_MAX});
}

} // namespace
