% convReduce  Correlate an image with a kernel and keep the samples of a grid
%
% R = convReduce(IMAGE, KERNEL)
% R = convReduce(IMAGE, KERNEL, Name, Value, ...)
%
% Correlates IMAGE with KERNEL and keeps the samples of a sampling grid:
% filtering and subsampling in one pass.  The kernel is not mirrored (as
% filter2, not conv2) unless 'Mode' is 'convolution'.
%
% IMAGE may be of any numeric class or logical, real or complex, and have
% more than two dimensions; KERNEL is a real matrix of any numeric class or
% logical, or a cell {u, v} of two such vectors (rows or columns) that
% stands for the separable kernel u(:) * v(:).', as conv2(u, v, A) takes
% it: u runs down the columns (over the rows) and v along the rows.  The
% work is done in double: integers and logicals convert
% exactly (int64 and uint64 beyond 2^53 round to the nearest double, as
% double() does).  R is single when IMAGE is single (each sample computed in
% double and rounded once), double otherwise, unless 'Class' asks for
% another class.  A complex IMAGE gives the
% complex R whose real and imaginary parts are the results of IMAGE's real
% and imaginary parts.  Each M x N page of an IMAGE of more than two
% dimensions (an RGB image, a stack, a video) is processed with the same
% kernel and grid: R has the grid's two extents followed by IMAGE's further
% extents.
%
% R(i, j) is the sum over the taps of KERNEL of KERNEL(a, b) times the
% image sample under it, with the kernel centred on grid point (i, j):
%   R(i, j) = sum over a, b of KERNEL(a, b) * P(r + a - cr, c + b - cc)
% where (r, c) = Start + ([i j] - 1) .* Step is the grid point, (cr, cc) the
% kernel centre and P the image continued past its edges by the boundary
% treatment.  The kernel centre is tap floor(n/2) + 1 along an axis of n
% taps: the middle tap for odd n, the one after the middle for even n.
%
% Rows run along the library's x axis and columns along its y axis, for the
% image and the kernel alike: nothing is transposed.  R has one row per
% grid row and one column per grid column.
%
% Options (names are case-insensitive):
%   'Boundary'  how the image continues past its edges, shown for a b c d
%               (also 'symmetric' = 'reflect2' and 'replicate' = 'repeat',
%               as imfilter and padarray name them, and a number):
%                 'dont-compute'  a window that hangs over an edge gives 0
%                 'zero'          0 0 | a b c d | 0 0
%                 'repeat'        a a | a b c d | d d
%                 'reflect1'      c b | a b c d | c b   (default)
%                 'reflect2'      b a | a b c d | d c
%                 'qreflect2'     as 'reflect2' here; differs in convExpand
%                 'extend'        2a-c 2a-b | a b c d | 2d-c 2d-b
%                 'ereflect'      as 'reflect1', the taps on the edge row or
%                                 column weighted by sqrt(2), the kernel
%                                 rescaled to its own Euclidean norm
%                                 (NaN where the folded taps cancel, as
%                                 for [1 0 -1] at an edge)
%                 'circular'      c d | a b c d | a b   (periodic)
%                 X, a number     X X | a b c d | X X   (imfilter(I, K, X);
%                                 0 is 'zero'; any real scalar of any
%                                 class, Inf and NaN included)
%               Treatment names are matched case-insensitively.  With a
%               number X other than 0, R is the 'zero' result plus, at each
%               grid point whose kernel reaches past IMAGE, the sum of X
%               times each tap outside: padding's result to rounding (exact
%               on whole numbers), NaN where padding gives NaN (a zero tap,
%               or taps of both signs, on an Inf).  The limits are those of
%               'zero'.
%   'Step'      [rowStep colStep], or one scalar for both; default 1.
%   'Start'     first grid point, 1-based [row col]; default [1 1].
%   'Stop'      last grid point allowed, 1-based and inclusive [row col];
%               default size(IMAGE).  The grid is Start, Start + Step, ...
%               up to Stop on each axis; Start > Stop gives an empty grid.
%   'Shape'     'same', 'valid' or 'full': the grid of filter2's result of
%               that shape, for odd and even kernels alike, so that
%               convReduce(I, K, 'Boundary', 0, 'Shape', S) is
%               filter2(K, I, S) to rounding.  'Step' applies from the
%               shape's first sample.  Not with 'Start' or 'Stop'.
%   'Mode'      'correlation' (default) or 'convolution': KERNEL turned by
%               180 degrees first (as conv2, and imfilter's 'conv'); also
%               'corr' and 'conv'.
%   'Class'     the class of R: 'double' (the default for every IMAGE but
%               a single one), 'single' (the default for a single IMAGE),
%               or 'same', IMAGE's own class, as imfilter gives it: each
%               sample computed in double and converted once, integers
%               rounded half away from zero and saturated at the class's
%               limits (NaN gives 0).  Not 'same' for a logical IMAGE.
% Every pair may also be given as one scalar for both axes, of any real
% numeric class (int32(2) as well as 2).
%
% Limits: the treatments that continue the image ('zero', a number,
% 'repeat', 'reflect1', 'reflect2', 'extend', 'circular') take a KERNEL of
% any size, odd or even, with every 'Shape' and any grid point, inside
% IMAGE or not.  With 'dont-compute', 'qreflect2' and 'ereflect' KERNEL may
% not be larger than IMAGE, and with 'qreflect2' and 'ereflect' every grid
% point must lie inside IMAGE ('dont-compute' allows points outside, but
% not past the last row or column along an axis where KERNEL is one tap
% long).  Positions and steps are whole numbers up to 2^29 in magnitude.
% Where the library's own edge kernels do not reach (a KERNEL larger than
% IMAGE, grid points outside it under 'reflect1', 'reflect2' and 'extend',
% an even KERNEL with 'Shape' 'same' under them, a one-tap axis past the
% end), IMAGE is padded, far enough for every window, with the values the
% treatment continues it by (reflections folded again and again where the
% kernel reaches further than IMAGE is long, as padarray folds them), and
% filtered with no edge: filter2 on the padded image to rounding, exact on
% whole numbers.  Every call the edge kernels take is computed by them.
% An empty grid computes nothing and meets none of these limits: R is then
% empty, of the grid's size and R's class (an empty IMAGE gives one for its
% default grid and every 'Shape' but 'full'; 'valid' with a KERNEL larger
% than IMAGE gives one, as filter2 does).
%
% Exactness: every sum starts at +0 and adds one rounded product at a time,
% the taps in column-major order (rows inner); where a window crosses an
% edge, the folded taps are summed into one adjusted kernel first, so the
% result agrees with padding and filter2 to rounding there.  A NaN or an
% Inf in IMAGE reaches exactly the samples of R whose window, laid on IMAGE
% continued as the treatment continues it, reads it under a non-zero tap
% of KERNEL (also where folded taps cancel to zero), and no other: a zero
% tap of KERNEL does not spread it, as 0 * NaN would.
%
% Separable kernels: KERNEL = {u, v} gives the samples of KERNEL =
% u(:) * v(:).' with numel(u) + numel(v) products per sample instead of
% numel(u) * numel(v), in two one-dimensional passes: first down the
% columns, each column of IMAGE that a window reads correlated with u at
% every grid row, then along the rows, those sums correlated with v at
% every grid column; each sum starts at +0 and adds its products in the
% order of the taps.  Every option works with it as with the matrix ('Mode'
% 'convolution' reverses u and v; 'Shape', the limits and the grid take
% numel(u) x numel(v) as the kernel's size).  The result is that of the
% matrix u(:) * v(:).' to rounding, bit for bit where every sum is exact
% (whole numbers, dyadic taps), so that
% convReduce(I, {u, v}, 'Boundary', 0, 'Shape', S) is
% filter2(u(:) * v(:).', I, S) to rounding.  A boundary treatment acts on
% one axis at a time, with its one-dimensional kernel of u down the columns
% and of v along the rows: for every treatment but 'extend' that is the
% matrix's treatment to rounding.  'extend' continues IMAGE down the
% columns and then along the rows, where with the matrix it continues
% through the corner: the two differ where a window hangs over two edges
% at once (both give a plane back exactly).
%
% Ctrl-C: the Octave-native module (convReduce.oct) looks for it every few
% milliseconds of work and ends the call there, with no result.  The MEX
% module (MATLAB, and Octave's convReduce.mex) cannot be interrupted: a
% call runs to its end, which on a large grid with a large kernel can take
% hours (it makes numel(R) * numel(KERNEL) multiply-adds).
%
% Example: blur an image with the 5-tap binomial kernel and halve both
% extents; the same grid as filter2's 'same' result, every other sample.
% Then how far filter2's blur is from ours, the kernel given as a matrix
% and as {u, v}.
%   k = [1 4 6 4 1] / 16;
%   img = magic(8);
%   small = convReduce(img, k' * k, 'Boundary', 'replicate', 'Step', 2);
%   size(small)
%   F = filter2(k' * k, img);
%   max(max(abs(convReduce(img, k' * k, 'Boundary', 0, 'Shape', 'same') - F)))
%   max(max(abs(convReduce(img, {k, k}, 'Boundary', 0, 'Shape', 'same') - F)))
%
% convReduce() prints this text.  See also convExpand, filter2, imfilter.
function varargout = convReduce(varargin)
  error('mexconv:convReduce:noModule', 'the MEX module convReduce.mex (convReduce.mexa64) is not on the path');
end
