% The levels have the sizes the help states: ceil(n / step) per axis, as
% many as fit by default (the next level at least as large as the kernel on
% both axes, more than one sample, smaller than the last), or 'Levels' of
% them; the Laplacian levels have the sizes of the Gaussian ones.  A signal
% (one row or one column) is reduced along its length.
failures = {};
% {image size, options, rows of the levels, columns of the levels}
cases = {
  [2049 1025], {}, [2049 1025 513 257 129 65 33 17 9], [1025 513 257 129 65 33 17 9 5]
  [100 75], {}, [100 50 25 13 7], [75 38 19 10 5]
  [64 64], {}, [64 32 16 8], [64 32 16 8]
  [4 9], {}, 4, 9
  [5 5], {}, 5, 5
  [15 16], {'Step', 3}, [15 5], [16 6]
  [20 7], {'Step', [2 1]}, [20 10 5], [7 7 7]
  [7 1], {'Kernel', 1}, [7 4 2], [1 1 1]
  [2 2], {'Kernel', 1}, 2, 2
  [30 30], {'Kernel', [1 1] / 2, 'Step', [3 2]}, [30 10 4 2], [30 15 8 4]
  [30 30], {'Levels', 2}, [30 15], [30 15]
  [30 30], {'Levels', 5, 'Kernel', [1 2 1] / 4}, [30 15 8 4 2], [30 15 8 4 2]
  [6 6], {'Step', 1, 'Levels', 3}, [6 6 6], [6 6 6]
  [6 6], {'Kernel', 1, 'Levels', 4}, [6 3 2 1], [6 3 2 1]
  [1 1], {'Kernel', 1, 'Levels', 1}, 1, 1
  % Signals: a vector kernel and a scalar step act along the signal only;
  % a matrix kernel and a pair of steps apply as given.
  [1 37], {}, [1 1 1 1], [37 19 10 5]
  [37 1], {}, [37 19 10 5], [1 1 1 1]
  [1 37], {'Kernel', [1 2 1]' / 4, 'Step', 4}, [1 1 1], [37 10 3]
  [1 37], {'Step', [1 3]}, [1 1 1], [37 13 5]
  [1 37], {'Kernel', ones(3) / 9}, 1, 37
  [37 1], {'Step', [2 2], 'Kernel', 1}, [37 19 10 5 3 2], [1 1 1 1 1 1]
  };
for c = 1:size(cases, 1)
  [imageSize, opts, rows, cols] = cases{c, :};
  I = test_data(imageSize(1), imageSize(2), c, 'real');
  G = gaussianPyramid(I, opts{:});
  L = laplacianPyramid(I, opts{:});
  sizesG = [cellfun(@(g) size(g, 1), G(:))'; cellfun(@(g) size(g, 2), G(:))'];
  sizesL = [cellfun(@(g) size(g, 1), L(:))'; cellfun(@(g) size(g, 2), L(:))'];
  if ~isequal(sizesG, [rows; cols]) || ~isequal(sizesL, [rows; cols]) || ~iscolumn(G) || ~iscolumn(L)
    failures{end + 1} = sprintf('%dx%d %s: levels %s, Laplacian %s, expected %s', imageSize, ...
                                 options_text(opts), mat2str(sizesG), mat2str(sizesL), ...
                                 mat2str([rows; cols]));
  end
  if ~same_bits(G{1}, I) || ~same_bits(L{end}, G{end})
    failures{end + 1} = sprintf('%dx%d %s: G{1} is not I or L{end} not G{end}', imageSize, ...
                                options_text(opts));
  end
end
finish_checks(failures);

