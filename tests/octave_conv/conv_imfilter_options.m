% imfilter's options against convReduce and convExpand: a number as
% 'Boundary' (the signal continued by it, as imfilter(I, K, X) and padarray
% pad), 'Mode' both ways in both functions, and 'Class' in every class with
% rounding and saturation.  The references are imfilter itself, and conv2
% and filter2 on the image padarray pads.  Exact on whole numbers, to
% rounding on real ones; NaN where the reference has NaN.
1;
pkg load image

% The reference of a shape: imfilter for 'same'; 'full' is 'valid' on the
% image padarray pads by the kernel's extents less one; 'valid' reads no
% padding.
function F = padded_filter(I, K, pad, shape, mode)
  switch shape
    case 'same'
      F = imfilter(I, K, pad, shape, mode);
    case 'full'
      F = padded_filter(padarray(I, size(K) - 1, pad), K, pad, 'valid', mode);
    case 'valid'
      if strcmp(mode, 'conv')
        F = conv2(I, K, 'valid');
      else
        F = filter2(K, I, 'valid');
      end
  end
end

function failures = compare(failures, label, R, expected, kind)
  if ~isequal(size(R), size(expected)) || ~isequal(isnan(R), isnan(expected))
    failures{end + 1} = sprintf('%s: size %s, expected %s, or NaN elsewhere', label, ...
                                mat2str(size(R)), mat2str(size(expected)));
    return;
  end
  known = ~isnan(R);
  failures = reference_failures(failures, label, R(known), expected(known), ...
                                repmat(strcmp(kind, 'integer'), nnz(known), 1));
end

failures = {};
% A number as 'Boundary', both modes, every shape, odd and even kernels, on
% a 7 x 6 image (convReduce) and a 4 x 3 SMALL upsampled by Step (convExpand).
modes = {'correlation', 'corr'; 'convolution', 'conv'};
for pad = {7, -2.5, Inf, -Inf, NaN}
  for kernel_size = {[3 3], [4 2], [2 5], [1 3]}
    for kind = {'integer', 'real'}
      I = test_data(7, 6, 1, kind{1});
      S = test_data(4, 3, 2, kind{1});
      K = test_data(kernel_size{1}(1), kernel_size{1}(2), 3, kind{1});
      for m = 1:rows(modes)
        [mode, short] = modes{m, :};
        for shape = {'same', 'valid', 'full'}
          label = sprintf('%s, %s, %s kernel, pad %g, %s', shape{1}, mode, ...
                          mat2str(size(K)), pad{1}, kind{1});
          failures = compare(failures, ['reduce ' label], ...
                             convReduce(I, K, 'Boundary', pad{1}, 'Shape', shape{1}, 'Mode', mode), ...
                             padded_filter(I, K, pad{1}, shape{1}, short), kind{1});
          for step = {[1 1], [2 3]}
            F = padded_filter(upsampled(S, step{1}), K, pad{1}, shape{1}, short);
            % convExpand's kernel may not be larger than its output.
            if any(size(F) < size(K))
              continue;
            end
            failures = compare(failures, sprintf('expand %s, step %s', label, mat2str(step{1})), ...
                               convExpand(S, K, 'Boundary', pad{1}, 'Shape', shape{1}, ...
                                          'Mode', mode, 'Step', step{1}), F, kind{1});
          end
        end
      end
    end
  end
end

% The pad value reaches grid points outside IMAGE, and the real part only.
I = test_data(5, 4, 4, 'real');
K = test_data(3, 2, 5, 'real');
P = padarray(I, [4 4], 3);  % filter2's 'valid' sample (a, b) is our (a - 3, b - 3)
failures = compare(failures, 'grid outside the image', ...
                   convReduce(I, K, 'Boundary', 3, 'Start', [-2 0], 'Step', [2 1], 'Stop', [8 7]), ...
                   filter2(K, P, 'valid')(1:2:11, 3:10), 'real');
Z = complex(I, 2 * I);
R = convReduce(Z, K, 'Boundary', -4, 'Shape', 'same');
failures = compare(failures, 'complex image, real part', real(R), imfilter(I, K, -4), 'real');
failures = compare(failures, 'complex image, imaginary part', imag(R), imfilter(2 * I, K, 0), 'real');
% 'Into' gains the pad value with the rest.
failures = compare(failures, 'into', ...
                   convExpand(S, K, 'Boundary', 2, 'Step', 2, 'Into', ones(8, 6)), ...
                   1 + imfilter(upsampled(S, [2 2]), K, 2, 'conv'), 'real');

% 'Class': 'same' keeps the class, rounding halves away from zero and
% saturating, as imfilter does; 'single' and 'double' as asked.
halves = [-3 -1 1 3; 1 -1 5 -5];
integer_classes = {'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64'};
for c = integer_classes
  lowest = double(intmin(c{1}));
  highest = double(intmax(c{1}));
  % Saturation at both ends (the sums of two extreme samples), then halves.
  X = cast([lowest highest; highest lowest; 0 1], c{1});
  cases = {
    'saturation', X, [1 1]
    'halves', cast(halves, c{1}), 0.5
    'halves, mirrored kernel', cast(halves, c{1}), [0 -0.5]
  };
  for n = 1:rows(cases)
    [what, x, k] = cases{n, :};
    label = sprintf('%s, %s', c{1}, what);
    R = convReduce(x, k, 'Boundary', 0, 'Shape', 'same', 'Class', 'same');
    expected = imfilter(x, k);
    if ~strcmp(class(R), c{1}) || ~isequal(R, expected)
      failures{end + 1} = sprintf('reduce %s: %s %s, expected %s', label, class(R), ...
                                  mat2str(double(R)), mat2str(double(expected)));
    end
    R = convExpand(x, k, 'Boundary', 0, 'Shape', 'same', 'Class', 'same', 'Mode', 'corr');
    if ~strcmp(class(R), c{1}) || ~isequal(R, expected)
      failures{end + 1} = sprintf('expand %s: %s %s, expected %s', label, class(R), ...
                                  mat2str(double(R)), mat2str(double(expected)));
    end
  end
end
I = test_data(6, 5, 6, 'real');
K = test_data(3, 3, 7, 'real');
for c = [integer_classes, {'double', 'single', 'logical'}]
  x = cast(20 * I, c{1});
  if strcmp(c{1}, 'logical')
    x = I > 0;
  end
  D = convReduce(double(x), K);
  checks = {
    'single', single(D)
    'double', D
  };
  if ~strcmp(c{1}, 'logical')
    checks(end + 1, :) = {'same', cast(D, c{1})};
  end
  for n = 1:rows(checks)
    [asked, expected] = checks{n, :};
    R = convReduce(x, K, 'Class', asked);
    if ~strcmp(class(R), class(expected)) || ~same_bits(R, expected)
      failures{end + 1} = sprintf('%s image, ''Class'' ''%s'': %s result or other bits', ...
                                  c{1}, asked, class(R));
    end
  end
end
finish_checks(failures);
