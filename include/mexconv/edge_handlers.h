/*
 * edge_handlers.h - the edge handlers of convolve.h: the contract every
 * handler keeps, the edge codes the walk passes them, the order of its calls,
 * and how each of the nine handlers folds a kernel.
 *
 * What a handler author needs; a caller of the four operations needs only
 * convolve.h, which includes this header.  Valid C99 and C++; every function
 * has C linkage.
 */
#ifndef MEXCONV_EDGE_HANDLERS_H
#define MEXCONV_EDGE_HANDLERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Direction passed to an edge handler. */
#define EDGE_REDUCE 0 /* called from internal_reduce */
#define EDGE_EXPAND 1 /* called from internal_expand; handlers that tell the
                         directions apart treat any value other than
                         EDGE_REDUCE as EDGE_EXPAND */

/*
 * edge_handler - turns a kernel into a boundary-adjusted kernel.
 *
 *   kern      kern_nx x kern_ny taps, read only
 *   x_edge,   edge codes per axis: 0 interior; -1 / +1 window flush with the
 *   y_edge    first / last sample; -(k+1) / +(k+1) window hanging k samples
 *             over the low / high edge
 *   adjusted  receives kern_nx x kern_ny taps (must not overlap kern); every
 *             element is written
 *   direction EDGE_REDUCE or EDGE_EXPAND
 *
 * Returns 0.  A handler reads only kern, writes only adjusted, keeps no state
 * and allocates nothing.  When kern_nx or kern_ny is 0 or less it touches
 * nothing.
 */
typedef int (*edge_handler)(const double *kern, int kern_nx, int kern_ny,
                            int x_edge, int y_edge, double *adjusted,
                            int direction);

/*
 * BANDS, EDGE CODES AND THE WALK (internal_reduce and internal_expand)
 *   Along each axis, with n the kernel extent, N the extent of the larger
 *   array and o = position - n/2 the window origin:
 *     low limit  L = 1, but 0 when n == 1
 *     high limit H = N - n, but N when n == 1
 *     band       window origin       edge code     kernel laid at (ax / ay)
 *     low        o < L               o - 1         0
 *     interior   L <= o < H          0             o
 *     high       o >= L and o >= H   o - H + 1     H
 *   -1 / +1: the window is flush with the first / last sample; -(k+1) /
 *   +(k+1): it hangs k samples over.  Example: N = 6, n = 3, positions 0..5
 *   give the codes -2 -1 0 0 1 2.  A one-tap kernel has no edge positions
 *   inside the image.  Both codes are nonzero only in the four corners.
 *
 *   The grid is walked in three passes, and the handler is called once per
 *   distinct pair of codes in each pass, never per interior point:
 *     1. top-band rows (low band along y), in increasing y; in each row one
 *        call per left position, one (0, y_edge) call for all interior
 *        positions of the row, one call per right position;
 *     2. the middle rows, column by column in increasing x, each column top
 *        to bottom: one call per left column, one (0, 0) call for every
 *        interior column, one call per right column;
 *     3. bottom-band rows (high band along y), as pass 1.
 *   The edge calls are made even where a row has no interior position or a
 *   column no middle row.  An empty grid calls no handler.
 *
 */

/*
 * THE HANDLERS - usable directly as edge_handler functions; edge_function
 * selects every one but predict, which no name selects.
 *
 *   Decoding, per axis, a code e over the kernel extent n (integer division):
 *     signed overhang s = e+1 for e < 0, e-1 for e > 0, 0 for e = 0; o = |s|
 *     half-width      h = n/2 on the low side (e < 0), (n-1)/2 otherwise
 *   Tap x belongs at position p = x + s from the application origin; 0..n-1
 *   are the image samples under the laid window, p < 0 lies before the first
 *   one, p > n-1 past the last.  Grids whose positions lie inside the image
 *   give only codes with o <= h.  The edge element is index 0 on the low
 *   side, n-1 on the high side.
 *
 *   Elements that sum taps start at +0.0 and add them one at a time in the
 *   order given (folds: tap order, rows outer), so a lone -0.0 arrives as
 *   +0.0; nocompute and zero copy values and keep -0.0.
 *
 *   Expand kernels: the window serves the input sample h - o samples inside
 *   the edge sample; the kernel is laid at its true place (taps landing
 *   outside dropped) and the sample's images beyond the edge add their
 *   contributions back inside.  Separable handlers combine the axes as
 *     adjusted(ax, ay) = sum over sy in Sy(ay) (outer), sx in Sx(ax) (inner)
 *                        of kern(sx, sy)
 *   with S(a) the list of source taps of destination a along that axis: for
 *   the reflections the direct tap a - s, then the mirror tap.
 *
 *   nocompute  "dont-compute"  both directions.  Codes -1, 0, +1 on both axes:
 *              a copy of kern; any overhang: all +0.0, so that reduce gives
 *              +0.0 there whatever the input holds (zero taps add nothing).
 *   zero       0 0 | a b c d | 0 0    both directions.  Taps move by s, the
 *              values copied; taps landing outside are dropped.
 *   predict    as zero; in reduce then every element times
 *              sum |kern| / sum |taps kept| (NaN everywhere if that is 0).
 *   repeat     a a | a b c d | d d
 *              reduce: taps past the edge add onto the edge element.
 *              expand: S(a) = a - s; when o == h (the served sample is the
 *              edge sample) followed by the copy taps a-s+1 ... n-1 (low) or
 *              a-s-1 ... 0 (high), one per copy beyond the edge.
 *   reflect1   c b | a b c d | c b    (about the edge sample)
 *              reduce: p < 0 adds onto -p, p > n-1 onto 2(n-1) - p.
 *              expand: mirror tap a + 2h - o (low), a + o - 2h (high), only
 *              when o != h.
 *   reflect2   b a | a b c d | d c    (about half a sample beyond it)
 *              reduce: p < 0 adds onto -p - 1, p > n-1 onto 2n - 1 - p.
 *              expand: mirror tap a + 2h + 1 - o (low), a + o - 2h - 1
 *              (high), for every nonzero code.
 *   qreflect2  reflect2's reduce kernel in both directions, so that expand is
 *              the exact transpose of reduce.
 *   Extend     "extend"  2a-c 2a-b | a b c d | 2d-c 2d-b  (not separable)
 *              reduce: a tap v at p past the edge puts -v on its mirror about
 *              the edge sample, then +2v on the edge element; past a corner
 *              -v on the element mirrored through the corner and +2v on the
 *              corner element.
 *              expand, per element: + direct; then along x: - mirror
 *              (reflect1's mirror tap, o != h)
 *              or + 2 x each copy tap (o == h); then along y likewise, each
 *              y term followed by its corner terms: - (Rx, Ry) when o != h on
 *              both axes, + 2 x (c, r) over the copies when o == h on both,
 *              nothing when o == h on one axis only.
 *   ereflect   both directions.  reflect1's reduce fold; then the edge column
 *              (x code != 0) and the edge row (y code != 0) are multiplied by
 *              sqrt 2 = 1.4142135623730951 (a corner element twice); then
 *              every element is divided by norm(adjusted) / norm(kern), the
 *              norms summing squares in index order.  Codes (0, 0) give the
 *              kernel exactly.  The division has no guard: a zero norm
 *              after the fold (an all-zero kernel, taps that cancel) or an
 *              infinite or NaN tap gives NaN everywhere; a sum of squares
 *              that overflows (taps above about 1e154) makes the ratio 0
 *              (elements +-inf, zeros NaN) or infinite (elements 0).
 *
 *   Codes past the half-width (o > h) come only from grid positions outside
 *   the image.  nocompute, zero, predict and repeat apply the rules above to
 *   every code.  reflect1, reflect2, qreflect2, Extend and ereflect treat an
 *   overhang larger than h as exactly h: the window centred on the edge
 *   sample.  Their reduce kernels then still keep the kernel's sum (ereflect
 *   its norm) for every code.  For any int codes, INT_MIN and INT_MAX
 *   included, a handler reads only the kern_nx x kern_ny taps of kern and
 *   writes exactly the kern_nx x kern_ny elements of adjusted.
 */
int nocompute(const double *kern, int kern_nx, int kern_ny, int x_edge,
              int y_edge, double *adjusted, int direction);
int zero(const double *kern, int kern_nx, int kern_ny, int x_edge,
         int y_edge, double *adjusted, int direction);
int predict(const double *kern, int kern_nx, int kern_ny, int x_edge,
            int y_edge, double *adjusted, int direction);
int repeat(const double *kern, int kern_nx, int kern_ny, int x_edge,
           int y_edge, double *adjusted, int direction);
int reflect1(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction);
int reflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction);
int qreflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
              int y_edge, double *adjusted, int direction);
int Extend(const double *kern, int kern_nx, int kern_ny, int x_edge,
           int y_edge, double *adjusted, int direction);
int ereflect(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction);

#ifdef __cplusplus
}
#endif

#endif /* MEXCONV_EDGE_HANDLERS_H */
