function opts = pyramidFit(opts, imageSize)
% PYRAMIDFIT  The kernel and step of a pyramid fitted to a signal
%
% opts = pyramidFit(OPTS, IMAGESIZE) returns OPTS unchanged for an image
% (IMAGESIZE, its first two extents, more than one on both axes or on
% neither).  For a signal, one row or one column on each page, a kernel
% made of a vector (the default included) lies along the signal only, and
% a step that was not given as a pair applies along the signal only, with
% step 1 across it: the levels of a 1 x n signal are 1 x ceil(n / step).
% A kernel given as a matrix and a step given as a pair stay as they are.
signal = find(imageSize > 1);
if ~isscalar(signal)
  return;
end
if ~isempty(opts.along)
  if signal == 2
    opts.kernel = opts.along;
  else
    opts.kernel = opts.along.';
  end
end
if ~opts.stepPair
  step = [1 1];
  step(signal) = opts.step(signal);
  opts.step = step;
end
end
