% Kernels of any size, odd and even, under every treatment that continues
% the image, in every 'Shape' and both modes: convReduce is filter2 on the
% image padded by that continuation (folded again and again where the
% kernel reaches further than the image is long), and imfilter with the
% padding of the same name; convExpand under zero and a number is conv2 of
% SMALL upsampled by Step and padded by it.  Kernels 1x1 to 15x15 on images
% 1x1 to 9x9, larger and smaller than them.  Exact on whole numbers, to
% rounding on real ones.
1;
pkg load image

% filter2's samples of SHAPE, in our 1-based grid positions (the centre tap
% floor(k/2) + 1), along an axis of an image n long and a kernel k long.
function p = shape_positions(shape, n, k)
  switch shape
    case 'same'
      p = (1:n) + (mod(k, 2) == 0);
    case 'valid'
      p = floor(k / 2) + (1:n - k + 1);
    case 'full'
      p = floor(k / 2) + 2 - k + (0:n + k - 2);
  end
end

% The correlation of K with I continued by BOUNDARY, at the grid
% positions r x c: filter2's 'valid' on the padded image.
function F = padded_reference(I, K, boundary, r, c)
  centre = floor(size(K) / 2);
  rows_read = min([r(:); 1]) - centre(1) : max([r(:); 1]) - centre(1) + rows(K) - 1;
  cols_read = min([c(:); 1]) - centre(2) : max([c(:); 1]) - centre(2) + columns(K) - 1;
  F = filter2(K, padded_array(I, rows_read, cols_read, boundary), 'valid');
  F = F(r - centre(1) - rows_read(1) + 1, c - centre(2) - cols_read(1) + 1);
end

failures = {};
treatments = {'zero', 'repeat', 'reflect1', 'reflect2', 'extend', 'circular', 5};
imfilter_names = {0, 'replicate', [], 'symmetric', [], 'circular', 5};
kernel_sizes = {[1 1], [2 2], [3 1], [4 5], [7 7], [1 12], [15 15]};
image_sizes = {[1 1], [2 3], [5 4], [9 9]};
for t = 1:numel(treatments)
  boundary = treatments{t};
  name = num2str(boundary);
  for k = 1:numel(kernel_sizes)
    for i = 1:numel(image_sizes)
      for kind = {'integer', 'real'}
        I = test_data(image_sizes{i}(1), image_sizes{i}(2), 10 * i + k, kind{1});
        K = test_data(kernel_sizes{k}(1), kernel_sizes{k}(2), 20 + k, kind{1});
        for shape = {'same', 'valid', 'full'}
          for mode = {'correlation', 'convolution'}
            Km = K;
            if strcmp(mode{1}, 'convolution')
              Km = rot90(K, 2);
            end
            label = sprintf('%s, %s, %s kernel on %s image, %s (%s)', name, shape{1}, ...
                            mat2str(size(K)), mat2str(size(I)), mode{1}, kind{1});
            r = shape_positions(shape{1}, rows(I), rows(K));
            c = shape_positions(shape{1}, columns(I), columns(K));
            R = convReduce(I, K, 'Boundary', boundary, 'Shape', shape{1}, 'Mode', mode{1});
            failures = kind_failures(failures, ['reduce ' label], R, ...
                               padded_reference(I, Km, boundary, r, c), kind{1});
            % imfilter pads the same way ('same'; Octave's imfilter 'full' pads
            % otherwise than padarray and filter2 would).
            pad = imfilter_names{t};
            if ~isempty(pad) && strcmp(shape{1}, 'same')
              failures = kind_failures(failures, ['imfilter ' label], R, ...
                                 imfilter(I, K, pad, shape{1}, mode{1}(1:4)), kind{1});
            end
          end
        end
      end
    end
  end
end

% convExpand under zero and a number: conv2 of the upsampled SMALL padded by
% it, for kernels larger than the output as well.
for pad = {0, -3}
  for k = 1:numel(kernel_sizes)
    for i = 1:numel(image_sizes)
      S = test_data(image_sizes{i}(1), image_sizes{i}(2), 30 + i, 'integer');
      K = test_data(kernel_sizes{k}(1), kernel_sizes{k}(2), 40 + k, 'integer');
      for step = {[1 1], [2 3]}
        U = upsampled(S, step{1});
        for shape = {'same', 'valid', 'full'}
          r = shape_positions(shape{1}, rows(U), rows(K));
          c = shape_positions(shape{1}, columns(U), columns(K));
          expected = padded_reference(U, rot90(K, 2), pad{1}, r, c);
          if isempty(r) || isempty(c)
            expected = zeros(numel(r), numel(c));
          end
          label = sprintf('expand pad %d, %s, %s kernel on %s, step %s', pad{1}, shape{1}, ...
                          mat2str(size(K)), mat2str(size(S)), mat2str(step{1}));
          failures = kind_failures(failures, label, ...
                             convExpand(S, K, 'Boundary', pad{1}, 'Shape', shape{1}, ...
                                        'Step', step{1}), expected, 'integer');
        end
      end
    end
  end
end

% Past the image on one side: grid points outside it under every
% continuing treatment, with a step.
I = test_data(6, 5, 1, 'real');
K = test_data(3, 4, 2, 'real');
for t = 1:numel(treatments)
  r = -4:3:11;
  c = 0:2:9;
  R = convReduce(I, K, 'Boundary', treatments{t}, 'Start', [r(1) c(1)], 'Step', [3 2], ...
                 'Stop', [r(end) c(end)]);
  failures = kind_failures(failures, sprintf('grid outside, %s', num2str(treatments{t})), R, ...
                     padded_reference(I, K, treatments{t}, r, c), 'real');
end
% The separable form {u, v} takes every option here as the matrix
% u(:) * v(:).' does: a number as 'Boundary', kernels larger than the
% image, 'Class', convExpand's 'Mode' (whole numbers: every sum exact).
I = test_data(4, 3, 5, 'integer');
S = test_data(2, 3, 6, 'integer');
u = [1 -2 3 1 2 -1 1];
v = [2 1 -1 3 1];
separable_calls = {
  'number',              @(k) convReduce(I, k, 'Boundary', 5, 'Shape', 'same')
  'symmetric, larger',   @(k) convReduce(I, k, 'Boundary', 'symmetric', 'Shape', 'full')
  'extend, larger',      @(k) convReduce(I, k, 'Boundary', 'extend', 'Shape', 'same', 'Mode', 'conv')
  'class same',          @(k) convReduce(int8(3 * I), k, 'Boundary', 'replicate', 'Shape', 'same', 'Class', 'same')
  'expand, number',      @(k) convExpand(S, k, 'Boundary', -2, 'Shape', 'full', 'Step', 2, 'Mode', 'correlation')
  'expand, larger',      @(k) convExpand(S, k, 'Boundary', 0, 'Shape', 'same')
};
for n = 1:rows(separable_calls)
  [what, call] = separable_calls{n, :};
  R = call({u, v});
  expected = call(u(:) * v(:).');
  if ~strcmp(class(R), class(expected)) || ~isequal(R, expected)
    failures{end + 1} = sprintf('{u, v}, %s: not the matrix kernel''s result', what);
  end
end
finish_checks(failures);
