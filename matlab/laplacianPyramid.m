function L = laplacianPyramid(I, varargin)
% laplacianPyramid  Laplacian pyramid: the detail of each level and a low-pass residual
%
% L = laplacianPyramid(I)
% L = laplacianPyramid(I, Name, Value, ...)
%
% Returns a cell array (one column) with as many levels as
% gaussianPyramid(I, ...) with the same options.  With G those Gaussian
% levels and n their number,
%   L{k} = convExpand(G{k + 1}, -KERNEL * prod(STEP), ...
%                     'Boundary', BOUNDARY, 'Step', STEP, 'Into', G{k})
% for k < n: what level k holds beyond its coarser level brought back up to
% its size, G{k} less that expand, made in one call that adds the products
% of the expand with the kernel negated into a copy of G{k} one at a time
% (the kernel is scaled by prod(STEP) because only one sample in prod(STEP)
% is set there; a kernel given as a vector v is expanded as two
% one-dimensional passes, {-v(:) * rowStep, v * colStep}, as it is
% reduced); and L{n} = G{n}, the low-pass residual.  L{k} has the size and
% class of G{k}.  As the products are added into G{k} one by one instead
% of being summed first, L{k} may differ from G{k} - (the expand) in the
% last bits.
%
% laplacianCollapse(L, ...) with the same options gives I back, J:
%   - to rounding, for every boundary, kernel and step:
%       max(abs(J(:) - I(:))) <= n * eps(class) * M * gain^(n - 1)
%     where M is the largest magnitude in any Gaussian level (max(abs(I(:)))
%     for a kernel of non-negative taps summing to 1, except with 'extend',
%     whose odd reflection overshoots) and gain >= 1 is the largest absolute
%     row sum of the matrix of the expand above (1 for the default kernel
%     and step away from the edges; the edges, steps that the kernel does
%     not split evenly, and kernels with negative taps raise it).  This is
%     what random images of every boundary, kernel and step give (at most
%     half of it); the rounding of each product added allows, at worst,
%     about 2.5 * m times as much, m the most products one sample receives
%     from an expand (3 for the default kernel and step);
%   - within n * eps(class) * max(abs(I(:))) with the default kernel and
%     step and every boundary but 'extend';
%   - bit for bit when every level is exact in floating point: an image of
%     whole numbers with a dyadic kernel (taps that are multiples of a power
%     of two, such as the default) and any boundary but 'ereflect' (whose
%     edge taps are weighted by sqrt(2)), as long as the levels need no
%     more than the 53 bits of a double: 8-bit images with the default
%     kernel and step 2, up to 5 levels.
%
% I and the options are as for gaussianPyramid ('Levels', 'Kernel',
% 'Boundary', 'Step'), checked before anything is computed; a signal (one
% row or one column) is split along its length.
%
% Example: split an image into detail and residual and put it together,
%   I = magic(32);
%   L = laplacianPyramid(I, 'Levels', 3);
%   isequal(laplacianCollapse(L, 'Levels', 3), I)     % true, bit for bit
%
% See also laplacianCollapse, gaussianPyramid, convExpand.
try
  if nargin < 1
    pyramidError('laplacianPyramid', 'badImage', ...
                 'no image given (usage: L = laplacianPyramid(I, Name, Value, ...))');
  end
  [L, ~, opts] = gaussianLevels('laplacianPyramid', I, varargin);
  % Level k needs level k + 1 as reduced, so the levels turn into details
  % from the finest down.
  for k = 1:numel(L) - 1
    L{k} = pyramidExpand(L{k + 1}, L{k}, opts, -1);
  end
catch err
  % Raised here, so that MATLAB names laplacianPyramid as the function that failed.
  if strncmp(err.identifier, 'mexconv:', 8)
    error(pyramidFailure('laplacianPyramid', err));
  end
  rethrow(err);
end
end
