function opts = pyramidOptions(caller, args)
% PYRAMIDOPTIONS  Read the name-value options of the pyramid functions
%
% opts = pyramidOptions(CALLER, ARGS) reads the cell array ARGS of
% name-value pairs given to CALLER (gaussianPyramid, laplacianPyramid or
% laplacianCollapse) and returns a struct with the fields
%   levels    the number of levels asked for, or [] for as many as fit
%   kernel    the two-dimensional reduce kernel, double
%   along     the vector the kernel was made of (a row), or [] when the
%             kernel was given as a matrix
%   boundary  the treatment, as the user gave it
%   step      [rowStep colStep]
%   stepPair  whether the step was given as a pair (not defaulted or one
%             scalar for both)
% pyramidFit then fits the kernel and step to a signal (one row or column).
% Names are matched case-insensitively; a name given twice takes its last
% value.  Every value is checked here, before anything is computed, and an
% error names CALLER, the option and what it got.
opts.levels = [];
[opts.kernel, opts.along] = kernelOf([1 4 6 4 1] / 16);
opts.boundary = 'reflect1';
opts.step = [2 2];
opts.stepPair = false;

if mod(numel(args), 2) ~= 0
  pyramidError(caller, 'badOptions', ...
               'options come in name-value pairs: the last option name has no value');
end
for n = 1:2:numel(args)
  name = args{n};
  value = args{n + 1};
  if ~ischar(name) || size(name, 1) ~= 1
    pyramidError(caller, 'badOptions', ...
               'argument %d must be an option name (a character row vector)', n + 1);
  end
  switch lower(name)
    case 'levels'
      opts.levels = readLevels(caller, value);
    case 'kernel'
      [opts.kernel, opts.along] = kernelOf(readKernel(caller, value));
    case 'boundary'
      opts.boundary = readBoundary(caller, value);
    case 'step'
      opts.step = readStep(caller, value);
      opts.stepPair = numel(value) == 2;
    otherwise
      pyramidError(caller, 'badOptions', ...
                   'unknown option ''%s''; valid options are Levels, Kernel, Boundary, Step', name);
  end
end
end

function [K, along] = kernelOf(value)
% A vector is the kernel of each axis: the separable outer product.  A
% matrix is the kernel as it stands.
if isvector(value)
  along = value(:).';
  K = along.' * along;
else
  along = [];
  K = value;
end
end

function levels = readLevels(caller, value)
if ~isnumeric(value) || ~isreal(value) || ~isscalar(value) || ~isfinite(value) ...
   || value < 1 || value ~= round(value)
  pyramidError(caller, 'badLevels', '''Levels'' must be a whole number of at least 1 (got %s)', ...
               describeValue(value));
end
levels = double(value);
end

function K = readKernel(caller, value)
if ~(isnumeric(value) || islogical(value)) || isempty(value) || ndims(value) > 2 || issparse(value)
  pyramidError(caller, 'badKernel', ...
               '''Kernel'' must be a non-empty numeric vector or matrix (got %s)', ...
               describeValue(value));
end
if ~isreal(value)
  pyramidError(caller, 'badKernel', '''Kernel'' must be real, not complex');
end
if ~all(isfinite(value(:)))
  pyramidError(caller, 'badKernel', '''Kernel'' must be finite (it holds Inf or NaN)');
end
K = double(value);
end

function boundary = readBoundary(caller, value)
% The treatment names belong to convReduce: a call on a single sample asks
% it whether it knows this one, before any level is computed.
try
  convReduce(0, 1, 'Boundary', value);
catch err
  % Octave puts the gateway's name in front of its message; the caller's
  % name replaces it.
  pyramidError(caller, 'badBoundary', '%s', regexprep(err.message, '^convReduce: *', ''));
end
boundary = value;
end

function step = readStep(caller, value)
% What a step may be is convReduce's to say, as for the treatment names: a
% call on a single sample checks it, with the same limits as every level's.
try
  convReduce(0, 1, 'Step', value);
catch err
  pyramidError(caller, 'badStep', '%s', regexprep(err.message, '^convReduce: *', ''));
end
step = double(value(:).');
if isscalar(step)
  step = [step step];
end
end
