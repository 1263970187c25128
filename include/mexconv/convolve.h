/*
 * convolve.h - two-dimensional correlate-and-subsample / upsample-and-convolve
 * over a sampling grid, with named boundary treatments and circular variants.
 *
 * This header is the manual of the public interface.  It is valid C99 and
 * C++; every function has C linkage.  What handler authors need besides (the
 * handler contract, the edge codes and the walk's calls, each handler's
 * folding) is in edge_handlers.h, which this header includes.
 *
 * DATA LAYOUT
 *   A sample array is a contiguous array of doubles, x varying fastest:
 *   element (x, y) of an array of extent nx is at index y*nx + x.  Images,
 *   kernels and outputs are sample arrays.  All sizes, positions and indices
 *   are 32-bit signed ints.  Every array belongs to the caller.
 *
 * SAMPLING GRID (shared by all four operations)
 *   Positions x = x0, x0+dx, x0+2dx, ... below x1 (likewise y0, dy, y1), in
 *   the coordinates of the LARGER array (the input of a reduce, the output of
 *   an expand).  dx, dy >= 1.
 *     grid_nx = (x1 - x0 + dx - 1) / dx          (0 or less: empty grid)
 *   and grid_ny, the number of positions along y, likewise from y0, dy, y1.
 *   grid_nx is the row stride of the small array; grid point (i, j) is small
 *   element j*grid_nx + i.  Example: x0=0, dx=2, x1=7 -> positions 0 2 4 6,
 *   grid_nx = 4.
 *   The kernel is centred on the grid point: its centre tap is
 *   (kern_nx/2, kern_ny/2) (an even extent 2m centres on tap m), the window
 *   origin is (x - kern_nx/2, y - kern_ny/2), and kernel tap (c, r) meets the
 *   large-array sample (ox + c, oy + r).  The kernel is never mirrored.
 *
 * BOUNDARY TREATMENTS (internal_reduce / internal_expand)
 *   Where a window touches or crosses an edge, the window is moved wholly
 *   inside the image (the application origin) and the kernel is replaced by a
 *   boundary-adjusted kernel computed by the named edge handler; inner loops
 *   never look at the treatment.  Pictures show how the image a b c d is
 *   continued past its edges (what reduce reads; expand gives each outside
 *   contribution to the same place, see each handler for its expand form):
 *
 *     "dont-compute"  windows that hang over an edge get an all-zero kernel
 *                     (reduce gives +0.0 there, whatever the input holds;
 *                     expand adds nothing)
 *     "zero"          0 0 0 | a b c d | 0 0 0
 *     "repeat"        a a a | a b c d | d d d
 *     "reflect1"      d c b | a b c d | c b a
 *     "reflect2"      c b a | a b c d | d c b
 *     "qreflect2"     as reflect2, but the reduce kernel in both directions
 *     "extend"        2a-d 2a-c 2a-b | a b c d | 2d-c 2d-b 2d-a
 *     "ereflect"      as reflect1, edge taps weighted by sqrt(2), kernel
 *                     rescaled to its own Euclidean norm
 *
 * DETERMINISM
 *   The order of every sum is part of the result.  Every sum starts at +0.0
 *   and adds one rounded product at a time in the order documented below.
 *   Build with -ffp-contract=off (no fused multiply-add) and never with
 *   -ffast-math; results are then reproducible to the last bit, in the scope
 *   given under THE SAME BITS.
 *
 * ZERO TAPS
 *   A product with a tap that is exactly zero (+0.0 or -0.0) is not added,
 *   in all four operations, on every path and at every vector level; the
 *   taps are those of the kernel actually applied (the adjusted kernel at
 *   an edge, the kernel itself inside and in the circular pair).  So a NaN
 *   or an infinity of the input does not spread through a zero tap of kern
 *   as 0 * NaN would.  It does reach every result that reads it under a
 *   non-zero tap of kern:
 *   - under a treatment that continues the image ("zero", "repeat",
 *     "reflect1", "reflect2", "extend", the circular pair, and "qreflect2"
 *     in reduce), exactly the
 *     results whose window, laid on the image continued as the treatment
 *     continues it, reads the sample (with "extend": a value made from it)
 *     under a non-zero tap of kern, and no other; in an expand, the
 *     results that the sample or one of its images past the edge reaches
 *     under a non-zero tap;
 *   - under every treatment, a product is left out only where no non-zero
 *     tap of kern folds into that adjusted tap.
 *   Where a treatment folds the taps that read one sample into one
 *   adjusted tap and they cancel to exactly zero ({1, 0, -1} under
 *   "reflect1": the first result reads the second sample under 1 and -1),
 *   that result becomes NaN when the sample is a NaN or an infinity (x - x
 *   of the sample is added to it once, after its sums); for a finite
 *   sample nothing is added, so every finite result keeps its bits.  A
 *   result that an infinity reaches is +-Inf or NaN, and which of the two
 *   may differ from the padded sum's, since the fold adds the taps before
 *   the product.  "dont-compute" folds nothing: its windows over an edge
 *   give +0.0 (reduce) or add nothing (expand) whatever the input holds.
 *   For finite samples skipping a zero-tap product changes no reduce
 *   result (adding +-0.0 to a sum leaves it as it is, and a sum that
 *   starts at +0.0 is never -0.0); an element of out that holds -0.0 and
 *   receives nothing but zero-tap products in an expand stays -0.0.
 *   Kernels with zero taps may run faster.
 *
 * THE SAME BITS
 *   Every level (plain loops, SSE2, AVX2, AVX-512) gives bit-identical
 *   results for every result that is not a NaN, in the default
 *   floating-point environment: round to nearest, no flush-to-zero, no
 *   denormals-are-zero (the environment MATLAB and Octave run in).  Two
 *   things lie outside that:
 *   - where NaNs of different payloads or signs meet in one sum, which one
 *     survives depends on the order in which the hardware adds them, and
 *     the vector paths may give another one than the plain loops (the
 *     result is a NaN either way);
 *   - results follow the caller's floating-point environment: under a
 *     directed rounding mode, FTZ or DAZ they differ from the default ones
 *     (each path then rounds as that mode says).  The library neither sets
 *     nor restores MXCSR: it leaves the environment as it found it.
 *
 * SPEED
 *   The interior of each operation (windows wholly inside the image), and
 *   the interior positions of each edge-band row, run on vector kernels for
 *   SSE2, AVX2 or AVX-512, the best one the CPU and the operating system
 *   support, asked with cpuid at most once per call, at its first block
 *   large enough to gain (no state between calls, no constructors).
 *   Each vector lane is one output sample repeating the scalar order of its
 *   own sum, so every level gives the same bits as the plain loops (see
 *   THE SAME BITS).  Code that uses the 256- and 512-bit registers clears
 *   their upper halves (vzeroupper) before it returns, so the caller's SSE
 *   code pays no state transition.
 *   internal_reduce computes its middle rows band by band after making that
 *   pass's handler calls in the walk's order (its outputs do not depend on
 *   the order they are computed in); internal_expand adds in the walk's
 *   order throughout.  Single-threaded; no allocation in reduce and expand.
 *
 * ERRORS
 *   Functions return 0 on success and -1 on failure.  The failures are an
 *   argument outside the limits that would make the call read or write
 *   outside the arrays, divide by zero or never finish (one line on standard
 *   output, see ARGUMENT CHECKS), an unregistered edge-handler name (two
 *   lines) and, for the circular variants, a failed row-table allocation.
 *
 * ARGUMENT CHECKS
 *   Each operation first checks the integer arguments listed under its
 *   limits, before the handler lookup and before anything is read or
 *   written.  The first one out of range prints one line naming the
 *   function and the argument, e.g.
 *     internal_reduce: dx must be at least 1 (got 0)
 *     internal_expand: kern_ny must not exceed out_ny (got 7 > 5)
 *   and the call returns -1 with every array untouched and no handler
 *   looked up (so a call that is wrong in both ways prints only this line).
 *   Calls inside the limits pass every check and their results do not
 *   change.  What cannot be checked stays the caller's: that each array
 *   holds as many doubles as its extents say, that kern and kern_buf do
 *   not overlap, and that out shares no storage with in, kern or kern_buf.
 */
#ifndef MEXCONV_CONVOLVE_H
#define MEXCONV_CONVOLVE_H

#include "edge_handlers.h"

/*
 * VERSION - the package's version: MEXCONV_VERSION_MAJOR, _MINOR and _PATCH
 * (integers) and MEXCONV_VERSION (the string "MAJOR.MINOR.PATCH"), the same
 * version the CMake package and the pkg-config file report.  The build
 * writes them from its project version into mexconv_version.h.
 */
#include "mexconv_version.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * edge_function - looks a treatment name up (exact, case-sensitive).
 * Returns its handler, or NULL after printing on standard output:
 *   Error: 'NAME' is not the name of a valid edge-handler!
 *     Options are: dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect
 * A null edge_name is treated as unregistered: the lines show (null) as the
 * name, and the result is NULL.
 */
edge_handler edge_function(const char *edge_name);

/*
 * edge_treatments - every named treatment and what it is, as a constant
 * table: the eight names edge_function selects, in the order it lists
 * them, then "circular", the treatment of internal_wrap_reduce and
 * internal_wrap_expand (no handler; edge_function refuses that name).
 * Gateways, tools and documentation read their names and properties here.
 *
 *   name         as edge_function takes it
 *   aliases      other names a gateway accepts for it (the names imfilter
 *                and padarray give two of the continuations), a list
 *                ended by NULL
 *   handler      what edge_function returns for name; NULL for "circular"
 *   continues    reduce reads the image continued past its edges, as
 *                picture shows (not so "dont-compute", whose windows over
 *                an edge give 0, nor "ereflect", which reweights its
 *                kernels)
 *   transposes   expand is the exact transpose of reduce for the same grid
 *                and kernel
 *   overhang     the kernels are defined for windows that hang over an edge
 *                by any amount, so a grid may leave the image; the other
 *                treatments treat an overhang past the half-width as the
 *                window centred on the edge sample
 *   picture      one line: how a b c d continues past its edges, or what
 *                the treatment does there
 */
typedef struct edge_treatment {
  const char *name;
  const char *const *aliases;
  edge_handler handler;
  int continues;
  int transposes;
  int overhang;
  const char *picture;
} edge_treatment;

#define EDGE_TREATMENT_COUNT 9
extern const edge_treatment edge_treatments[EDGE_TREATMENT_COUNT];

/*
 * LIMITS (checked on entry, see ARGUMENT CHECKS; -1 outside them)
 *   dx, dy >= 1; 1 <= kern_nx <= N_x and 1 <= kern_ny <= N_y (N the extents
 *   of the larger array); along an axis with kernel extent 1 every grid
 *   position is below N (positions before 0 are allowed); N_x * N_y and the
 *   number of grid points fit in an int, and so does every edge code (x0 -
 *   kern_nx/2 - 1 >= INT_MIN, y0 likewise).  The overhang needs no limit:
 *   every treatment supports every grid whose positions lie inside the
 *   larger array, and every handler reads and writes only the kernel's taps
 *   for any codes (THE HANDLERS in edge_handlers.h).
 *   Neither function allocates or keeps state; concurrent calls need their
 *   own out and kern_buf.
 */

/*
 * internal_reduce - correlate in with kern and keep the grid points.
 *
 *   reads   in (in_nx x in_ny), kern (kern_nx x kern_ny; only handed to the
 *           handler)
 *   scratch kern_buf (kern_nx x kern_ny), receives each adjusted kernel;
 *           what it holds afterwards means nothing
 *   writes  out (grid_nx x grid_ny), every element exactly once; out is
 *           never read
 *
 * out[j*grid_nx + i] = sum over taps r (outer), c (inner), from +0.0, of
 *   in[(ay + r)*in_nx + ax + c] * adjusted[r*kern_nx + c]
 * (the products with zero taps left out, see ZERO TAPS) with (ax, ay) where
 * the window is laid (BANDS in edge_handlers.h) and adjusted the handler's
 * kernel for the point's codes, direction EDGE_REDUCE.
 * The handler is looked up once, before anything is read or written.
 * Returns 0, or -1 for arguments outside the LIMITS (one line) or an
 * unregistered edge_name (edge_function's two lines); out and kern_buf are
 * then untouched.  An empty grid (x1 <= x0 or y1 <= y0) writes nothing and
 * returns 0.
 */
int internal_reduce(const double *in, int in_nx, int in_ny,
                    const double *kern, double *kern_buf, int kern_nx,
                    int kern_ny, int x0, int dx, int x1, int y0, int dy,
                    int y1, double *out, const char *edge_name);

/*
 * internal_expand - place each sample of in on its grid point of out and add
 * the (adjusted) kernel scaled by it.  out is added into, never cleared:
 * clear it first for the plain result.
 *
 *   reads   in (grid_nx x grid_ny), kern (kern_nx x kern_ny; only handed to
 *           the handler)
 *   scratch kern_buf (kern_nx x kern_ny)
 *   updates out (out_nx x out_ny)
 *
 * Each grid point (i, j) adds, taps in row-major order,
 *   out[(ay + r)*out_nx + ax + c] += in[j*grid_nx + i] * adjusted[r*kern_nx + c]
 * (the product rounded before it is added; none for a zero tap), with the bands, codes and
 * windows of internal_reduce taken over out, direction EDGE_EXPAND.
 * Order of accumulation (part of the result): the walk's order: top-band
 * rows row by row (increasing x), then the middle rows column by column
 * (each column top to bottom), then bottom-band rows; a plain row-major
 * order differs in the last bits.
 * With a treatment whose kernel is the same in both directions
 * ("dont-compute", "zero", "qreflect2", "ereflect") this is the exact
 * transpose of internal_reduce for the same grid and kernel; "repeat",
 * "reflect1", "reflect2" and "extend" have their own expand kernels.
 * Returns 0, or -1 for arguments outside the LIMITS (one line) or an
 * unregistered edge_name; out and kern_buf are then untouched.  An empty
 * grid leaves out as it is and returns 0.
 */
int internal_expand(const double *in, const double *kern, double *kern_buf,
                    int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                    int dy, int y1, double *out, int out_nx, int out_ny,
                    const char *edge_name);

/*
 * internal_expand_write - internal_expand that stores its result into out.
 *
 * THE WRITING EXPANDS (internal_expand_write, internal_wrap_expand_write,
 * internal_sep_expand_write, internal_sep_wrap_expand_write)
 *   Each expand has a writing form, its name with _write appended, with the
 *   same arguments, limits, checks, messages (naming the writing form) and
 *   scratch: it stores its result into out instead of adding to what out
 *   holds.  Its result is, bit for bit, what the adding form
 *   leaves in an out that held +0.0 in every element: each element of the
 *   footprint gets the sum of its contributions, in the adding form's order,
 *   started from +0.0.
 *   footprint  the elements that some grid point's window covers: with
 *              (ax, ay) where grid point (i, j)'s window is laid, the
 *              elements (ax + c, ay + r) for every tap (c, r), zero taps
 *              included (circular: taken modulo out_nx and out_ny).  Where
 *              the steps exceed the kernel's extents it has gaps.
 *   written    every element of the footprint, whatever it held (NaNs
 *              included); an element that receives only products left out
 *              (ZERO TAPS; every tap of a "dont-compute" edge window) gets
 *              +0.0, never -0.0.
 *   untouched  every element outside the footprint: neither read nor
 *              written.
 *   What out held never reaches the result.  The elements of the interior
 *   (windows inside out on both axes; for the separable forms, the windows
 *   of the x pass inside a row) are stored once and never read; the
 *   elements the edge windows reach are set to +0.0 first and then added
 *   into as the adding form does (the circular separable form sets each
 *   row of the footprint to +0.0 just before its x pass adds into it).
 *   The circular two-dimensional form allocates, beside its row table, one
 *   byte per column and row of out for the footprint (freed before it
 *   returns; a failure prints the same message and leaves out unchanged).
 *   Failures and empty grids as the adding forms: -1 or an empty grid
 *   leave out as it was.
 */
int internal_expand_write(const double *in, const double *kern,
                          double *kern_buf, int kern_nx, int kern_ny, int x0,
                          int dx, int x1, int y0, int dy, int y1, double *out,
                          int out_nx, int out_ny, const char *edge_name);

/*
 * internal_expand_covers - whether the footprint of the writing expands
 * (above) is the whole of one axis of out: 1 when the windows of the grid
 * first, first + step, ... below end, kern_n taps long, reach every one of
 * the out_n elements along it, laid as every treatment but "circular" lays
 * them (circular 0) or as the circular forms lay them (circular 1); else 0.
 * Exact for circular 0.  For circular 1 it is 1 where the windows, in grid
 * order, leave no gap before the period is filled, and may be 0 for a grid
 * whose windows fill their gaps only after wrapping around the period.
 * Where it is 1 along both axes a writing expand writes every element of
 * out, so its caller need not clear out first.  The arguments are those of
 * one axis of a call the expand accepts (step >= 1, kern_n >= 1,
 * out_n >= 1, and kern_n <= out_n unless circular); any other gives 0.
 * Reads and writes nothing; never fails.
 */
int internal_expand_covers(int first, int step, int end, int kern_n, int out_n,
                           int circular);

/*
 * internal_wrap_reduce - circular (periodic) correlate and subsample.
 *
 *   reads   in (in_nx x in_ny), kern (kern_nx x kern_ny), as stored (the
 *           kernel is not mirrored)
 *   writes  out (grid_nx x grid_ny), every element
 *
 * in is one period of an infinite tiling: a window that crosses an edge
 * continues on the opposite side.  With (ox, oy) the window origin of a grid
 * point and mod the non-negative remainder,
 *   out[j*grid_nx + i] = sum over taps r (outer), c (inner), from +0.0, of
 *     in[((oy + r) mod in_ny)*in_nx + (ox + c) mod in_nx] * kern[r*kern_nx + c]
 * the products with zero taps left out (ZERO TAPS).
 *
 * Limits (checked on entry, see ARGUMENT CHECKS; -1 outside them):
 *   in_nx, in_ny, kern_nx, kern_ny >= 1; dx, dy >= 1; in_nx * in_ny,
 *   kern_nx * kern_ny and the number of grid points fit in an int.
 *   No limit on the high side: the grid may run any distance past the end of
 *   the array, and the kernel may be larger than the array.
 *   No limit on the low side either: window origins may lie any distance
 *   before the array (x0 - kern_nx/2 < -in_nx or y0 - kern_ny/2 < -in_ny
 *   included), with the same formula.
 *   An empty grid (x1 <= x0 or y1 <= y0) with valid arguments writes
 *   nothing, allocates nothing and returns 0.
 *
 * Band walk.  Each axis splits the grid's window origins into
 *   low       ox < 0                      tap c on (ox + in_nx + c) % in_nx
 *   interior  0 <= ox < in_nx - kern_nx + 1   tap c on ox + c, no remainder
 *   high      the remaining origins       tap c on (ox + c) % in_nx
 * (rows alike with in_ny; every band ends at the grid's end).  A window
 * flush with the first or last sample is interior.  Only edge windows pay
 * for remainders: one per tap in an x edge band, one per kernel row in a y
 * edge band.  An origin more than one period before the array is first
 * reduced to its own remainder, so the low band never takes the remainder of
 * a negative number.  Grid rows are visited in increasing y, positions in
 * increasing x; windows interior on both axes are computed as one block.
 *
 * Memory: allocates a table of in_ny row pointers per call with malloc and
 * frees it before returning; an empty grid returns 0 before any allocation.
 * Returns 0, -1 for arguments outside the limits (one line, before the
 * allocation), or -1 when the row table cannot be allocated: then it prints
 *   INTERNAL_WRAP: Failed to allocate temp array!
 * on standard output with printf (no line end), reads nothing of in and
 * writes nothing to out.
 */
int internal_wrap_reduce(const double *in, int in_nx, int in_ny,
                         const double *kern, int kern_nx, int kern_ny, int x0,
                         int dx, int x1, int y0, int dy, int y1, double *out);

/*
 * internal_wrap_expand - circular upsample and convolve; the transpose of
 * internal_wrap_reduce for the same grid and kernel.
 *
 *   reads   in (grid_nx x grid_ny), one value per grid point, in index order;
 *           kern (kern_nx x kern_ny), as stored
 *   updates out (out_nx x out_ny): added into, never cleared (clear it first
 *           for a plain expansion)
 *
 * For each grid point, with v its value of in, (ox, oy) its window origin
 * and mod the non-negative remainder, for taps r (outer), c (inner):
 *   t = out[((oy + r) mod out_ny)*out_nx + (ox + c) mod out_nx]
 *   t = v * kern[r*kern_nx + c] + t     (product and sum each rounded;
 *                                        skipped for a zero tap)
 *
 * Order of accumulation (part of the result): grid rows in increasing y,
 * positions in increasing x within a row, each position's contribution
 * complete before the next; taps in row-major order.
 *
 * Limits, band walk and empty grids: as internal_wrap_reduce, with out_nx,
 * out_ny in place of in_nx, in_ny.  The interior positions of each interior
 * grid row are added as one block, in the same order.
 *
 * Memory: a table of out_ny row pointers per call (malloc, freed); none
 * for an empty grid, which returns 0 at once.
 * Returns 0, -1 for arguments outside the limits (one line, before the
 * allocation), or -1 when the row table cannot be allocated: then it prints
 *   INTERNAL_WRAP: Failed to allocate temp array!
 * (no line end), reads nothing of in and leaves out unchanged.
 */
int internal_wrap_expand(const double *in, const double *kern, int kern_nx,
                         int kern_ny, int x0, int dx, int x1, int y0, int dy,
                         int y1, double *out, int out_nx, int out_ny);

/*
 * internal_wrap_expand_write - the writing form of internal_wrap_expand
 * (THE WRITING EXPANDS, above): out receives the circular expand of in as
 * internal_wrap_expand would leave it in an out of +0.0; elements no window
 * covers (modulo the extents) are left as they were.
 */
int internal_wrap_expand_write(const double *in, const double *kern,
                               int kern_nx, int kern_ny, int x0, int dx,
                               int x1, int y0, int dy, int y1, double *out,
                               int out_nx, int out_ny);

/*
 * SEPARABLE KERNELS (internal_sep_reduce, internal_sep_expand and their
 * circular forms internal_sep_wrap_reduce / internal_sep_wrap_expand)
 *
 * The kernel is given as two vectors: kern_x (kern_nx taps along x) and
 * kern_y (kern_ny taps along y); it stands for their outer product
 *   kern(c, r) = kern_x[c] * kern_y[r]
 * with the grid, the centring, the limits, the argument checks, the error
 * texts and the -1 of the matching two-dimensional function (the messages
 * name the separable function).  The work is two one-dimensional passes:
 * kern_nx + kern_ny products per output where the two-dimensional sum
 * needs kern_nx * kern_ny.  The results are those of the passes below, to
 * the last bit, at every level (THE SAME BITS); they differ from the
 * two-dimensional operation with the outer-product kernel only by rounding
 * (none at all where every product and partial sum is exact, e.g. integer
 * samples and dyadic taps of moderate size).
 *
 * Per-axis kernels (the two non-circular functions).  Along each axis the
 * grid has the bands and edge codes of BANDS in edge_handlers.h.  Each grid
 * column i gets the one-dimensional kernel kx_i laid at ax_i, each grid row
 * j the kernel ky_j laid at ay_j:
 *   kx_i = the handler's adjusted kernel of kern_x as a one-row kernel
 *          (kern_nx x 1) for codes (x code of i, 0)
 *   ky_j = the handler's adjusted kernel of kern_y as a one-column kernel
 *          (1 x kern_ny) for codes (0, y code of j)
 * in the direction of the operation.  Each treatment thus acts along one
 * axis at a time.  For "dont-compute", "zero", "repeat", "reflect1",
 * "reflect2", "qreflect2" and "ereflect" the outer product of kx_i and ky_j
 * is, up to rounding, the adjusted two-dimensional kernel of the
 * outer-product kernel at every grid point, in both directions.  For
 * "extend" it is so everywhere but at the four corners (both codes
 * nonzero): there the separable form continues the image linearly along x
 * first and then the result linearly along y, where the two-dimensional
 * treatment continues it linearly through the corner (both reproduce a
 * plane exactly).
 * Zero taps (ZERO TAPS) are those of kx_i and ky_j; a NaN or an infinity
 * reaches through the cancelled folds of each axis as in the
 * two-dimensional operations (each pass makes NaN, after its sums, the
 * values whose window holds a non-finite sample or t under such a tap).
 *
 * internal_sep_reduce, definition.
 *   Pass 1, along x: for every input row y that pass 2 reads and every
 *   grid column i,
 *     t(y, i) = sum over c increasing, from +0.0, of
 *               in[y*in_nx + ax_i + c] * kx_i[c]
 *   Pass 2, along y: for every grid point (i, j),
 *     out[j*grid_nx + i] = sum over r increasing, from +0.0, of
 *                          t(ay_j + r, i) * ky_j[r]
 *   Products with zero taps are left out of both sums.  Every element of
 *   out is written exactly once; out is never read.
 *
 * internal_sep_expand, definition (out is added into, never cleared).
 *   Pass 1, along y: for every row y of out and every grid column i, the
 *   grid rows j whose window covers y (ay_j <= y < ay_j + kern_ny) give
 *     t(y, i) = sum over those j increasing, from +0.0, of
 *               in[j*grid_nx + i] * ky_j[y - ay_j]
 *   Pass 2, along x: for every row y of out that receives at least one
 *   product in pass 1 (rows that receive none are left as they are), for
 *   the grid columns i in increasing order and c increasing,
 *     out[y*out_nx + ax_i + c] = out[y*out_nx + ax_i + c] + t(y, i) * kx_i[c]
 *   each product rounded before it is added, none for a zero tap.  Each
 *   element of out so receives its products in increasing i.
 *
 * Transposes.  With a treatment whose one-dimensional kernels are the same
 * in both directions ("dont-compute", "zero", "qreflect2", "ereflect")
 * internal_sep_expand is the exact transpose of internal_sep_reduce for the
 * same grid and kernels: both operator matrices hold, at every entry, the
 * single rounded product kx_i[c] * ky_j[r].  "repeat", "reflect1",
 * "reflect2" and "extend" have their own expand kernels, as in the
 * two-dimensional pair.
 *
 * internal_sep_wrap_reduce / internal_sep_wrap_expand, definition: the
 * passes above with the kernels as given (no adjustment, kx_i = kern_x,
 * ky_j = kern_y), each window laid at its origin (ox_i, oy_j) = (x_i -
 * kern_nx/2, y_j - kern_ny/2) and every index taken modulo the array's
 * extent (the non-negative remainder), as in internal_wrap_reduce:
 *   reduce  t(y, i) = sum over c increasing of
 *                     in[y*in_nx + (ox_i + c) mod in_nx] * kern_x[c]
 *           out[j*grid_nx + i] = sum over r increasing of
 *                     t((oy_j + r) mod in_ny, i) * kern_y[r]
 *   expand  t(y, i) = sum over j increasing, then r increasing, of the
 *                     in[j*grid_nx + i] * kern_y[r] with (oy_j + r) mod
 *                     out_ny == y (from +0.0)
 *           then for every row y that received a product, for i increasing
 *           and c increasing,
 *             out[y*out_nx + (ox_i + c) mod out_nx] += t(y, i) * kern_x[c]
 * (zero taps left out).  The circular expand is the exact transpose of the
 * circular reduce whenever kern_nx <= out_nx and kern_ny <= out_ny; a
 * kernel longer than the period meets one sample more than once, and the
 * two passes then group those products differently.
 *
 * Speed.  The passes run row by row: a reduce keeps the rows of t its
 * current grid rows read in a ring and sums four interior grid rows at a
 * time along y, fetching the input row two below the one its x pass reads
 * into the caches meanwhile; an expand makes one row of t at a time and
 * adds it along x into its out row at once.  The interior positions of each row and whole
 * rows of t run on the vector kernels of the level chosen as for the 2-D
 * operations (SPEED above), one lane per output repeating its scalar order
 * (at the AVX-512 level an expand whose out is 8 MiB or more runs its
 * passes on the AVX2 kernels, which were the faster there);
 * a call of fewer than 8192 products (both passes over every grid point)
 * runs on the plain loops, and a reduce whose output is 8 MiB or more writes
 * it past the caches.  Vector paths: the x pass of a reduce for every step
 * (steps 1 and 2 directly, others gathered), the y passes for every step,
 * the x pass of an expand for steps 1 and 2 (other steps run it on the
 * plain loops).
 *
 * Scratch.  The caller provides work, an array of doubles that the call
 * uses for the per-axis kernels and the intermediate t; what it holds
 * afterwards means nothing.  Its length is given by internal_sep_work_size
 * (the non-circular pair) and internal_sep_wrap_work_size (the circular
 * pair).  None of the four functions allocates; work must not overlap any
 * other argument.  Concurrent calls need their own out and work.
 */

/*
 * internal_sep_work_size / internal_sep_wrap_work_size - the number of
 * doubles work must hold for a call of internal_sep_reduce or
 * internal_sep_expand (respectively of the circular pair) with these
 * arguments; large_nx, large_ny are the extents of the larger array (in_nx,
 * in_ny of a reduce, out_nx, out_ny of an expand).  One size serves both
 * directions.  0 for an empty grid (work may then be NULL).  -1, printing
 * nothing, when a step or an extent is below 1; for other arguments
 * outside the limits the value means nothing (the call itself refuses
 * them).  Currently:
 *   non-circular  (edge_x + 1) * kern_nx + (edge_y + 1) * kern_ny
 *                 + 7 + ring * row
 *                 with edge_x, edge_y the grid positions in the edge bands
 *                 of each axis (a kernel per edge position and one for the
 *                 interior) and a ring of rows of t: ring = kern_ny + 3*dy
 *                 when dy <= kern_ny and that is at most 64, else kern_ny;
 *                 row is grid_nx rounded up to a multiple of 8, and the 7
 *                 let t start where out does within a 64-byte line
 *   circular      large_ny * grid_nx + large_ny
 *                 (t for every row of the larger array and a mark per row)
 * but callers should ask the function, not the formula.
 */
long long internal_sep_work_size(int large_nx, int large_ny, int kern_nx,
                                 int kern_ny, int x0, int dx, int x1, int y0,
                                 int dy, int y1);
long long internal_sep_wrap_work_size(int large_nx, int large_ny, int kern_nx,
                                      int kern_ny, int x0, int dx, int x1,
                                      int y0, int dy, int y1);

/*
 * internal_sep_reduce - internal_reduce with a separable kernel.
 *   reads   in (in_nx x in_ny), kern_x (kern_nx), kern_y (kern_ny)
 *   scratch work (internal_sep_work_size doubles)
 *   writes  out (grid_nx x grid_ny), every element exactly once
 * Limits and errors: those of internal_reduce (the messages name
 * internal_sep_reduce); a rejected call leaves out and work untouched.
 */
int internal_sep_reduce(const double *in, int in_nx, int in_ny,
                        const double *kern_x, int kern_nx,
                        const double *kern_y, int kern_ny, int x0, int dx,
                        int x1, int y0, int dy, int y1, double *out,
                        const char *edge_name, double *work);

/*
 * internal_sep_expand - internal_expand with a separable kernel; out is
 * added into (clear it first for the plain result).
 *   reads   in (grid_nx x grid_ny), kern_x (kern_nx), kern_y (kern_ny)
 *   scratch work (internal_sep_work_size doubles)
 *   updates out (out_nx x out_ny)
 * Limits and errors: those of internal_expand.
 */
int internal_sep_expand(const double *in, const double *kern_x, int kern_nx,
                        const double *kern_y, int kern_ny, int x0, int dx,
                        int x1, int y0, int dy, int y1, double *out,
                        int out_nx, int out_ny, const char *edge_name,
                        double *work);

/*
 * internal_sep_wrap_reduce / internal_sep_wrap_expand - the circular pair
 * with a separable kernel.  Limits: those of internal_wrap_reduce (in_nx,
 * in_ny, kern_nx, kern_ny, dx, dy >= 1, in_nx * in_ny and the number of
 * grid points within an int; the kernel may be longer than the array, the
 * grid may run any distance past either end).  They allocate nothing: the
 * scratch is work (internal_sep_wrap_work_size doubles), so the
 * allocation failure of the two-dimensional pair cannot occur.  The expand
 * adds into out.  An empty grid returns 0 and touches nothing.
 */
int internal_sep_wrap_reduce(const double *in, int in_nx, int in_ny,
                             const double *kern_x, int kern_nx,
                             const double *kern_y, int kern_ny, int x0,
                             int dx, int x1, int y0, int dy, int y1,
                             double *out, double *work);
int internal_sep_wrap_expand(const double *in, const double *kern_x,
                             int kern_nx, const double *kern_y, int kern_ny,
                             int x0, int dx, int x1, int y0, int dy, int y1,
                             double *out, int out_nx, int out_ny,
                             double *work);

/*
 * internal_sep_expand_write / internal_sep_wrap_expand_write - the writing
 * forms of the separable expands (THE WRITING EXPANDS): out receives what
 * internal_sep_expand / internal_sep_wrap_expand leave in an out of +0.0,
 * within the footprint of the windows (ax_i + c, ay_j + r), circular: taken
 * modulo the extents; elements outside it are left as they were.  The same
 * work (internal_sep_work_size / internal_sep_wrap_work_size doubles).
 */
int internal_sep_expand_write(const double *in, const double *kern_x,
                              int kern_nx, const double *kern_y, int kern_ny,
                              int x0, int dx, int x1, int y0, int dy, int y1,
                              double *out, int out_nx, int out_ny,
                              const char *edge_name, double *work);
int internal_sep_wrap_expand_write(const double *in, const double *kern_x,
                                   int kern_nx, const double *kern_y,
                                   int kern_ny, int x0, int dx, int x1, int y0,
                                   int dy, int y1, double *out, int out_nx,
                                   int out_ny, double *work);

#ifdef __cplusplus
}
#endif

/*
 * mexconv_grid_count - grid_nx of SAMPLING GRID: the number of positions
 * first, first + step, ... below end (step >= 1); 0 when end <= first.
 * Any int arguments are counted without overflow.
 * mexconv_grid_last - the last of count positions from first (count >= 1).
 * For a gateway that sizes the small array of a call before making it; the
 * library counts its own grids with these two.
 */
#ifdef __cplusplus
#define MEXCONV_GRID_CONSTEXPR constexpr
#else
#define MEXCONV_GRID_CONSTEXPR
#endif
static inline MEXCONV_GRID_CONSTEXPR long long mexconv_grid_count(long long first, long long step,
                                                                  long long end) {
  return end <= first ? 0 : (end - first + step - 1) / step;
}
static inline MEXCONV_GRID_CONSTEXPR long long mexconv_grid_last(long long first, long long step,
                                                                 long long count) {
  return first + (count - 1) * step;
}

#endif /* MEXCONV_CONVOLVE_H */
