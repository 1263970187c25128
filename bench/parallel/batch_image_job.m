function [err, seconds] = batch_image_job(index)
  % BATCH_IMAGE_JOB  Image INDEX of the benchmark's batch through a 5-level
  %   Laplacian pyramid and its collapse; returns the largest difference
  %   between the image and its collapse, and the seconds the pyramid and
  %   the collapse took in this process.  The images are one 1024 x 1024
  %   random image, made once per process, plus INDEX: what goes to the
  %   worker and back is a few numbers, so the figures time the pyramids
  %   and the processes, not the transfer of the images.
  persistent base
  if isempty(base)
    state = rand('state');
    rand('state', 1);
    base = rand(1024);
    rand('state', state);
  end
  img = base + index;
  started = tic;
  collapsed = laplacianCollapse(laplacianPyramid(img, 'Levels', 5));
  seconds = toc(started);
  err = max(abs(collapsed(:) - img(:)));
end
