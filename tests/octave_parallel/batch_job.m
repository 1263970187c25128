function [levels, collapsed, worker] = batch_job(img)
  % BATCH_JOB  One image of a batch: its 5-level pyramid and collapse, and
  %   the id of the process that made them, which shows the batch really
  %   ran in other processes.
  [levels, collapsed] = pyramid_round_trip(img, 5);
  worker = getpid();
end
