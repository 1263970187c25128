% convReduce against the reference written out in reference_reduce, for
% every boundary treatment over the table of grid_cases: bit for bit on
% whole numbers (every sum is exact), and on real numbers bit for bit where
% the window lies inside the image (the same order of summation), to
% rounding where it crosses an edge (the library sums folded taps first).
1;
failures = {};
boundaries = {'dont-compute', 'zero', 'repeat', 'reflect1', 'reflect2', 'qreflect2', ...
              'extend', 'ereflect', 'circular'};
for b = 1:numel(boundaries)
  boundary = boundaries{b};
  cases = grid_cases(boundary);
  for n = 1:rows(cases)
    [image_size, kernel_size, start, step, stop] = cases{n, :};
    if isempty(stop)
      stop = image_size;
      stop_args = {};
    else
      stop_args = {'Stop', stop};
    end
    for kind = {'integer', 'real'}
      I = test_data(image_size(1), image_size(2), 10 * n + b, kind{1});
      K = test_data(kernel_size(1), kernel_size(2), 100 + n, kind{1});
      R = convReduce(I, K, 'Boundary', boundary, 'Start', start, 'Step', step, stop_args{:});
      expected = reference_reduce(I, K, boundary, start, step, stop);
      label = sprintf('%s case %d (%s)', boundary, n, kind{1});
      if ~isequal(size(R), size(expected))
        failures{end + 1} = sprintf('%s: size %s, expected %s', label, mat2str(size(R)), ...
                                    mat2str(size(expected)));
        continue;
      end
      exact = strcmp(kind{1}, 'integer') && ~strcmp(boundary, 'ereflect');
      if ~exact
        exact = interior_points(image_size, kernel_size, start, step, stop, boundary);
      else
        exact = true(size(R));
      end
      if ~same_bits(R(exact), expected(exact))
        failures{end + 1} = sprintf('%s: differs in the bits, largest difference %g', label, ...
                                    max(abs(R(exact) - expected(exact))));
      end
      if max(abs(R(:) - expected(:))) > 1e-13 * max(1, max(abs(expected(:))))
        failures{end + 1} = sprintf('%s: differs by %g', label, max(abs(R(:) - expected(:))));
      end
    end
  end
end
finish_checks(failures);
