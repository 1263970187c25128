% PYRAMID_BENCH  Pyramids of a 2048 x 2048 image: the pyramid functions against impyramid and conv2
%
% Times a 5-level Gaussian pyramid, and a 5-level Laplacian pyramid with
% its collapse, of one 2048 x 2048 image (uniform in (-1, 1), fixed seed),
% made several ways:
%   - gaussianPyramid / laplacianPyramid + laplacianCollapse, defaults
%     ('reflect1', the 5-tap binomial as a vector, two passes of 5 taps,
%     step 2), and with the same kernel given as the 5 x 5 matrix (one sum
%     of 25 taps);
%   - for the Laplacian, the same levels with each detail and collapse step
%     made as an expand into a fresh array and then a difference or a sum
%     in another (laplacian_two_arrays), as the pyramid functions did
%     before each level became one call adding into a copy;
%   - impyramid 'reduce' level by level, and for the Laplacian 'expand',
%     whose 2m - 1 rows and columns are padded by their last one to the
%     finer level's size (the image package);
%   - conv2 with the binomial on the image padded by mirroring about its
%     edge samples, then every second row and column kept; for the
%     Laplacian the coarse level is spread on a zero grid of the finer
%     size, padded likewise, convolved with the binomial times 4.  Both as
%     one 5 x 5 kernel and as two 5-tap passes (conv2(k, k, ...)).
% Each round runs every contender once, in a fresh random order; the best of
% the rounds counts (the machine's speed drifts).  Run it single-threaded
% (make bench-pyramid sets OMP_NUM_THREADS=1 and OPENBLAS_NUM_THREADS=1).
%   tools/octave --path bench/octave bench/octave/pyramid_bench.m [ROUNDS]
rounds = 7;
if exist('OCTAVE_VERSION', 'builtin')
  % Octave: the rounds from the command line, impyramid from the image package.
  arguments = argv();
  if ~isempty(arguments)
    rounds = str2double(arguments{1});
  end
  pkg('load', 'image');
end

levels = 5;
k = [1 4 6 4 1] / 16;
rand('state', 17);
I = 2 * rand(2048) - 1;

contenders = {
  'gaussianPyramid', 'Gaussian', @() gaussianPyramid(I, 'Levels', levels)
  'gaussianPyramid, 5 x 5 matrix', 'Gaussian', @() gaussianPyramid(I, 'Levels', levels, 'Kernel', k' * k)
  'impyramid', 'Gaussian', @() impyramid_gaussian(I, levels)
  'conv2, 5 x 5', 'Gaussian', @() conv2_gaussian(I, levels, k, false)
  'conv2, two 5-tap passes', 'Gaussian', @() conv2_gaussian(I, levels, k, true)
  'laplacianPyramid + laplacianCollapse', 'Laplacian', ...
      @() laplacianCollapse(laplacianPyramid(I, 'Levels', levels), 'Levels', levels)
  'laplacianPyramid + laplacianCollapse, 5 x 5 matrix', 'Laplacian', ...
      @() laplacianCollapse(laplacianPyramid(I, 'Levels', levels, 'Kernel', k' * k), ...
                            'Levels', levels, 'Kernel', k' * k)
  'expand, then a difference or sum', 'Laplacian', @() laplacian_two_arrays(I, levels, k)
  'impyramid', 'Laplacian', @() impyramid_laplacian(I, levels)
  'conv2, 5 x 5', 'Laplacian', @() conv2_laplacian(I, levels, k, false)
  'conv2, two 5-tap passes', 'Laplacian', @() conv2_laplacian(I, levels, k, true)
  };
count = size(contenders, 1);
best = inf(count, 1);
for round = 1:rounds
  for c = randperm(count)
    run = contenders{c, 3};
    start = tic;
    result = run();
    best(c) = min(best(c), toc(start));
    clear result;
  end
end

zone = getenv('TZ');
if isempty(zone)
  zone = 'local time';
end
fprintf('%s %s, %d rounds, best of each; image 2048 x 2048, %d levels\n', ...
        datestr(now, 'yyyy-mm-dd HH:MM'), zone, rounds, levels);
fprintf('| pyramid | contender | best time (ms) | time / the pyramid functions'' |\n|---|---|---:|---:|\n');
for c = 1:count
  ours = best(find(strcmp(contenders(:, 2), contenders{c, 2}), 1));
  fprintf('| %s | %s | %.1f | %.2f |\n', contenders{c, 2}, contenders{c, 1}, 1e3 * best(c), ...
          best(c) / ours);
end
