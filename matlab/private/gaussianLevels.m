function [G, sizes, opts] = gaussianLevels(caller, I, args)
% GAUSSIANLEVELS  The checked options and the Gaussian levels of an image
%
% [G, SIZES, OPTS] = gaussianLevels(CALLER, I, ARGS) reads the name-value
% options ARGS given to CALLER (gaussianPyramid or laplacianPyramid), checks
% the image I, fits the options to it when it is a signal (pyramidFit) and
% works out the [rows cols] of every level, SIZES, all before anything is
% computed; then returns the Gaussian levels G, a cell column, and the
% options OPTS as fitted.
opts = pyramidOptions(caller, args);
G1 = pyramidImage(caller, I);
opts = pyramidFit(opts, [size(G1, 1) size(G1, 2)]);
sizes = pyramidSizes(caller, [size(G1, 1) size(G1, 2)], opts);
G = pyramidReduce(G1, sizes, opts);
end
