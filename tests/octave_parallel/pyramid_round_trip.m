function [levels, collapsed] = pyramid_round_trip(img, nlevels)
  % PYRAMID_ROUND_TRIP  Laplacian pyramid of an image and its collapse.
  %   [LEVELS, COLLAPSED] = PYRAMID_ROUND_TRIP(IMG, NLEVELS) reduces IMG by 2
  %   with the 5-tap binomial kernel NLEVELS - 1 times ('reflect1' edges);
  %   LEVELS{k} is level k minus the expansion of level k + 1 and
  %   LEVELS{NLEVELS} the low-pass residual. COLLAPSED is the image rebuilt
  %   from LEVELS, coarsest first. One image, one process: the job that a
  %   batch hands to each worker.
  k = [1 4 6 4 1] / 16;
  K = k' * k;
  levels = cell(1, nlevels);
  g = img;
  for n = 1:nlevels - 1
    coarser = convReduce(g, K, 'Step', 2);
    levels{n} = g - convExpand(coarser, 4 * K, 'Step', 2, 'OutputSize', size(g));
    g = coarser;
  end
  levels{nlevels} = g;
  collapsed = levels{nlevels};
  for n = nlevels - 1:-1:1
    collapsed = levels{n} + convExpand(collapsed, 4 * K, 'Step', 2, 'OutputSize', size(levels{n}));
  end
end
