% octave_bench.m - the cost of a call from Octave: convReduce, convExpand and
% colDots against Octave's own filter2, conv2, A'*A and the image package's
% imfilter and impyramid, beside zeros() of the result's size and the
% library's own time for the same job (library_time, no host at all).
% "ours" is the build Octave picks (the native one where it is built);
% "MEX module" the packaged module, where convReduceMex, convExpandMex and
% colDotsMex (out/octave-renamed/) are on the path.  colDots of the 500 x
% 4000 matrix prints its warning (wider than long) on every call.
%
%   octave octave_bench.m LIBRARY_TIME [ROUNDS]
%
% Single-threaded (run with OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1, as
% make bench-octave does).  Every round times each contender of every job
% once, in a fresh random order, and runs LIBRARY_TIME once; the table shows
% the best of ROUNDS rounds (default 7), in milliseconds.  "goal" is
% zeros + 1.3 x library: what a call of ours may cost at most.  "ours / MEX"
% is the median over the rounds of the ratio of the two times of one round.
1;

function t = time_call(f, repeat)
  tic;
  for r = 1:repeat
    x = f();
  end
  t = toc * 1e3 / repeat;
end

% A time as the table shows it: "-" where there is none.
function s = show(t)
  s = '-';
  if isfinite(t)
    s = sprintf('%.2f', t);
  end
end

% Every n-th sample from the first, on both axes.
function s = every(a, n)
  s = a(1:n:end, 1:n:end);
end

% SMALL's samples on every n-th point of an m x m array of zeros: what a
% filter must be given to do convExpand's job.
function u = zero_inserted(s, n, m)
  u = zeros(m);
  u(1:n:end, 1:n:end) = s;
end

args = argv();
library_time = args{1};
rounds = 7;
if numel(args) > 1
  rounds = str2double(args{2});
end
have_image = true;
try
  pkg load image
catch
  have_image = false;
end

rand('seed', 1);
N = 2048;
I = rand(N) - 0.5;
S = rand(N / 2) - 0.5;
K5 = rand(5) - 0.5;
K9 = rand(9) - 0.5;
A = rand(2000) - 0.5;
B = rand(200) - 0.5;
W = rand(500, 4000) - 0.5;

% Columns of the table: ours first, then the peers.
columns = {'ours', 'zeros', 'filter2', 'conv2', 'imfilter', 'impyramid', 'A''*A', 'MEX module'};
% name, library job ("" for none), repeats per timing, then a contender
% per column (empty where there is none).
jobs = {
  'convReduce 5x5 step 1', 'reduce:2048:5:1', 1, { ...
    @() convReduce(I, K5), @() zeros(N), @() filter2(K5, I), @() conv2(I, K5, 'same'), ...
    @() imfilter(I, K5, 'symmetric'), [], [], @() convReduceMex(I, K5)}
  'convReduce 9x9 step 1', 'reduce:2048:9:1', 1, { ...
    @() convReduce(I, K9), @() zeros(N), @() filter2(K9, I), @() conv2(I, K9, 'same'), ...
    @() imfilter(I, K9, 'symmetric'), [], [], @() convReduceMex(I, K9)}
  'convReduce 5x5 step 2', 'reduce:2048:5:2', 1, { ...
    @() convReduce(I, K5, 'Step', 2), @() zeros(N / 2), @() every(filter2(K5, I), 2), ...
    @() every(conv2(I, K5, 'same'), 2), @() every(imfilter(I, K5, 'symmetric'), 2), ...
    @() impyramid(I, 'reduce'), [], @() convReduceMex(I, K5, 'Step', 2)}
  'convReduce 9x9 step 2', 'reduce:2048:9:2', 1, { ...
    @() convReduce(I, K9, 'Step', 2), @() zeros(N / 2), @() every(filter2(K9, I), 2), ...
    @() every(conv2(I, K9, 'same'), 2), @() every(imfilter(I, K9, 'symmetric'), 2), [], [], ...
    @() convReduceMex(I, K9, 'Step', 2)}
  'convExpand 5x5 step 2', 'expand:2048:5:2', 1, { ...
    @() convExpand(S, K5, 'Step', 2), @() zeros(N), @() filter2(K5, zero_inserted(S, 2, N)), ...
    @() conv2(zero_inserted(S, 2, N), K5, 'same'), ...
    @() imfilter(zero_inserted(S, 2, N), K5, 'symmetric'), @() impyramid(S, 'expand'), [], ...
    @() convExpandMex(S, K5, 'Step', 2)}
  'colDots 2000 x 2000', '', 1, { ...
    @() colDots(A), @() zeros(2000), [], [], [], [], @() A' * A, @() colDotsMex(A)}
  'colDots 500 x 4000', '', 1, { ...
    @() colDots(W), @() zeros(4000), [], [], [], [], @() W' * W, @() colDotsMex(W)}
  'colDots 200 x 200', '', 50, { ...
    @() colDots(B), @() zeros(200), [], [], [], [], @() B' * B, @() colDotsMex(B)}
};
if ~have_image
  jobs(:, 4) = cellfun(@(c) [c(1:4), {[], []}, c(7:8)], jobs(:, 4), 'UniformOutput', false);
end
if ~exist('convReduceMex') || ~exist('colDotsMex')
  jobs(:, 4) = cellfun(@(c) [c(1:7), {[]}], jobs(:, 4), 'UniformOutput', false);
end

times = nan(rows(jobs), numel(columns), rounds);
library = inf(rows(jobs), 1);
library_jobs = jobs(~cellfun(@isempty, jobs(:, 2)), 2);
for round = 1:rounds
  cases = [];
  for j = 1:rows(jobs)
    for c = 1:numel(columns)
      if ~isempty(jobs{j, 4}{c})
        cases(end + 1, :) = [j c];
      end
    end
  end
  for n = randperm(rows(cases))
    j = cases(n, 1);
    c = cases(n, 2);
    times(j, c, round) = time_call(jobs{j, 4}{c}, jobs{j, 3});
  end
  [status, text] = system([library_time sprintf(' %s', library_jobs{:})]);
  if status ~= 0
    error('octave_bench: %s failed: %s', library_time, text);
  end
  for line = strsplit(strtrim(text), char(10))
    fields = strsplit(line{1});
    j = find(strcmp(jobs(:, 2), fields{1}));
    library(j) = min(library(j), str2double(fields{2}));
  end
end

best = min(times, [], 3);
best(isnan(best)) = inf;
paired = median(times(:, 1, :) ./ times(:, 8, :), 3);
fprintf('Octave %s, one thread, best of %d interleaved rounds, %s UTC (milliseconds)\n\n', ...
       version(), rounds, datestr(now(), 'yyyy-mm-dd HH:MM'));
fprintf('| job | ours | zeros(result) | library | goal: zeros + 1.3 x library | MEX module | ours / MEX | filter2 | conv2 | imfilter | impyramid | A''*A |\n');
fprintf('|---|---|---|---|---|---|---|---|---|---|---|---|\n');
for j = 1:rows(jobs)
  goal = best(j, 2) + 1.3 * library(j);
  verdict = '';
  if isfinite(goal)
    verdicts = {' (missed)', ' (met)'};
    verdict = verdicts{1 + (best(j, 1) <= goal)};
  end
  fprintf('| %s | %s | %s | %s | %s%s | %s | %s | %s | %s | %s | %s | %s |\n', jobs{j, 1}, ...
         show(best(j, 1)), show(best(j, 2)), show(library(j)), show(goal), verdict, ...
         show(best(j, 8)), show(paired(j)), show(best(j, 3)), show(best(j, 4)), show(best(j, 5)), show(best(j, 6)), ...
         show(best(j, 7)));
end
