function G = gaussianPyramid(I, varargin)
% gaussianPyramid  Gaussian pyramid of an image: blur and subsample, level by level
%
% G = gaussianPyramid(I)
% G = gaussianPyramid(I, Name, Value, ...)
%
% Returns a cell array (one column) of the levels: G{1} is I, and each
% further level is the previous one correlated with a low-pass kernel and
% subsampled,
%   G{k + 1} = convReduce(G{k}, KERNEL, 'Boundary', BOUNDARY, 'Step', STEP)
% (KERNEL is {v(:), v}, two one-dimensional passes, for a kernel given as
% a vector v, the default included), so that G{k + 1} has ceil(m / rowStep) rows and ceil(n / colStep) columns
% when G{k} is m x n: the samples of rows and columns 1, 1 + step, ...
%
% I may be a matrix or an array of pages (an RGB image, a stack): each
% M x N page is reduced alike, and the further dimensions are kept.  The
% levels are single when I is single and double otherwise (integer and
% logical values convert exactly); a complex I gives complex levels.
%
% Options (names are case-insensitive):
%   'Levels'    the number of levels, G{1} included.  Default: as many as
%               fit, that is, levels are made while the next one would
%               still be at least as large as the kernel on both axes,
%               have more than one sample and be smaller than the last (an
%               axis with step 1 keeps its extent).  Every level that is
%               reduced must be at least as large as the kernel, and every
%               level smaller than the one before: at most as many levels
%               as still shrink, until each axis with a step of 2 or more
%               is down to one sample.  With step 1 on both axes, where no
%               level shrinks, at most 1000 levels.
%   'Kernel'    the low-pass kernel: a vector v for the separable kernel
%               v(:) * v(:).', applied as two one-dimensional passes of v
%               (down the columns, then along the rows: 2 * numel(v)
%               products per sample), or a matrix, applied as it stands;
%               default the 5-tap binomial [1 4 6 4 1] / 16 as a vector.
%               The passes give the levels of the matrix v(:) * v(:).' to
%               rounding: bit for bit while the levels are exact in
%               floating point (whole-number images and dyadic taps, such
%               as 8-bit images with the default kernel for the first five
%               reductions), within 4 * eps * max(abs(G{k}(:))) per level
%               otherwise; except with 'extend', whose passes continue a
%               level along one axis and then the other where the matrix
%               continues it through the corner.
%   'Boundary'  how each level continues past its edges, any treatment of
%               convReduce; default 'reflect1' (c b | a b c d | c b).
%               'repeat' with the default kernel gives the levels of
%               impyramid(G{k}, 'reduce'): bit for bit while they are exact
%               in floating point (8-bit images: the first five reductions),
%               to within 4 * eps * max(abs(G{k}(:))) otherwise.  Both do
%               two 5-tap passes, down the columns first, but impyramid
%               adds the products of each pass in conv2's order and
%               convReduce in the order of the taps, so that on images
%               scaled to [0, 1] a part of the samples (a few to a third of
%               them on photographs, half on noise) differ in their last
%               bits; the matrix kernel differs in somewhat more.
%   'Step'      [rowStep colStep], or one scalar for both; default 2.
%               With step 1 on both axes 'Levels' must be given.
%
% A signal, an I of one row or one column on each page, is reduced along
% its length only: a kernel given as a vector (the default included) lies
% along the signal, and a step given as one scalar (or the default) is the
% step along it, with 1 across; so the levels of a 1 x n signal are
% 1 x ceil(n / step).  A kernel given as a matrix and a step given as a
% pair apply as they stand.
%
% Every option is checked, and the sizes of all levels worked out, before
% anything is computed: an option that would make a kernel larger than a
% level it reduces is an error that names the level.
%
% Example: the levels of a 100 x 75 ramp, halved until they would be
% smaller than the 5 x 5 kernel,
%   G = gaussianPyramid((1:100)' + (1:75));
%   cellfun(@(g) size(g, 1), G)'     % 100 50 25 13 7
% and of a signal of 40 samples,
%   G = gaussianPyramid(sin(1:40));
%   cellfun(@numel, G)'               % 40 20 10 5
%
% See also laplacianPyramid, laplacianCollapse, convReduce.
try
  if nargin < 1
    pyramidError('gaussianPyramid', 'badImage', ...
                 'no image given (usage: G = gaussianPyramid(I, Name, Value, ...))');
  end
  G = gaussianLevels('gaussianPyramid', I, varargin);
catch err
  % Raised here, so that MATLAB names gaussianPyramid as the function that failed.
  if strncmp(err.identifier, 'mexconv:', 8)
    error(pyramidFailure('gaussianPyramid', err));
  end
  rethrow(err);
end
end
