function sizes = pyramidSizes(caller, imageSize, opts, levelsText)
% PYRAMIDSIZES  The [rows cols] of every level of a pyramid, checked
%
% sizes = pyramidSizes(CALLER, IMAGESIZE, OPTS) returns one row per level:
% level 1 is IMAGESIZE (the image's first two extents), and each further
% level has ceil(n / step) samples along an axis of n, the points of the
% default grid of a reduce with that step; level k + 1 is therefore
% ceil(IMAGESIZE ./ STEP .^ k).  Without OPTS.levels the levels go on while
% the next one would still be at least as large as the kernel on both axes,
% have more than one sample and be smaller than the last (an axis with step
% 1 keeps its extent, so the other axis decides).  With OPTS.levels every
% level but the last is reduced, so each of those must be at least as large
% as the kernel, and every level must be smaller than the one before it:
% at most as many levels as still shrink (with step 1 on both axes, where
% none does, at most maxStepOneLevels).  An error says which level is
% wrong, before anything is computed.  LEVELSTEXT, if given, names the
% number of levels in those errors (default: 'Levels' and its value).
if nargin < 4
  levelsText = sprintf('''Levels'' %d', opts.levels);
end
kernelSize = size(opts.kernel);
step = opts.step;
if all(step == 1)
  sizes = stepOneSizes(caller, imageSize, kernelSize, opts.levels, levelsText);
  return;
end

shrinking = shrinkingLevels(imageSize, step);
if isempty(opts.levels)
  levels = defaultLevels(levelSizes(imageSize, step, shrinking), kernelSize);
else
  levels = opts.levels;
  reduced = levelSizes(imageSize, step, min(levels, shrinking) - 1);
  checkReduced(caller, reduced, kernelSize, levelsText);
  if levels > shrinking
    last = levelSizes(imageSize, step, shrinking);
    pyramidError(caller, 'badLevels', ...
                 ['%s is too many: the levels stop shrinking at level %d (%dx%d), ' ...
                  'so at most %d %s'], ...
                 levelsText, shrinking, last(end, :), shrinking, plural(shrinking, 'level', 'levels'));
  end
end
sizes = levelSizes(imageSize, step, levels);
end

function limit = maxStepOneLevels()
% Levels of step 1 all have the image's size: their number is bounded
% outright, so that a mistyped 'Levels' cannot start a call without end.
limit = 1000;
end

function sizes = stepOneSizes(caller, imageSize, kernelSize, levels, levelsText)
if isempty(levels)
  pyramidError(caller, 'badLevels', ...
               '''Step'' [1 1] does not make the levels smaller: give ''Levels'' with it');
end
if levels > maxStepOneLevels()
  pyramidError(caller, 'badLevels', '%s is too many: with ''Step'' [1 1] at most %d levels', ...
               levelsText, maxStepOneLevels());
end
sizes = repmat(imageSize, levels, 1);
checkReduced(caller, sizes(1:end - 1, :), kernelSize, levelsText);
end

function count = shrinkingLevels(imageSize, step)
% How many levels shrink, the first included: until every axis with a step
% of 2 or more is down to one sample (at most one more level per halving
% of the longest axis, so this loop is short).
reduced = step > 1;
count = 1;
while any(ceil(imageSize(reduced) ./ step(reduced) .^ (count - 1)) > 1)
  count = count + 1;
end
end

function sizes = levelSizes(imageSize, step, count)
% The first COUNT levels, one row each: ceil(n / s^k) is ceil applied k
% times, exact for every extent below 2^53.
k = (0:count - 1).';
sizes = ceil(imageSize ./ step .^ k);
end

function levels = defaultLevels(sizes, kernelSize)
% As many of the shrinking levels SIZES as fit: each one past the first at
% least as large as the kernel and of more than one sample.
fits = all(sizes(2:end, :) >= kernelSize, 2) & prod(sizes(2:end, :), 2) >= 2;
levels = find(~[fits; false], 1);
end

function checkReduced(caller, reduced, kernelSize, levelsText)
% Every level that is reduced, one row each of REDUCED, must be at least as
% large as the kernel.
level = find(any(reduced < kernelSize, 2), 1);
if ~isempty(level)
  pyramidError(caller, 'badLevels', ...
               '%s is too many: level %d is %dx%d, smaller than the %dx%d kernel (%d %s)', ...
               levelsText, level, reduced(level, :), kernelSize, level, ...
               plural(level, 'level fits', 'levels fit'));
end
end

function text = plural(count, one, many)
if count == 1
  text = one;
else
  text = many;
end
end
