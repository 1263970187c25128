function E = pyramidExpand(coarse, fineSize, opts)
% PYRAMIDEXPAND  A coarse level brought up to the grid of the finer one
%
% E = pyramidExpand(COARSE, FINESIZE, OPTS) places each sample of COARSE on
% its grid point of a FINESIZE array (the default grid of the reduce with
% OPTS.step) and adds the kernel around it.  The kernel is scaled by
% prod(OPTS.step): only one sample in prod(OPTS.step) is set, so that a
% flat level comes back flat away from the edges.  A kernel made of a
% vector is applied as two one-dimensional passes, each scaled by the step
% along its axis (pyramidKernel).
E = convExpand(coarse, pyramidKernel(opts, opts.step), 'Boundary', opts.boundary, ...
               'Step', opts.step, 'OutputSize', fineSize);
end
