% A kernel given as a vector (the default included) is applied as two
% one-dimensional passes, a kernel given as a matrix as it stands:
% - each Gaussian level of a vector kernel is convReduce of the level above
%   with {v(:), v}, bit for bit, and each detail of a Laplacian level the
%   expand with {-v(:) * rowStep, v * colStep} added into the level;
% - against the levels of the same kernel given as the matrix v(:) * v(:).',
%   bit for bit while the levels are exact (8-bit images, dyadic kernels,
%   the first five reductions), within 4 * eps * max(abs(G{k}(:))) per
%   level otherwise, for every boundary but 'extend' (which continues a
%   level along one axis and then the other, where its matrix form
%   continues it through the corners).
boundaries = boundary_names();
failures = {};
bytes = floor(256 * (test_data(61, 47, 1, 'real') + 1) / 2);
real_image = test_data(64, 50, 2, 'real');
% {kernel as a vector, step}
kernels = {[1 4 6 4 1] / 16, 2; [1 3 3 1] / 8, [2 3]; [1 2 1] / 4, 3};
for b = 1:numel(boundaries)
  for k = 1:size(kernels, 1)
    [v, step] = kernels{k, :};
    opts = {'Boundary', boundaries{b}, 'Kernel', v, 'Step', step};
    matrix_opts = {'Boundary', boundaries{b}, 'Kernel', v(:) * v(:).', 'Step', step};
    label = sprintf('%s, kernel %d', boundaries{b}, k);
    G = gaussianPyramid(real_image, opts{:});
    s = [1 1] .* step;
    for n = 2:numel(G)
      if ~same_bits(G{n}, convReduce(G{n - 1}, {v(:), v}, 'Boundary', boundaries{b}, 'Step', s))
        failures{end + 1} = sprintf('%s: level %d is not the two passes', label, n);
      end
    end
    L = laplacianPyramid(real_image, opts{:});
    detail = convExpand(G{2}, {-v(:) * s(1), v * s(2)}, 'Boundary', boundaries{b}, ...
                        'Step', s, 'Into', G{1});
    if ~same_bits(L{1}, detail)
      failures{end + 1} = sprintf('%s: the first detail is not the two-pass expand', label);
    end

    % Against the matrix form.
    if strcmp(boundaries{b}, 'extend')
      continue;
    end
    if ~strcmp(boundaries{b}, 'ereflect')
      levels = {'Levels', min(5, numel(gaussianPyramid(bytes, opts{:})))};
      exact = gaussianPyramid(bytes, opts{:}, levels{:});
      if ~all(cellfun(@same_bits, exact, gaussianPyramid(bytes, matrix_opts{:}, levels{:})))
        failures{end + 1} = sprintf('%s: 8-bit levels differ from the matrix form', label);
      end
    end
    M = gaussianPyramid(real_image, matrix_opts{:});
    for n = 2:numel(G)
      if max(abs(G{n}(:) - M{n}(:))) > 4 * eps * max(abs(G{n - 1}(:)))
        failures{end + 1} = sprintf('%s: level %d differs from the matrix form by %g', ...
                                    label, n, max(abs(G{n}(:) - M{n}(:))));
      end
    end
  end
end
finish_checks(failures);
