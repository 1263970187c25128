function K = pyramidKernel(opts, scale)
% PYRAMIDKERNEL  The kernel a pyramid hands to convReduce and convExpand
%
% K = pyramidKernel(OPTS) is the kernel of OPTS as convReduce takes it: for
% a kernel made of a vector (OPTS.along, the default included) the cell
% {u, v} of its two one-dimensional passes, u down the columns and v along
% the rows, whose outer product u(:) * v(:).' is OPTS.kernel (a pass of the
% single tap 1 across a signal); for a kernel given as a matrix, the matrix.
% K = pyramidKernel(OPTS, SCALE) scales it by SCALE = [rowScale colScale]:
% each pass by its own factor, the matrix by their product.
if nargin < 2
  scale = [1 1];
end
if isempty(opts.along)
  K = opts.kernel * prod(scale);
  return;
end
u = 1;
v = 1;
if size(opts.kernel, 1) > 1
  u = opts.along(:);
end
if size(opts.kernel, 2) > 1
  v = opts.along;
end
K = {u * scale(1), v * scale(2)};
end
