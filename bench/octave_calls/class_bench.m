% class_bench.m - convReduce on single and uint8 images from Octave: against
% the same call on a double image, and against imfilter on the same class.
%
%   octave class_bench.m [ROUNDS]
%
% A 2048 x 2048 image, 5x5 and 9x9 kernels, steps 1 and 2 (imfilter's
% result then subsampled: its cost for the same job), single-threaded (run
% with OMP_NUM_THREADS=1, as make bench-classes does).  Every round times
% each contender of a job once, in a fresh random order; the table shows,
% per job, the median of the rounds' paired ratios and their range.  A
% uint8 image gives a double result, or with 'Class' 'same' a uint8 one,
% which is timed against imfilter's (uint8).
1;

function t = time_call(f)
  tic;
  x = f();
  t = toc;
end

function s = every(a, n)
  s = a(1:n:end, 1:n:end);
end

function s = show(r)
  s = sprintf('%.2f (%.2f-%.2f)', median(r), min(r), max(r));
end

args = argv();
rounds = 11;
if numel(args) > 0
  rounds = str2double(args{1});
end
pkg load image

rand('seed', 1);
N = 2048;
I = rand(N) - 0.5;
Is = single(I);
Iu = uint8(255 * (I + 0.5));
kernels = {rand(5) - 0.5, rand(9) - 0.5};

fprintf('Octave %s, one thread, %d interleaved rounds, %s UTC\n', version(), rounds, ...
        datestr(now(), 'yyyy-mm-dd HH:MM'));
fprintf('median (min-max) of the paired ratios\n\n');
fprintf('| job | double ms | single / double | uint8 / double | single / imfilter single | uint8 same / imfilter uint8 |\n');
fprintf('|---|---|---|---|---|---|\n');
for k = 1:2
  K = kernels{k};
  for step = [1 2]
    calls = {@() convReduce(I, K, 'Step', step), @() convReduce(Is, K, 'Step', step), ...
             @() convReduce(Iu, K, 'Step', step), ...
             @() every(imfilter(Is, K, 'symmetric'), step), ...
             @() every(imfilter(Iu, K, 'symmetric'), step), ...
             @() convReduce(Iu, K, 'Step', step, 'Class', 'same')};
    t = zeros(rounds, numel(calls));
    for r = 1:rounds
      for c = randperm(numel(calls))
        t(r, c) = time_call(calls{c});
      end
    end
    fprintf('| %dx%d step %d | %.1f | %s | %s | %s | %s |\n', rows(K), columns(K), step, ...
            1e3 * median(t(:, 1)), show(t(:, 2) ./ t(:, 1)), show(t(:, 3) ./ t(:, 1)), ...
            show(t(:, 2) ./ t(:, 4)), show(t(:, 6) ./ t(:, 5)));
  end
end
