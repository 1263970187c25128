% A batch through parcellfun with four worker processes gives exactly the
% bits of the same calls made one after another in this process: every
% level of every pyramid and every collapsed image.
1;
pkg load parallel;
images = batch_images(36);
[serial_levels, serial_images] = cellfun(@batch_job, images, 'UniformOutput', false);
[levels, collapsed, workers] = parcellfun(4, @batch_job, images, 'UniformOutput', false);
workers = [workers{:}];

failures = batch_differences(levels, collapsed, serial_levels, serial_images);
% parcellfun starts at most one process per core.
expected_workers = min(4, nproc());
if expected_workers > 1 && (numel(unique(workers)) < 2 || any(workers == getpid()))
  failures{end + 1} = sprintf('the batch ran in %d process(es), not in workers', numel(unique(workers)));
end
finish_checks(failures);
