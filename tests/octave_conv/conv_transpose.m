% Where a treatment gives the same kernel both ways, convExpand is the exact
% transpose of convReduce: the matrix of convExpand, column by column from
% unit inputs, equals the transpose of the matrix of convReduce, bit for
% bit, and for any a and b, sum(reduce(a) .* b) equals sum(a .* expand(b))
% to rounding.  'qreflect2' expands as the transpose of 'reflect2'.  For
% the other treatments the expand has its own kernels at the edges, so it
% is not the transpose.
1;

% The matrix of x -> f(x) for x of size in_size, one column per unit input.
function A = operator_matrix(f, in_size)
  A = [];
  for k = 1:prod(in_size)
    e = zeros(in_size);
    e(k) = 1;
    y = f(e);
    A(:, k) = y(:);
  end
end

failures = {};
%          reduce          expand        transpose?
pairs = {'zero',         'zero',         true;
         'dont-compute', 'dont-compute', true;
         'ereflect',     'ereflect',     true;
         'circular',     'circular',     true;
         'reflect2',     'qreflect2',    true;
         'reflect1',     'reflect1',     false;
         'reflect2',     'reflect2',     false;
         'repeat',       'repeat',       false;
         'extend',       'extend',       false};
for p = 1:rows(pairs)
  [reduce_name, expand_name, transposes] = pairs{p, :};
  cases = grid_cases(reduce_name);
  for n = 1:rows(cases)
    [image_size, kernel_size, start, step, stop] = cases{n, :};
    if isempty(stop)
      stop = image_size;
    end
    [grid_rows, grid_cols] = grid_positions(start, step, stop);
    small_size = [numel(grid_rows) numel(grid_cols)];
    K = test_data(kernel_size(1), kernel_size(2), 100 + n, 'real');
    grid = {'Start', start, 'Step', step, 'Stop', stop};
    reduce = @(x) convReduce(x, K, 'Boundary', reduce_name, grid{:});
    expand = @(x) convExpand(x, K, 'Boundary', expand_name, grid{:}, 'OutputSize', image_size);
    A = operator_matrix(reduce, image_size);
    B = operator_matrix(expand, small_size);
    label = sprintf('%s / %s case %d', reduce_name, expand_name, n);
    if transposes
      if ~same_bits(B, A.')
        failures{end + 1} = sprintf('%s: expand is not the transpose of reduce', label);
      end
      a = test_data(image_size(1), image_size(2), n, 'real');
      b = test_data(small_size(1), small_size(2), n + 1, 'real');
      lhs = sum(sum(reduce(a) .* b));
      rhs = sum(sum(a .* expand(b)));
      if abs(lhs - rhs) > 1e-12 * max(1, abs(lhs))
        failures{end + 1} = sprintf('%s: <reduce(a), b> = %.17g but <a, expand(b)> = %.17g', ...
                                    label, lhs, rhs);
      end
    elseif n == 1 && isequal(B, A.')
      failures{end + 1} = sprintf('%s: expand is the transpose of reduce', label);
    end
  end
end
finish_checks(failures);
