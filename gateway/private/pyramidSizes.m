function sizes = pyramidSizes(caller, imageSize, opts, levelsText)
% PYRAMIDSIZES  The [rows cols] of every level of a pyramid, checked
%
% sizes = pyramidSizes(CALLER, IMAGESIZE, OPTS) returns one row per level:
% level 1 is IMAGESIZE (the image's first two extents), and each further
% level has ceil(n / step) samples along an axis of n, the points of the
% default grid of a reduce with that step.  Without OPTS.levels the levels
% go on while the next one would still be at least as large as the kernel
% on both axes, have more than one sample and be smaller than the last (an
% axis with step 1 keeps its extent, so the other axis decides).  With
% OPTS.levels every level but the last is reduced, so each of those must be
% at least as large as the kernel; an error says which level is not, before
% anything is computed.  LEVELSTEXT, if given, names the number of levels in
% that error (default: 'Levels' and its value).
if nargin < 4 && ~isempty(opts.levels)
  levelsText = sprintf('''Levels'' %d', opts.levels);
end
kernelSize = size(opts.kernel);
step = opts.step;
if isempty(opts.levels) && all(step == 1)
  pyramidError(caller, 'badLevels', ...
               '''Step'' [1 1] does not make the levels smaller: give ''Levels'' with it');
end

sizes = imageSize;
while true
  current = sizes(end, :);
  if ~isempty(opts.levels)
    if size(sizes, 1) == opts.levels
      break;
    end
    if any(current < kernelSize)
      pyramidError(caller, 'badLevels', ...
                   '%s is too many: level %d is %dx%d, smaller than the %dx%d kernel (%d %s)', ...
                   levelsText, size(sizes, 1), current, kernelSize, size(sizes, 1), ...
                   plural(size(sizes, 1), 'level fits', 'levels fit'));
    end
  end
  next = ceil(current ./ step);
  if isempty(opts.levels) && (any(next < kernelSize) || prod(next) < 2 || isequal(next, current))
    break;
  end
  sizes(end + 1, :) = next;
end
end

function text = plural(count, one, many)
if count == 1
  text = one;
else
  text = many;
end
end
