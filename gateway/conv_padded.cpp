// The padded image of a call past the library's limits; see conv_padded.h.
#include "conv_padded.h"

#include <algorithm>
#include <climits>


namespace convmex {

namespace {

enum continuation { cont_zero, cont_repeat, cont_reflect1, cont_reflect2, cont_extend };

// Any handler not tested here falls through to cont_zero, so fill_padded then writes the pad value
// outside the image.
continuation continuation_of(const options &o) {
  const edge_handler h = o.treatment->handler;
  if (h == repeat) return cont_repeat;
  if (h == reflect1) return cont_reflect1;
  if (h == reflect2) return cont_reflect2;
  if (h == Extend) return cont_extend;
  return cont_zero;
}

// C++'s % takes the sign of the dividend, so a negative remainder is lifted by m: -1 with m = 6
// gives -1, then 5. m must be positive.
long long positive_mod(long long p, long long m) {
  const long long r = p % m;
  return r < 0 ? r + m : r;
}

// The sample of an extent n that position p (0-based, any) reads.
long long repeat_index(long long p, long long n) { return std::clamp(p, 0LL, n - 1); }

// With n = 4 the period is 6: position -1 becomes 5 and reads sample 1, position 4 reads sample 2.
// A single sample returns early because its period would be 0, a division by zero.
long long reflect1_index(long long p, long long n) {
  if (n == 1) return 0;
  const long long q = positive_mod(p, 2 * n - 2);
  return q < n ? q : 2 * n - 2 - q;
}

// The edge sample is repeated: with n = 4 the period is 8, so -1 becomes 7 and reads sample 0, and
// 4 reads sample 3.
long long reflect2_index(long long p, long long n) {
  const long long q = positive_mod(p, 2 * n);
  return q < n ? q : 2 * n - 1 - q;
}

// A position already inside 0 .. n - 1 comes back unchanged from all three rules.
long long folded_index(continuation c, long long p, long long n) {
  switch (c) {
  case cont_reflect1: return reflect1_index(p, n);
  case cont_reflect2: return reflect2_index(p, n);
  default: return repeat_index(p, n);
  }
}

// The padding one axis needs: windows from first - centre to last - centre
// + kern_n - 1 on an extent n.
void axis_padding(const axis_grid &g, int kern_n, int n, long long *before, long long *after) {
  const long long centre = kern_n / 2;
  const long long first = g.first - centre;
  // The last tap of the last window. For points 0 2 4 6, five taps and n = 7, the windows span -2
  // to 8, so two samples are needed on each side.
  const long long last = mexconv_grid_last(g.first, g.step, g.count) - centre + kern_n - 1;
  *before = std::max(0LL, -first);
  *after = std::max(0LL, last - (n - 1));
}

} // namespace

padded_layout padded_grid(const axis_grid &gx, const axis_grid &gy, extents kern,
                          extents image) {
  long long before_r, after_r, before_c, after_c;
  axis_padding(gx, kern.rows, image.rows, &before_r, &after_r);
  axis_padding(gy, kern.cols, image.cols, &before_c, &after_c);
  const long long rows = image.rows + before_r + after_r, cols = image.cols + before_c + after_c;
  // The extents are held as long long and each is tested before their product, ahead of the
  // narrowing to int below.
  if (rows > max_coordinate || cols > max_coordinate || rows * cols > INT_MAX)
    fail("tooLarge",
         "the grid's windows reach over a padded image of %lldx%lld, more than an int can count",
         rows, cols);
  padded_layout layout;
  layout.size = {static_cast<int>(rows), static_cast<int>(cols)};
  layout.before_rows = static_cast<int>(before_r);
  layout.before_cols = static_cast<int>(before_c);
  return layout;
}

// first and end shift together, so step and count stay valid for the moved grid.
axis_grid moved_grid(const axis_grid &g, int before) {
  axis_grid moved = g;
  moved.first += before;
  moved.end += before;
  return moved;
}

void fill_padded(const options &o, double pad, const double *page, extents image,
                 const padded_layout &layout, double *to) {
  const continuation c = continuation_of(o);
  const long long m = image.rows, n = image.cols;
  const auto at = [&](long long r, long long s) { return page[r + s * m]; };
  for (long long j = 0; j < layout.size.cols; ++j) {
    const long long s = j - layout.before_cols;
    const bool col_out = s < 0 || s >= n;
    double *column = to + j * layout.size.rows;
    for (long long i = 0; i < layout.size.rows; ++i) {
      const long long r = i - layout.before_rows;
      const bool row_out = r < 0 || r >= m;
      if (!row_out && !col_out) {
        column[i] = at(r, s);
      } else if (c == cont_zero) {
        column[i] = pad;
      } else if (c == cont_extend) {
        // 2 * the edge sample less its mirror image, on the axes outside.
        const long long er = row_out ? repeat_index(r, m) : r;
        const long long es = col_out ? repeat_index(s, n) : s;
        const long long mr = row_out ? reflect1_index(r, m) : r;
        const long long ms = col_out ? reflect1_index(s, n) : s;
        // An axis that is inside keeps its own index in both terms. Row -1 in an inside column
        // gives 2 * row 0 - row 1; on an axis of one sample both terms read that sample, which is
        // simply repeated.
        column[i] = 2.0 * at(er, es) - at(mr, ms);
      } else {
        // Both axes can be folded even when only one is outside, since folding leaves an inside
        // index as it is.
        column[i] = at(folded_index(c, r, m), folded_index(c, s, n));
      }
    }
  }
}

} // namespace convmex
