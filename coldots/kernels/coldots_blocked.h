// The blocked walk shared by the vector levels of column_dots, written over
// a vector type V of cpu/vector_levels.h (V::width is the lanes of a vector;
// a plain `width` is the matrix's).  Each level's source includes this file
// and instantiates the walk with its own V, so every level gets its own copy
// compiled with its own instruction-set flags; everything here has internal
// linkage, so no copy is ever shared between levels (a shared inline copy
// could be the wrong level's code).
//
// Of V's vocabulary the walk uses reg, width, zero, load (of the results),
// load_aligned (of the packed panels, 64-byte aligned), store, add,
// mul_bcast, and transpose_store where the level has it.
//
// Walk. The stored half of R is R[i*width + k] for k >= i: column i, rows
// i .. width-1, so a column of R runs along k. A tile covers MR consecutive
// k (MR/lanes vectors, lanes along k) and NR consecutive i (one broadcast
// each); every lane keeps its own sum s(i, k) and adds its next product at
// each step l, so each element sees exactly the sequential order.
//
//   for each block of KBLOCK columns k (packed: the panel stays in L2)
//     for each chunk of at most KC rows l (partial sums wait in R)
//       for each group of NR columns i <= the block's last k
//         for each MR-wide panel of the block holding some k >= i: one tile
//
// Only the k side is packed; the NR columns of i are read where they are.
//
// Packed panels store, for each l, the panel's columns side by side, padded
// with zeros past the last column; a padded lane computes a value nobody
// reads. Tiles on the diagonal or at the end of R leave out the vectors that
// hold nothing of the stored half, and those that would reach past the
// matrix go through a small buffer, so each micro-kernel has a fixed shape.
//
// A tile's sums are final after its last chunk. Where the level can
// transpose in registers, a tile wholly above the diagonal then also stores
// itself transposed into the mirror half; once a block has seen its last
// chunk, the rest of its rows of the stored half are copied onto the mirror
// half. Tiles straddling the diagonal also compute some elements with k < i;
// those land in the mirror half too, never where a tile stored its own
// mirror, but where the copy of the same or a later block overwrites them,
// and no partial sum is ever read back from there.

#pragma once

#include "../../cpu/vector_levels.h"

namespace mexconv {
namespace {

inline long min_of(long a, long b) { return a < b ? a : b; }

// Whether V stores a tile transposed in registers (transpose_store).
template <class V>
constexpr bool transposes = requires(const typename V::reg (&rows)[V::width], double *out) {
  V::transpose_store(rows, out, 1L);
};

// A ROWS x NR tile over `steps` values of l. The ROWS values of k come from
// a packed panel, STRIDE values apart from one l to the next; the NR values
// of i are broadcast from the NR columns i_column[j], read in place. c points
// at element (row k0, column i0) of a column-major array with column stride
// ldc. A fresh tile starts every sum at +0.0; a resumed one continues from
// the stored sums. Given a mirror (element (row i0, column k0) of R, column
// stride ldc), a level that can transpose in registers also stores the
// finished tile there transposed.
template <class V, int ROWS, int NR, int STRIDE>
inline __attribute__((always_inline)) void
tile_kernel(const double *__restrict k_panel, const double *const *i_column,
            long steps, double *__restrict c, long ldc, bool resume,
            double *__restrict mirror = nullptr) {
  constexpr int per_column = ROWS / V::width;
  typename V::reg sum[NR][per_column];
  if (resume) {
#pragma GCC unroll 16
    for (int j = 0; j < NR; ++j)
#pragma GCC unroll 8
      for (int v = 0; v < per_column; ++v)
        sum[j][v] = V::load(c + j * ldc + v * V::width);
  } else {
#pragma GCC unroll 16
    for (int j = 0; j < NR; ++j)
#pragma GCC unroll 8
      for (int v = 0; v < per_column; ++v) sum[j][v] = V::zero();
  }
  const double *column[NR];
#pragma GCC unroll 16
  for (int j = 0; j < NR; ++j) column[j] = i_column[j];
  for (long l = 0; l < steps; ++l) {
    typename V::reg a_k[per_column];
#pragma GCC unroll 8
    for (int v = 0; v < per_column; ++v)
      a_k[v] = V::load_aligned(k_panel + l * STRIDE + v * V::width);
#pragma GCC unroll 16
    for (int j = 0; j < NR; ++j)
#pragma GCC unroll 8
      for (int v = 0; v < per_column; ++v)
        sum[j][v] = V::add(sum[j][v], V::mul_bcast(a_k[v], column[j] + l));
  }
#pragma GCC unroll 16
  for (int j = 0; j < NR; ++j)
#pragma GCC unroll 8
    for (int v = 0; v < per_column; ++v)
      V::store(c + j * ldc + v * V::width, sum[j][v]);
  if constexpr (transposes<V> && NR == V::width) {
    if (mirror != nullptr) {
#pragma GCC unroll 8
      for (int v = 0; v < per_column; ++v) {
        typename V::reg block[NR];
#pragma GCC unroll 16
        for (int j = 0; j < NR; ++j) block[j] = sum[j][v];
        V::transpose_store(block, mirror + v * V::width * ldc, ldc);
      }
    }
  }
}

// Packs rows l_base .. l_base+steps-1 of the columns first .. first+count-1
// into panels of W columns: panel q, step l, column j at
// packed[q*W*steps + l*W + j]; columns past the last are zeros.
template <int W>
void pack_columns(const double *A, long len, long first, long count,
                  long l_base, long steps, double *packed) {
  for (long q = 0; q * W < count; ++q) {
    double *panel = packed + q * W * steps;
    for (int j = 0; j < W; ++j) {
      const long column = q * W + j;
      if (column < count) {
        const double *source = A + (first + column) * len + l_base;
        for (long l = 0; l < steps; ++l) panel[l * W + j] = source[l];
      } else {
        for (long l = 0; l < steps; ++l) panel[l * W + j] = 0.0;
      }
    }
  }
}

// A tile that reaches past the last row or column of R: computed in a
// buffer of the full shape, with only its rows_valid x columns_valid part
// read from and written to R.
template <class V, int ROWS, int NR, int STRIDE>
void buffered_tile(const double *k_panel, const double *const *i_column,
                   long steps, double *c, long ldc, long rows_valid,
                   long columns_valid, bool resume) {
  alignas(64) double buffer[ROWS * NR];
  for (int j = 0; j < NR; ++j)
    for (int r = 0; r < ROWS; ++r)
      buffer[j * ROWS + r] = resume && j < columns_valid && r < rows_valid
                                 ? c[j * ldc + r]
                                 : 0.0;
  tile_kernel<V, ROWS, NR, STRIDE>(k_panel, i_column, steps, buffer, ROWS, resume);
  for (long j = 0; j < columns_valid; ++j)
    for (long r = 0; r < rows_valid; ++r) c[j * ldc + r] = buffer[j * ROWS + r];
}

// The part of an MR x NR tile that holds elements of the stored half:
// `vectors` vectors of rows from the one at k_panel and c on (the leading
// vectors of a panel on the diagonal hold only k < i, and a panel at the end
// of R has fewer rows). Such a tile is computed by a narrower kernel, in
// place when all its rows and columns exist, else through a buffer.
template <class V, int MR, int NR, int VECTORS = MR / V::width>
void partial_tile(const double *k_panel, const double *const *i_column,
                  long steps, double *c, long ldc, int vectors, long rows_valid,
                  long columns_valid, bool resume) {
  if constexpr (VECTORS > 1) {
    if (vectors < VECTORS) {
      partial_tile<V, MR, NR, VECTORS - 1>(k_panel, i_column, steps, c, ldc, vectors,
                                           rows_valid, columns_valid, resume);
      return;
    }
  }
  constexpr int rows = VECTORS * V::width;
  if (rows_valid >= rows && columns_valid == NR)
    tile_kernel<V, rows, NR, MR>(k_panel, i_column, steps, c, ldc, resume);
  else
    buffered_tile<V, rows, NR, MR>(k_panel, i_column, steps, c, ldc, rows_valid,
                                   columns_valid, resume);
}

// Asks for the MR x NR tile at c (column stride ldc) to be brought into the
// cache while the current tile computes, so the next one finds its partial
// sums there.
template <int MR, int NR>
inline void prefetch_tile(const double *c, long ldc) {
  constexpr int lines_per_column = (MR * 8 + 63) / 64;
  for (int j = 0; j < NR; ++j)
    for (int line = 0; line < lines_per_column; ++line)
      __builtin_prefetch(c + j * ldc + line * 8, 1, 3);
}

// Whether a tile's mirror is stored by the tile itself, transposed in
// registers, in the last chunk: for full tiles wholly above the diagonal
// (every k > every i) on a level that can. No other tile ever writes into
// the mirror of such a tile.
template <class V, int MR, int NR>
constexpr bool tile_mirrors_itself(long i_base, long k0, long width) {
  return transposes<V> && NR == V::width && k0 >= i_base + NR && k0 + MR <= width &&
         i_base + NR <= width;
}

// Copies the finished rows k_base .. k_end-1 of the stored half onto their
// mirror, R[k*width + i] = R[i*width + k] for i < k, except where the tiles
// mirrored themselves. Run once a block is complete, while its rows are
// still in the cache; for each group of NR values of i, each column k of the
// mirror receives NR consecutive values.
template <class V, int MR, int NR>
void mirror_block(double *R, long width, long k_base, long k_end) {
  for (long i_base = 0; i_base < k_end; i_base += NR) {
    // The panels whose tiles with this group mirrored themselves: from the
    // first one starting at or past i_base + NR to the last full one.
    long fused_begin = k_end, fused_end = k_end;
    const long past_group = i_base + NR - k_base;
    const long first = k_base + (past_group > 0 ? (past_group + MR - 1) / MR * MR : 0);
    if (first < k_end && tile_mirrors_itself<V, MR, NR>(i_base, first, width)) {
      fused_begin = first;
      fused_end = k_base + (k_end - k_base) / MR * MR;
    }
    const long i_stop = min_of(i_base + NR, k_end);
    for (long k = k_base > i_base + 1 ? k_base : i_base + 1; k < k_end; ++k) {
      if (k == fused_begin) {
        k = fused_end - 1;
        continue;
      }
      double *mirror = R + k * width;
      const long i_last = min_of(i_stop, k);
      for (long i = i_base; i < i_last; ++i) mirror[i] = R[i * width + k];
    }
  }
}

template <class V, int MR, int NR, long KC, long KBLOCK>
void column_dots_blocked(const double *A, long len, long width, double *R) {
  static_assert(MR % V::width == 0 && KBLOCK % MR == 0);
  if (width <= 0) return;
  if (len <= 0) {
    for (long e = 0; e < width * width; ++e) R[e] = 0.0;
    return;
  }
  alignas(64) double k_packed[KBLOCK * KC];
  // Chunks of equal length, so that no short last chunk pays a whole pass
  // of loading and storing partial sums.
  const long chunks = (len + KC - 1) / KC;
  const long chunk_steps = (len + chunks - 1) / chunks;
  for (long k_base = 0; k_base < width; k_base += KBLOCK) {
    const long k_count = min_of(KBLOCK, width - k_base);
    const long i_end = k_base + k_count; // the block needs only i <= k
    for (long l_base = 0; l_base < len; l_base += chunk_steps) {
      const long steps = min_of(chunk_steps, len - l_base);
      const bool resume = l_base > 0;
      const bool last_chunk = l_base + steps >= len;
      pack_columns<MR>(A, len, k_base, k_count, l_base, steps, k_packed);
      for (long i_base = 0; i_base < i_end; i_base += NR) {
        const long i_count = min_of(NR, width - i_base);
        // The group's columns are broadcast in place; past the last column
        // the last one stands in, for lanes whose results nobody reads.
        const double *i_column[NR];
        for (long j = 0; j < NR; ++j)
          i_column[j] = A + (i_base + min_of(j, i_count - 1)) * len + l_base;
        // Panels ending below i_base hold only elements of the mirror half.
        const long first_panel = i_base > k_base ? (i_base - k_base) / MR : 0;
        for (long p = first_panel; p * MR < k_count; ++p) {
          const long k0 = k_base + p * MR;
          const double *k_panel = k_packed + p * MR * steps;
          double *c = R + i_base * width + k0;
          const long rows_valid = min_of(MR, width - k0);
          // Vectors of the panel lying wholly below i_base, and vectors
          // wholly past the last row, are left out.
          const int first_vector = i_base > k0 ? int((i_base - k0) / V::width) : 0;
          const int end_vector = int((rows_valid + V::width - 1) / V::width);
          if (first_vector == 0 && rows_valid == MR && i_count == NR) {
            // The next tile along k, or else the first of the next group.
            const long next_p = (p + 1) * MR < k_count ? p + 1 : first_panel;
            const long next_i = next_p == p + 1 ? i_base : i_base + NR;
            if (next_i + NR <= width)
              prefetch_tile<MR, NR>(R + next_i * width + k_base + next_p * MR, width);
            double *mirror = last_chunk && tile_mirrors_itself<V, MR, NR>(i_base, k0, width)
                                 ? R + k0 * width + i_base
                                 : nullptr;
            tile_kernel<V, MR, NR, MR>(k_panel, i_column, steps, c, width, resume, mirror);
          } else {
            const long skipped = first_vector * V::width;
            partial_tile<V, MR, NR>(k_panel + skipped, i_column, steps, c + skipped, width,
                                    end_vector - first_vector, rows_valid - skipped,
                                    i_count, resume);
          }
        }
      }
    }
    mirror_block<V, MR, NR>(R, width, k_base, i_end);
  }
}

} // namespace
} // namespace mexconv
