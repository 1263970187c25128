function E = pyramidExpand(coarse, fine, opts, sign)
% PYRAMIDEXPAND  A coarse level brought up to the grid of the finer one, added to it
%
% E = pyramidExpand(COARSE, FINE, OPTS, SIGN) places each sample of COARSE
% on its grid point of an array of FINE's size (the default grid of the
% reduce with OPTS.step), and adds the kernel around it times SIGN (1 or
% -1) into a copy of FINE: FINE + SIGN * (COARSE expanded), in one call of
% convExpand, each product added into FINE's sample one at a time.  The
% kernel is scaled by prod(OPTS.step): only one sample in prod(OPTS.step)
% is set, so that a flat level comes back flat away from the edges.  A
% kernel made of a vector is applied as two one-dimensional passes, each
% scaled by the step along its axis (pyramidKernel); SIGN goes to the
% first pass only.
K = pyramidKernel(opts, opts.step);
if iscell(K)
  K{1} = K{1} * sign;
else
  K = K * sign;
end
E = convExpand(coarse, K, 'Boundary', opts.boundary, 'Step', opts.step, 'Into', fine);
end
