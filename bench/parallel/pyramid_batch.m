% A batch of 64 images of 1024 x 1024 through a 5-level Laplacian pyramid
% and its collapse, in this process and with parcellfun on 1, 2, 4, 8 and
% all cores.  Each count runs twice in a row: first with its workers to
% start ("cold": Octave's start-up included, as in a script that calls
% parcellfun once), then with them running ("warm").  Each count runs with
% the C library's allocator as it is and with it tuned to keep freed memory
% (the workers inherit the environment they are started with).  Rounds
% visit the cases in a fresh random order (the machine's load drifts); the
% tables give the fastest time of each case and the range over the rounds,
% the mean time of one image's pyramid and collapse inside the workers, and
% the time of 64 empty jobs on the running workers (what parcellfun itself
% costs: handing out the jobs and collecting the results).  Last, the
% memory traffic that 1, 2, 4, 8 and all processes sustain together, each
% streaming through an array of its own: the bound on the pyramids, which
% move about 140 MB through memory per image.
1;
pkg load parallel;
nimages = 64;
rounds = 3;
cores = nproc();
counts = unique([1 2 4 8 cores]);
counts = counts(counts <= cores);
jobs = num2cell(1:nimages);
% The C library hands large arrays back to the system when they are freed,
% so every new one costs a page fault per 4 KiB page; with these thresholds
% arrays up to 32 MB come from its heap, which keeps what is freed.
allocators = {'as it is', {}; ...
              'keeps freed memory', {'MALLOC_MMAP_THRESHOLD_', '33554432'; ...
                                     'MALLOC_TRIM_THRESHOLD_', '1073741824'}};

[reference, ~] = cellfun(@batch_image_job, jobs);
serial = zeros(1, rounds);
cold = zeros(numel(counts), 2, rounds);
warm = zeros(numel(counts), 2, rounds);
per_image = zeros(numel(counts), 2, rounds);
empty = zeros(numel(counts), 2, rounds);
rand('state', 7);
for r = 1:rounds
  started = tic;
  cellfun(@batch_image_job, jobs);
  serial(r) = toc(started);
  for case_index = randperm(2 * numel(counts))
    [c, a] = ind2sub([numel(counts) 2], case_index);
    parcellfun_set_nproc(0);
    settings = allocators{a, 2};
    for s = 1:rows(settings)
      setenv(settings{s, 1}, settings{s, 2});
    end
    started = tic;
    errs = parcellfun(counts(c), @batch_image_job, jobs);
    cold(c, a, r) = toc(started);
    started = tic;
    [errs_again, seconds] = parcellfun(counts(c), @batch_image_job, jobs);
    warm(c, a, r) = toc(started);
    per_image(c, a, r) = mean(seconds);
    started = tic;
    parcellfun(counts(c), @empty_job, jobs);
    empty(c, a, r) = toc(started);
    for s = 1:rows(settings)
      unsetenv(settings{s, 1});
    end
    if ~isequal(typecast([errs errs_again], 'uint64'), typecast([reference reference], 'uint64'))
      error('pyramid_batch: the workers gave other bits than the serial calls');
    end
  end
end
parcellfun_set_nproc(0);

settings = allocators{2, 2};
for s = 1:rows(settings)
  setenv(settings{s, 1}, settings{s, 2});
end
stream = zeros(numel(counts), rounds);
for r = 1:rounds
  for c = randperm(numel(counts))
    parcellfun(counts(c), @empty_job, num2cell(1:counts(c)));
    stream(c, r) = sum(parcellfun(counts(c), @stream_job, num2cell(1:counts(c))));
  end
end
parcellfun_set_nproc(0);

load_avg = sscanf(fileread('/proc/loadavg'), '%f', 3);
fprintf('%d images of 1024 x 1024, 5-level Laplacian pyramid and collapse; %d cores; %s UTC\n', ...
       nimages, cores, datestr(now(), 'yyyy-mm-dd HH:MM'));
fprintf('load average at the end: %.1f %.1f %.1f; fastest of %d rounds (range over the rounds)\n', ...
       load_avg, rounds);
fprintf('this process, one image after another, allocator as it is: %.2f s (%.2f-%.2f)\n', ...
       min(serial), min(serial), max(serial));
for a = 1:2
  fprintf('\nallocator %s\n', allocators{a, 1});
  fprintf('| processes | cold: time (s) | speed-up | warm: time (s) | speed-up | one image in a worker (ms) | 64 empty jobs (s) |\n');
  fprintf('|---:|---:|---:|---:|---:|---:|---:|\n');
  base_cold = min(cold(1, a, :));
  base_warm = min(warm(1, a, :));
  for c = 1:numel(counts)
    t_cold = squeeze(cold(c, a, :));
    t_warm = squeeze(warm(c, a, :));
    fprintf('| %d | %.2f (%.2f-%.2f) | %.2f | %.2f (%.2f-%.2f) | %.2f | %.0f (%.0f-%.0f) | %.2f (%.2f-%.2f) |\n', counts(c), ...
           min(t_cold), min(t_cold), max(t_cold), base_cold / min(t_cold), ...
           min(t_warm), min(t_warm), max(t_warm), base_warm / min(t_warm), ...
           1e3 * min(per_image(c, a, :)), 1e3 * min(per_image(c, a, :)), 1e3 * max(per_image(c, a, :)), ...
           min(empty(c, a, :)), min(empty(c, a, :)), max(empty(c, a, :)));
  end
end

fprintf('\nmemory traffic of processes streaming at once (allocator keeps freed memory)\n');
fprintf('| processes | together (GB/s) | per process (GB/s) |\n');
fprintf('|---:|---:|---:|\n');
for c = 1:numel(counts)
  fprintf('| %d | %.1f (%.1f-%.1f) | %.1f |\n', counts(c), max(stream(c, :)) / 1e9, ...
         min(stream(c, :)) / 1e9, max(stream(c, :)) / 1e9, max(stream(c, :)) / 1e9 / counts(c));
end
