% convExpand  Place the samples of an array on a grid and add a kernel around each
%
% R = convExpand(SMALL, KERNEL)
% R = convExpand(SMALL, KERNEL, Name, Value, ...)
%
% Upsamples and convolves in one pass: places each sample of SMALL on its
% point of a sampling grid in a larger array and adds KERNEL, scaled by the
% sample and centred on that point, into it.
%
% SMALL may be of any numeric class or logical, real or complex, and have
% more than two dimensions; KERNEL is a real matrix of any numeric class or
% logical, or a cell {u, v} of two such vectors (rows or columns) that
% stands for the separable kernel u(:) * v(:).', as conv2(u, v, A) takes
% it: u runs down the columns (over the rows) and v along the rows.  The
% work is done in double: integers and logicals convert
% exactly (int64 and uint64 beyond 2^53 round to the nearest double, as
% double() does).  R is single when SMALL is single (each sample summed in
% double and rounded once), double otherwise, unless 'Class' asks for
% another class; 'Into' must be of R's class.
% A complex SMALL (or 'Into') gives a complex R, its real and imaginary
% parts processed separately.  Each page of a SMALL of more than two
% dimensions is processed with the same kernel and grid: R has the output's
% two extents followed by SMALL's further extents, and so has 'Into'.
%
% SMALL(i, j) belongs to the grid point
% (r, c) = Start + ([i j] - 1) .* Step, and adds SMALL(i, j) * KERNEL(a, b)
% to R(r + a - cr, c + b - cc) for every tap (a, b), with (cr, cc) the
% kernel centre: tap floor(n/2) + 1 along an axis of n taps, the middle tap
% for odd n, the one after the middle for even n.  The kernel is used as
% stored (not mirrored), the same way convReduce uses it: that is a
% convolution (conv2), and convExpand with the default 'Mode' is the
% transpose of convReduce with its default.
%
% Rows run along the library's x axis and columns along its y axis, for
% SMALL, the kernel and the result alike: nothing is transposed.  SMALL must
% have one row per grid row and one column per grid column.
%
% Options (names are case-insensitive):
%   'Boundary'   what happens to what lands past the edges; the picture
%                shows how the array continues past its edges, for a b c d:
%                  'dont-compute'  a sample whose window hangs over an edge
%                                  adds nothing
%                  'zero'          0 0 | a b c d | 0 0: what falls outside
%                                  is dropped (the exact transpose of
%                                  convReduce with 'zero')
%                  'repeat'        a a | a b c d | d d
%                  'reflect1'      c b | a b c d | c b   (default)
%                  'reflect2'      b a | a b c d | d c
%                  'qreflect2'     the exact transpose of convReduce with
%                                  'reflect2'
%                  'extend'        2a-c 2a-b | a b c d | 2d-c 2d-b
%                  'ereflect'      the exact transpose of convReduce with
%                                  'ereflect'
%                  'circular'      c d | a b c d | a b   (periodic; the
%                                  exact transpose of convReduce with it)
%                  X, a number     the upsampled SMALL continued by X, as
%                                  conv2 of padarray(U, n, X) where U is
%                                  SMALL upsampled by Step (the rectangle of
%                                  Step .* size(SMALL) from Start): R is the
%                                  'zero' result plus, at each output whose
%                                  kernel reaches past U, the sum of X times
%                                  each tap there; 0 is 'zero'.  To
%                                  rounding, exact on whole numbers; NaN
%                                  where padding gives NaN.  The limits are
%                                  those of 'zero'.
%                With 'repeat', 'reflect1', 'reflect2' and 'extend' a
%                sample whose window touches or crosses an edge also adds
%                its images past that edge (mirror images, or copies of an
%                edge sample) where they reach back inside.  With an even
%                kernel the window that ends one sample before the last is
%                not at the edge, and a kernel as long as the output counts
%                as touching the first edge only.  Treatment names are
%                matched case-insensitively.  Where the adjoint matters
%                (gradients, conjugate gradients), use a transpose pair:
%                the default 'reflect1' pair is not one.
%   'Step'       [rowStep colStep], or one scalar for both; default 1.
%   'Start'      first grid point, 1-based [row col]; default [1 1].
%   'Stop'       last grid point allowed, 1-based and inclusive [row col];
%                default 'OutputSize'.
%   'OutputSize' [rows cols] of the result; default size('Into') when
%                'Into' is given, else Step .* size(SMALL).
%   'Shape'      'same', 'valid' or 'full': the grid and output size of
%                conv2's result of that shape for SMALL upsampled by Step
%                (Step .* size(SMALL), a sample every Step from the first),
%                for odd and even kernels alike, so that
%                convExpand(X, K, 'Boundary', 0, 'Shape', S) is
%                conv2(X, K, S) to rounding.  Not with 'Start', 'Stop' or
%                'OutputSize'.
%   'Into'       an array of the output's size to add into; default zeros.
%   'Mode'       'convolution' (default: KERNEL as stored, as conv2 and
%                imfilter's 'conv') or 'correlation' (KERNEL turned by 180
%                degrees first, as filter2 and imfilter's 'corr'); also
%                'conv' and 'corr'.
%   'Class'      the class of R: 'double' (the default for every SMALL but
%                a single one), 'single' (the default for a single SMALL),
%                or 'same', SMALL's own class: each sample summed in double
%                and converted once, integers rounded half away from zero
%                and saturated (NaN gives 0).  Not 'same' for a logical
%                SMALL.
% Every pair may also be given as one scalar for both axes, of any real
% numeric class.  'Boundary' also takes 'symmetric' (= 'reflect2') and
% 'replicate' (= 'repeat').
%
% Limits: with 'zero', a number and 'circular' KERNEL may be of any size
% and the grid points anywhere (past the library's own limits the output
% is widened until every window lies inside it, and what lands past the
% output is then dropped, as 'zero' drops it).  With the other treatments
% KERNEL may not be larger than the output; with 'reflect1', 'reflect2',
% 'qreflect2', 'extend' and 'ereflect' every grid point must lie inside the
% output; 'dont-compute' and 'repeat' also allow grid points outside it
% (but not past the last row or column along an axis where KERNEL is one
% tap long).  Positions, steps and sizes are whole numbers up to 2^29.  An empty output computes nothing and meets none of
% these limits: R is then empty, of R's class ('Shape' 'valid' with a
% KERNEL longer than the upsampled SMALL gives one, as conv2 does).
%
% Exactness: every product is rounded and added to the result on its own,
% in a fixed order; results are reproducible to the last bit.  A NaN or an
% Inf in SMALL reaches exactly the samples of R that it, or its images past
% an edge, reaches under a non-zero tap of KERNEL (also where folded taps
% cancel to zero), and no other: a zero tap of KERNEL does not spread it.
%
% Separable kernels: KERNEL = {u, v} adds the kernel u(:) * v(:).' with
% numel(u) + numel(v) products per sample instead of numel(u) * numel(v),
% in two one-dimensional passes: first along the rows, for every grid row
% and every column of R the sum, from +0 and in increasing grid column, of
% the products of SMALL with v that land there; then down the columns,
% each of those sums times u added into R, in increasing grid row and tap.
% Every option works with it as with the matrix ('Shape', the limits and
% the grid take numel(u) x numel(v) as the kernel's size).  The result is
% that of the matrix u(:) * v(:).' to rounding, bit for bit where every sum
% is exact (whole numbers, dyadic taps), so that
% convExpand(X, {u, v}, 'Boundary', 0, 'Shape', S) is conv2(u, v, X, S)
% to rounding.  A boundary treatment acts on one axis at a time, as in
% convReduce ('extend' differs from its matrix form where a window hangs
% over two edges at once).  With 'zero', 'dont-compute', 'qreflect2',
% 'ereflect', and 'circular' with u and v no longer than R's extents, the
% two-pass convExpand is the exact transpose of the two-pass convReduce.
%
% Ctrl-C: the Octave-native module (convExpand.oct) looks for it before
% each page (and each part of a complex one) and ends the call there, with
% no result; a page, whose outputs add the samples of the whole grid in
% one order, runs to its end.  The MEX module (MATLAB, and Octave's
% convExpand.mex) cannot be interrupted: a call runs to its end (it makes
% numel(SMALL) * numel(KERNEL) multiply-adds).
%
% Example: one level of a Laplacian pyramid, and how far conv2 of the same
% samples is from ours, the kernel given as a matrix and as {u, v}.
%   k = [1 4 6 4 1] / 16;  K = k' * k;
%   img = magic(8);
%   small = convReduce(img, K, 'Step', 2);
%   up = convExpand(small, 4 * K, 'Step', 2, 'OutputSize', size(img));
%   detail = img - up;
%   C = conv2(small, K);
%   max(max(abs(convExpand(small, K, 'Boundary', 0, 'Shape', 'full') - C)))
%   max(max(abs(convExpand(small, {k, k}, 'Boundary', 0, 'Shape', 'full') - C)))
%
% convExpand() prints this text.  See also convReduce, conv2.
function varargout = convExpand(varargin)
  error('mexconv:convExpand:noModule', 'the MEX module convExpand.mex (convExpand.mexa64) is not on the path');
end
