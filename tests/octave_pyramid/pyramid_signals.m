% A signal (one row or one column on each page) is reduced along its
% length with the vector kernel laid along it: each level is convReduce of
% the one above with that 1 x n (or n x 1) kernel and the step along the
% signal, a column's levels are a row's transposed bit for bit, the
% Laplacian pyramid of whole numbers collapses back bit for bit, and pages
% are kept.
failures = {};
x = test_data(1, 45, 1, 'real');
k = [1 4 6 4 1] / 16;
% {options, kernel along the signal, step along the signal}
cases = {
  {}, k, 2
  {'Kernel', [1 2 1]' / 4, 'Step', 3}, [1 2 1] / 4, 3
  {'Boundary', 'zero'}, k, 2
  };
for c = 1:size(cases, 1)
  [opts, along, step] = cases{c, :};
  boundary = 'reflect1';
  at = find(strcmpi(opts(1:2:end), 'Boundary'));
  if ~isempty(at)
    boundary = opts{2 * at};
  end
  G = gaussianPyramid(x, opts{:});
  Gc = gaussianPyramid(x.', opts{:});
  for n = 2:numel(G)
    expected = convReduce(G{n - 1}, along, 'Boundary', boundary, 'Step', [1 step]);
    if ~same_bits(G{n}, expected)
      failures{end + 1} = sprintf('%s: row level %d is not convReduce of level %d', ...
                                  options_text(opts), n, n - 1);
    end
  end
  if numel(Gc) ~= numel(G) || ~all(cellfun(@(a, b) same_bits(a.', b), Gc(:), G(:)))
    failures{end + 1} = sprintf('%s: the column''s levels are not the row''s transposed', ...
                                options_text(opts));
  end
end

whole = round(255 * abs(test_data(1, 50, 2, 'real')));
for signal = {whole, whole.', reshape(repmat(whole, 1, 3), [1 50 3])}
  s = signal{1};
  L = laplacianPyramid(s);
  second = size(s);
  second(second == 50) = 25;
  if numel(L) < 4 || ~isequal(size(L{2}), second)
    failures{end + 1} = sprintf('a %s signal has %d levels, the second %s', ...
                                mat2str(size(s)), numel(L), mat2str(size(L{min(2, end)})));
  end
  if ~same_bits(laplacianCollapse(L), s)
    failures{end + 1} = sprintf('a %s signal of whole numbers does not collapse back bit for bit', ...
                                mat2str(size(s)));
  end
end
finish_checks(failures);
