function G = pyramidReduce(G1, sizes, opts)
% PYRAMIDREDUCE  The Gaussian levels of a pyramid
%
% G = pyramidReduce(G1, SIZES, OPTS) returns a cell column with one level
% per row of SIZES: G{1} is G1, and G{k + 1} is convReduce of G{k} with
% OPTS.kernel, OPTS.boundary and OPTS.step on the default grid: as two
% one-dimensional passes when the kernel is made of a vector (pyramidKernel).
G = cell(size(sizes, 1), 1);
G{1} = G1;
for k = 1:size(sizes, 1) - 1
  G{k + 1} = convReduce(G{k}, pyramidKernel(opts), 'Boundary', opts.boundary, 'Step', opts.step);
end
end
