% With 'Boundary' 'repeat' and the default kernel, each Gaussian level is
% impyramid(previous level, 'reduce'): bit for bit while the levels are
% exact (8-bit images, the first five reductions), to within
% 4 * eps * max(abs(previous level)) otherwise (both filter the columns
% and then the rows, two 5-tap sums, but impyramid adds the products of
% each in conv2's order).  Needs the image package
% (octave-image); without it the test ends as skipped (exit status 77).
try
  pkg('load', 'image');
catch
  fprintf(2, 'SKIPPED: the image package (impyramid) is not installed\n');
  exit(77);
end
failures = {};
% {image, number of reductions that must be exact}
cases = {
  floor(256 * (test_data(300, 257, 1, 'real') + 1) / 2), 5
  floor(256 * (test_data(37, 64, 2, 'real') + 1) / 2), 5
  test_data(2049, 1025, 3, 'real'), 0
  test_data(37, 29, 4, 'real'), 0
  1e6 * test_data(11, 10, 5, 'real'), 0
  };
for c = 1:size(cases, 1)
  [I, exact] = cases{c, :};
  G = gaussianPyramid(I, 'Boundary', 'repeat');
  if numel(G) < 2
    failures{end + 1} = sprintf('image %d: no level to compare', c);
  end
  for k = 1:numel(G) - 1
    R = impyramid(G{k}, 'reduce');
    if k <= exact && ~same_bits(G{k + 1}, R)
      failures{end + 1} = sprintf('image %d (%dx%d), level %d: not the bits of impyramid', c, ...
                                  size(I), k + 1);
    end
    if ~isequal(size(R), size(G{k + 1})) ...
       || max(abs(R(:) - G{k + 1}(:))) > 4 * eps * max(abs(G{k}(:)))
      failures{end + 1} = sprintf('image %d (%dx%d), level %d: differs from impyramid beyond rounding', ...
                                  c, size(I), k + 1);
    end
  end
end
finish_checks(failures);
