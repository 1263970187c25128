function [levels, collapsed, worker] = batch_job(img)
  % BATCH_JOB  One image of a batch: its 5-level Laplacian pyramid, the
  %   image collapsed from it, and the id of the process that made them,
  %   which shows the batch really ran in other processes.
  levels = laplacianPyramid(img, 'Levels', 5);
  collapsed = laplacianCollapse(levels);
  worker = getpid();
end
