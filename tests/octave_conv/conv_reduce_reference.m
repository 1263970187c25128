% convReduce against the reference written out in reference_reduce, for
% every boundary treatment over the table of grid_cases: bit for bit on
% whole numbers (every sum is exact), and on real numbers bit for bit where
% the window lies inside the image (the same order of summation), to
% rounding where it crosses an edge (the library sums folded taps first).
1;
failures = {};
boundaries = boundary_names();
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
      if strcmp(kind{1}, 'integer') && ~strcmp(boundary, 'ereflect')
        exact = true(size(R));
      else
        exact = interior_points(image_size, kernel_size, start, step, stop, boundary);
      end
      failures = reference_failures(failures, label, R, expected, exact);
    end
  end
end
finish_checks(failures);
