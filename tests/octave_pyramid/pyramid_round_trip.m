% laplacianCollapse(laplacianPyramid(I, opts...), opts...) gives I back:
% - within the bound of the help, n * eps * M * gain^(n - 1), for every
%   boundary, a table of kernels (odd, even, non-separable, with negative
%   taps, one tap, high-pass) and steps, on real images of odd and even
%   sizes;
% - within n * eps * max(abs(I(:))) with the default kernel and step and
%   every boundary but 'extend';
% - bit for bit on 8-bit integer images with dyadic kernels and every
%   boundary but 'ereflect'.
% The round trip holds for any expand that both functions share; what shows
% that the detail is the one of the help is a ramp: kernels that interpolate
% straight lines at their step leave no detail of it away from the edges.
boundaries = boundary_names();
failures = {};

kernels = {[1 4 6 4 1] / 16, [1 3 3 1] / 8, [1 2 1; 2 5 2; 1 2 1] / 17, ...
           [-1 2 6 2 -1] / 8, 1, [1 1] / 2, [1 -2 1], magic(4) / 34};
steps = {2, 3, [2 1], [1 3], [3 2]};
images = {test_data(23, 19, 1, 'real'), test_data(16, 24, 2, 'real'), 8 * test_data(41, 5, 3, 'real')};
for b = 1:numel(boundaries)
  for k = 1:numel(kernels)
    for s = 1:numel(steps)
      for i = 1:numel(images)
        I = images{i};
        opts = {'Boundary', boundaries{b}, 'Kernel', kernels{k}, 'Step', steps{s}};
        G = gaussianPyramid(I, opts{:});
        J = laplacianCollapse(laplacianPyramid(I, opts{:}), opts{:});
        n = numel(G);
        largest = max(cellfun(@(level) max(abs(level(:))), G));
        bound = n * eps * largest * expand_gain(G, kernels{k}, boundaries{b}, steps{s})^(n - 1);
        if ~isequal(size(J), size(I)) || max(abs(J(:) - I(:))) > bound
          failures{end + 1} = sprintf('%s, kernel %d, step %s, image %d: error %g > bound %g', ...
                                      boundaries{b}, k, mat2str(steps{s}), i, ...
                                      max(abs(J(:) - I(:))), bound);
        end
      end
    end
  end
end

% The default kernel and step: the bound without the gain and the growth.
images = {test_data(129, 65, 4, 'real'), 1e3 * test_data(64, 64, 5, 'real'), test_data(7, 300, 6, 'real')};
for b = find(~strcmp(boundaries, 'extend'))
  for i = 1:numel(images)
    I = images{i};
    L = laplacianPyramid(I, 'Boundary', boundaries{b});
    J = laplacianCollapse(L, 'Boundary', boundaries{b});
    bound = numel(L) * eps * max(abs(I(:)));
    if max(abs(J(:) - I(:))) > bound
      failures{end + 1} = sprintf('%s, default kernel, image %d: error %g > %g', ...
                                  boundaries{b}, i, max(abs(J(:) - I(:))), bound);
    end
  end
end

% Exact: 8-bit images, dyadic kernels, up to five levels.
dyadic = {[1 4 6 4 1] / 16, [1 2 1] / 4, [1 3 3 1] / 8};
steps = {2, 3, [2 1]};
images = {floor(256 * (test_data(37, 29, 7, 'real') + 1) / 2), ...
          floor(256 * (test_data(50, 64, 8, 'real') + 1) / 2)};
for b = find(~strcmp(boundaries, 'ereflect'))
  for k = 1:numel(dyadic)
    for s = 1:numel(steps)
      for i = 1:numel(images)
        opts = {'Boundary', boundaries{b}, 'Kernel', dyadic{k}, 'Step', steps{s}};
        L = laplacianPyramid(images{i}, opts{:});
        if numel(L) > 5
          L = laplacianPyramid(images{i}, opts{:}, 'Levels', 5);
          opts = [opts {'Levels', 5}];
        end
        if ~same_bits(laplacianCollapse(L, opts{:}), images{i})
          failures{end + 1} = sprintf('%s, kernel %d, step %s, image %d: not bit for bit', ...
                                      boundaries{b}, k, mat2str(steps{s}), i);
        end
      end
    end
  end
end
% The detail of a ramp, away from the edges: exactly 0 with dyadic kernels,
% 0 to rounding with ninths.  Each kernel's taps, split by the step, sum to
% 1 / step in every phase and are symmetric.
ramp = (1:60)' + 3 * (1:45);
interpolating = {[1 4 6 4 1] / 16, 2, 0; [1 2 1] / 4, 2, 0; [1 2 3 2 1] / 9, 3, 64 * eps * 195};
for b = 1:numel(boundaries)
  for k = 1:size(interpolating, 1)
    [kernel, step, tolerance] = interpolating{k, :};
    L = laplacianPyramid(ramp, 'Boundary', boundaries{b}, 'Kernel', kernel, 'Step', step, 'Levels', 2);
    inside = L{1}(7:54, 7:39);
    if max(abs(inside(:))) > tolerance
      failures{end + 1} = sprintf('%s, kernel %d: the detail of a ramp is not 0 inside', ...
                                  boundaries{b}, k);
    end
  end
end
finish_checks(failures);
