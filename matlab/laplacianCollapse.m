function I = laplacianCollapse(L, varargin)
% laplacianCollapse  Image from its Laplacian pyramid: the inverse of laplacianPyramid
%
% I = laplacianCollapse(L)
% I = laplacianCollapse(L, Name, Value, ...)
%
% Puts the levels of a Laplacian pyramid L (a cell array, as returned by
% laplacianPyramid) back together, from the coarsest level up: with n
% levels, starting from R = L{n},
%   R = convExpand(R, KERNEL * prod(STEP), 'Boundary', BOUNDARY, ...
%                  'Step', STEP, 'Into', L{k})
% for k = n - 1 down to 1: L{k} plus R brought up to its size, each product
% of the expand added into a copy of L{k} one at a time (for a kernel given
% as a vector v, the two passes {v(:) * rowStep, v * colStep}, as
% laplacianPyramid expands), and returns the last R.  Given the options L was
% made with, the result is the image again, to rounding or bit for bit as
% the help of laplacianPyramid states.
%
% Options: 'Kernel', 'Boundary' and 'Step' as for laplacianPyramid, with the
% same defaults (fitted to a signal as there when L{1} is one row or one
% column); they must be the ones L was made with.  'Levels', if
% given, must be numel(L).  Before anything is computed, the levels are
% checked: below an m x n level comes one of ceil(m / rowStep) x
% ceil(n / colStep), all levels have the same further dimensions (pages),
% and the kernel is not larger than any level but the last.
%
% Example:
%   I = rand(100, 80);
%   L = laplacianPyramid(I, 'Boundary', 'repeat');
%   J = laplacianCollapse(L, 'Boundary', 'repeat');
%   max(abs(J(:) - I(:))) <= numel(L) * eps * max(abs(I(:)))   % true
%
% See also laplacianPyramid, gaussianPyramid, convExpand.
try
  if nargin < 1
    pyramidError('laplacianCollapse', 'badPyramid', ...
                 'no pyramid given (usage: I = laplacianCollapse(L, Name, Value, ...))');
  end
  opts = pyramidOptions('laplacianCollapse', varargin);
  [~, opts] = collapseSizes(L, opts);
  I = L{end};
  for k = numel(L) - 1:-1:1
    I = pyramidExpand(I, L{k}, opts, 1);
  end
catch err
  % Raised here, so that MATLAB names laplacianCollapse as the function that failed.
  if strncmp(err.identifier, 'mexconv:', 8)
    error(pyramidFailure('laplacianCollapse', err));
  end
  rethrow(err);
end
end

function [sizes, opts] = collapseSizes(L, opts)
% The [rows cols] of the levels of L, after checking that they are the
% levels of one pyramid made with these options, and the options fitted to
% the finest level.
caller = 'laplacianCollapse';
if ~iscell(L) || isempty(L) || ~isvector(L)
  pyramidError(caller, 'badPyramid', 'L must be a non-empty cell vector of levels (got %s)', ...
               class(L));
end
if ~isempty(opts.levels) && opts.levels ~= numel(L)
  pyramidError(caller, 'badLevels', '''Levels'' is %d but L has %d levels', ...
               opts.levels, numel(L));
end
sizes = zeros(numel(L), 2);
pages = size(L{1});
for k = 1:numel(L)
  level = L{k};
  if ~(isnumeric(level) || islogical(level)) || issparse(level) || isempty(level)
    pyramidError(caller, 'badPyramid', ...
                 'level %d of L must be a non-empty, full numeric array (got a %s)', k, ...
                 arrayText(level));
  end
  extents = size(level);
  if ~isequal(extents(3:end), pages(3:end))
    pyramidError(caller, 'badPyramid', ...
                 'level %d of L has other pages than level 1 (%s against %s)', k, ...
                 dimsText(extents), dimsText(pages));
  end
  sizes(k, :) = extents(1:2);
end
opts = pyramidFit(opts, sizes(1, :));
expected = pyramidSizes(caller, sizes(1, :), setfield(opts, 'levels', numel(L)), ...
                        sprintf('L of %d levels', numel(L)));
for k = 2:numel(L)
  if ~isequal(sizes(k, :), expected(k, :))
    pyramidError(caller, 'badPyramid', ...
                 ['level %d of L is %dx%d, but with ''Step'' %s a level %dx%d has one %dx%d ' ...
                  'below it'], ...
                 k, sizes(k, :), mat2str(opts.step), sizes(k - 1, :), expected(k, :));
  end
end
end

function text = dimsText(extents)
text = sprintf('%dx', extents);
text = text(1:end - 1);
end

function text = arrayText(value)
% Size, sparsity and class: '4x4 sparse double', '1x2 char'.
if issparse(value)
  text = sprintf('%s sparse %s', dimsText(size(value)), class(value));
else
  text = sprintf('%s %s', dimsText(size(value)), class(value));
end
end
