% convExpand against the reference written out in reference_expand, for
% every boundary treatment over the table of grid_cases, accumulated into a
% given 'Into' (which stays as it was: the result is a new array): bit for
% bit on whole numbers (every sum is exact), to rounding on real numbers
% (the library adds in the order of its walk).
1;
failures = {};
boundaries = boundary_names();
for b = 1:numel(boundaries)
  boundary = boundaries{b};
  cases = grid_cases(boundary);
  for n = 1:rows(cases)
    [out_size, kernel_size, start, step, stop] = cases{n, :};
    if isempty(stop)
      stop = out_size;
    end
    [grid_rows, grid_cols] = grid_positions(start, step, stop);
    for kind = {'integer', 'real'}
      S = test_data(numel(grid_rows), numel(grid_cols), 10 * n + b, kind{1});
      K = test_data(kernel_size(1), kernel_size(2), 100 + n, kind{1});
      into = test_data(out_size(1), out_size(2), 1000 + n, kind{1});
      R = convExpand(S, K, 'Boundary', boundary, 'Start', start, 'Step', step, 'Stop', stop, ...
                     'Into', into);
      expected = reference_expand(S, K, boundary, start, step, stop, out_size, into);
      if ~same_bits(into, test_data(out_size(1), out_size(2), 1000 + n, kind{1}))
        failures{end + 1} = sprintf('%s case %d: ''Into'' was written', boundary, n);
      end
      label = sprintf('%s case %d (%s)', boundary, n, kind{1});
      exact = repmat(strcmp(kind{1}, 'integer') && ~strcmp(boundary, 'ereflect'), size(R));
      failures = reference_failures(failures, label, R, expected, exact);
    end
  end
end
finish_checks(failures);
