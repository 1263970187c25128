% colDots on random matrices of several shapes: bit for bit the sequential
% loop of coldots_reference, exactly symmetric, and A.' * A to rounding.
% Entries span many binades with both signs, so a sum taken in any other
% order than row by row from +0 shows in the last bits.
1;

failures = {};
randn('state', 20261220);
rand('state', 20261220);

shapes = [
  % len  width
     1     1
     1     6
     9     1
     2     5
     8     8
    33     4
    64    17
   257     3
];
for n = 1:rows(shapes)
  len = shapes(n, 1);
  width = shapes(n, 2);
  name = sprintf('%dx%d', len, width);
  fprintf('%s\n', name);
  A = randn(len, width) .* 2 .^ floor(40 * rand(len, width) - 20);
  R = colDots(A);

  if ~same_bits(R, coldots_reference(A))
    failures{end + 1} = sprintf('%s: differs from the sequential loop', name);
  end
  if ~isequal(R, R.')
    failures{end + 1} = sprintf('%s: not exactly symmetric', name);
  end
  % Both sums carry at most len roundings of the magnitudes |A|.' * |A|.
  bound = 2 * len * eps * (abs(A).' * abs(A));
  gap = abs(R - A.' * A);
  if ~all(gap(:) <= bound(:))
    failures{end + 1} = sprintf('%s: farther from A.'' * A than rounding allows', name);
  end
end

finish_checks(failures);
