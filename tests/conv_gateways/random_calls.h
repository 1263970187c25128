// Random calls of a gateway, built from every kind of argument a user can
// pass: arrays of every class (sparse, complex, empty, char), option names
// right, wrong and of the wrong class, values out of range, NaN and
// fractions, treatments spelled right and wrong.  Each call must end with
// a result of the grid's size or with an error, and store nothing when it
// raises one; the memory checkers of a sanitised build see any read or
// write outside the arrays.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gateway_call.h"
#include "treatment_names.h"

namespace conv_gateway_test {

class random_source {
public:
  explicit random_source(std::uint32_t seed) : state_(seed | 1u) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
  std::uint32_t state_;
};

// An array argument: mostly a double matrix with 1 to max_extent rows and
// columns; now and then another class, a sparse or complex one, an empty
// one, or one of three or four dimensions.
inline void add_array(arguments &args, random_source &r, int max_extent) {
  const mwSize rows = static_cast<mwSize>(1 + r.below(max_extent));
  const mwSize cols = static_cast<mwSize>(1 + r.below(max_extent));
  const mexhost_class any_class = static_cast<mexhost_class>(r.below(14));
  switch (r.below(18)) {
  case 0: args.array(any_class, rows, cols); return;
  case 1: args.sparse(rows, cols, static_cast<mwSize>(r.below(3))); return;
  case 2: args.array(MEXHOST_DOUBLE, rows, cols, true); return;
  case 3: args.matrix(rows * r.below(2), cols * r.below(2)); return;
  case 4: {
    const mwSize dims[4] = {rows, cols, static_cast<mwSize>(r.below(3)),
                            static_cast<mwSize>(1 + r.below(2))};
    // Only numeric classes may be complex.
    args.nd_array(any_class, 3 + r.below(2), dims, any_class <= MEXHOST_UINT64 && r.below(3) == 0);
    return;
  }
  case 5:
    args.array(r.below(2) ? MEXHOST_SINGLE : MEXHOST_INT16, rows, cols, r.below(2) == 0);
    return;
  default: break;
  }
  std::vector<double> values(rows * cols);
  for (double &v : values) v = r.below(21) - 10;
  args.matrix(rows, cols, values);
}

// A value for a numeric option: one or two numbers from lowest to
// lowest + span - 1, now and then NaN, Inf, a fraction, a number at or past
// the largest position, or three numbers.
inline void add_numbers(arguments &args, random_source &r, int lowest, int span) {
  static const double odd[] = {NAN, INFINITY, -INFINITY, 0.5, -0.0, 536870912.0, 536870913.0};
  const int count = 1 + r.below(2) + (r.below(20) == 0);
  std::vector<double> values(static_cast<std::size_t>(count));
  for (double &v : values) v = r.below(16) == 0 ? odd[r.below(7)] : lowest + r.below(span);
  args.matrix(1, static_cast<mwSize>(count), values);
}

inline void add_option(arguments &args, random_source &r) {
  static const char *const names[] = {"Boundary", "Step", "Start", "Stop",  "OutputSize",
                                      "Into",     "sTeP", "Shape", "Mode",  "bogus", ""};
  // Every name the gateways accept, and some they refuse.
  static const std::vector<const char *> treatments = [] {
    std::vector<const char *> v = mexconv_test::treatment_names();
    for (const char *other : {"Circular", "predict", ""}) v.push_back(other);
    for (const char *alias : mexconv_test::alias_names()) v.push_back(alias);
    return v;
  }();
  static const char *const shapes[] = {"same", "valid", "full", "FULL", "middle"};
  static const char *const modes[] = {"correlation", "convolution", "conv", "turned"};
  const int name = r.below(20) == 0 ? 9 + r.below(2) : r.below(9);
  if (r.below(25) == 0)
    add_array(args, r, 3); // not a name at all
  else
    args.text(names[name]);
  if (r.below(15) == 0) {
    add_array(args, r, 4); // a value of the wrong kind
    return;
  }
  switch (name) {
  case 0:
    if (r.below(12) == 0)
      args.scalar(r.below(3) - 1); // imfilter's padding value: only 0 is a treatment
    else
      args.text(treatments[static_cast<std::size_t>(r.below(static_cast<int>(treatments.size())))]);
    break;
  case 1: case 6: add_numbers(args, r, 1, 3); break;
  case 2: add_numbers(args, r, -2, 7); break;
  case 3: add_numbers(args, r, 0, 11); break;
  case 4: add_numbers(args, r, 0, 13); break;
  case 7: args.text(shapes[r.below(5)]); break;
  case 8: args.text(modes[r.below(4)]); break;
  default: add_array(args, r, 12); break;
  }
}

// Makes `calls` random calls of the gateway compiled into the test.
inline void make_random_calls(int calls, std::uint32_t seed) {
  random_source r(seed);
  int results = 0;
  for (int n = 0; n < calls; ++n) {
    arguments args;
    add_array(args, r, 9);
    if (r.below(5) == 0) {
      // A kernel given as a cell: mostly two vectors, now and then other
      // arrays or another count of them.
      arguments elements;
      const int count = r.below(8) == 0 ? r.below(4) : 2;
      for (int i = 0; i < count; ++i) {
        std::vector<double> taps(static_cast<std::size_t>(1 + r.below(4)));
        for (double &t : taps) t = r.below(9) - 4;
        if (r.below(4) == 0)
          add_array(elements, r, 3);
        else if (r.below(2) == 0)
          elements.matrix(taps.size(), 1, taps);
        else
          elements.matrix(1, taps.size(), taps);
      }
      args.cell(elements);
    } else if (r.below(12) != 0) {
      add_array(args, r, 3);
    }
    const int options = r.below(4);
    for (int i = 0; i < options; ++i) add_option(args, r);
    if (r.below(10) == 0) args.text("Step"); // an option without its value
    const outcome o = call(args);
    SCOPED_TRACE(n);
    if (o.raised) {
      EXPECT_FALSE(o.message.empty());
      EXPECT_FALSE(o.result_stored);
    } else {
      ++results;
      EXPECT_TRUE(o.result_stored);
      EXPECT_EQ(o.values.size(), o.rows * o.cols);
    }
  }
  // The sweep must reach the computing paths, not only the errors.
  EXPECT_GT(results, calls / 10);
}

} // namespace conv_gateway_test
