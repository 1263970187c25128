% A batch through parcellfun with four worker processes gives exactly the
% bits of the same calls made one after another in this process: every
% level of every pyramid and every collapsed image.
1;
failures = {};
pkg load parallel;
images = batch_images(36);
[serial_levels, serial_images] = cellfun(@batch_job, images, 'UniformOutput', false);
[levels, collapsed, workers] = parcellfun(4, @batch_job, images, 'UniformOutput', false);
workers = [workers{:}];

for n = 1:numel(images)
  if ~same_bits(collapsed{n}, serial_images{n})
    failures{end + 1} = sprintf('image %d: the collapsed image differs', n);
  end
  for k = 1:5
    if ~same_bits(levels{n}{k}, serial_levels{n}{k})
      failures{end + 1} = sprintf('image %d, level %d differs', n, k);
    end
  end
end
% parcellfun starts at most one process per core.
expected_workers = min(4, nproc());
if expected_workers > 1 && (numel(unique(workers)) < 2 || any(workers == getpid()))
  failures{end + 1} = sprintf('the batch ran in %d process(es), not in workers', numel(unique(workers)));
end
finish_checks(failures);
