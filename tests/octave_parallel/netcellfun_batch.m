% A batch through the parallel package's cluster functions gives exactly the
% bits of the same calls made one after another in this process.  The
% server runs on this machine and is reached at 127.0.0.1 twice, under the
% names localhost and 127.0.0.1: two server sessions, each running its
% share of the batch in two local processes.  The folders the sessions need
% (modules, this job) come in MEXCONV_CLUSTER_PATH.
1;
pkg load parallel;
images = batch_images(36);
[serial_levels, serial_images] = cellfun(@batch_job, images, 'UniformOutput', false);

cluster = pconnect({'localhost', '127.0.0.1'}, struct('use_tls', false));
servers = cluster(2:end);
folders = strsplit(getenv('MEXCONV_CLUSTER_PATH'), ':');
reval(sprintf('addpath(''%s'');', folders{:}), servers);
network_set(servers, 'nlocaljobs', 2);
[levels, collapsed, workers] = netcellfun(servers, @batch_job, images, ...
                                          'UniformOutput', false, 'ChunkSize', 2);
sclose(cluster);
workers = [workers{:}];

failures = batch_differences(levels, collapsed, serial_levels, serial_images);
if numel(unique(workers)) < 2 || any(workers == getpid())
  failures{end + 1} = sprintf('the batch ran in %d process(es), not on the servers', numel(unique(workers)));
end
finish_checks(failures);
