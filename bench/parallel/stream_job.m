function bytes_per_second = stream_job(~)
  % STREAM_JOB  The memory traffic one process sustains while the others
  %   run the same: adds 1 to a 16 MB array, in place, for about a second,
  %   and returns the bytes read and written per second.
  a = zeros(2^21, 1);
  a = a + 1;
  passes = 0;
  started = tic;
  while toc(started) < 1
    a = a + 1;
    passes = passes + 1;
  end
  bytes_per_second = passes * 2 * 8 * numel(a) / toc(started);
end
