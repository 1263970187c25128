% The kernel as a cell {u, v}, the separable kernel u(:) * v(:).' applied
% as two one-dimensional passes: against filter2 and conv2 (conv2(u, v, A)
% takes the same pair) in their three shapes, with steps, for odd, even and
% one-tap vectors, rows and columns alike, and for every class of image and
% kernel; against the two-dimensional form with the outer-product kernel
% for every boundary over the grid table; complex images, pages, 'Into';
% and the errors of a bad cell.  Bit for bit on whole numbers (every sum is
% exact in any order), to rounding on real numbers.
1;

failures = {};
% {u, v} as conv2 takes them: u down the columns, v along the rows; a row
% or a column each, and one-tap vectors.
vector_pairs = {{[1 2 1], [1; -1]}, {(1:4)', 1:5}, {3, [2 -1 4 1]}, {[1; 2], 5}, ...
                {[-1 3 2 4 1], [1 1]}};
image_sizes = {[9 8], [1 9], [8 1]};
shapes = {'same', 'valid', 'full'};
for i = 1:numel(image_sizes)
  for p = 1:numel(vector_pairs)
    for kind = {'integer', 'real'}
      I = test_data(image_sizes{i}(1), image_sizes{i}(2), 10 * i + p, kind{1});
      u = vector_pairs{p}{1};
      v = vector_pairs{p}{2};
      if strcmp(kind{1}, 'real')
        u = u + test_data(size(u, 1), size(u, 2), 40 + p, 'real');
        v = v + test_data(size(v, 1), size(v, 2), 50 + p, 'real');
      end
      K = u(:) * v(:).';
      for s = 1:numel(shapes)
        for step = {[1 1], [2 3]}
          st = step{1};
          shape = shapes{s};
          label = sprintf('%s, {%s, %s} on %s, step %s (%s)', shape, mat2str(size(u)), ...
                          mat2str(size(v)), mat2str(size(I)), mat2str(st), kind{1});
          if all(size(K) <= size(I))
            F = filter2(K, I, shape);
            failures = kind_failures(failures, ['reduce ' label], ...
                               convReduce(I, {u, v}, 'Boundary', 0, 'Shape', shape, 'Step', st), ...
                               F(1:st(1):end, 1:st(2):end), kind{1});
            C = conv2(u, v, I, shape);
            failures = kind_failures(failures, ['convolution ' label], ...
                               convReduce(I, {u, v}, 'Boundary', 0, 'Shape', shape, 'Step', st, ...
                                          'Mode', 'convolution'), ...
                               C(1:st(1):end, 1:st(2):end), kind{1});
          end
          C = conv2(u, v, upsampled(I, st), shape);
          if all(size(K) <= size(C))
            failures = kind_failures(failures, ['expand ' label], ...
                               convExpand(I, {u, v}, 'Boundary', 0, 'Shape', shape, 'Step', st), ...
                               C, kind{1});
          end
        end
      end
    end
  end
end

% Every class of image and of the vectors, against filter2 and conv2 of
% the doubles: a single image gives single, each sample the double result
% rounded once.
classes = {'double', 'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', ...
           'int64', 'uint64', 'logical'};
I = abs(test_data(9, 7, 3, 'integer'));
X = abs(test_data(7, 8, 4, 'integer'));
u = [1 2 1];
v = [1; 0; 1; 1];
for c = 1:numel(classes)
  name = classes{c};
  x = as_class(I, name);
  expected_class = 'double';
  if strcmp(name, 'single')
    expected_class = 'single';
  end
  for s = 1:numel(shapes)
    label = sprintf('%s, %s', name, shapes{s});
    F = cast(filter2(u(:) * v(:).', double(x), shapes{s}), expected_class);
    R = convReduce(x, {u, v}, 'Boundary', 0, 'Shape', shapes{s});
    if ~strcmp(class(R), expected_class)
      failures{end + 1} = sprintf('reduce %s: a %s result', label, class(R));
    end
    failures = kind_failures(failures, ['reduce image ' label], double(R), double(F), 'integer');
    uc = as_class(u, name);
    vc = as_class(v, name);
    R = convReduce(I, {uc, vc}, 'Boundary', 0, 'Shape', shapes{s});
    failures = kind_failures(failures, ['reduce vectors ' label], R, ...
                       filter2(double(uc(:)) * double(vc(:)).', I, shapes{s}), 'integer');
    small = as_class(X, name);
    C = cast(conv2(u, v, double(small), shapes{s}), expected_class);
    R = convExpand(small, {u, v}, 'Boundary', 0, 'Shape', shapes{s});
    if ~strcmp(class(R), expected_class)
      failures{end + 1} = sprintf('expand %s: a %s result', label, class(R));
    end
    failures = kind_failures(failures, ['expand ' label], double(R), double(C), 'integer');
  end
end

% Every boundary over the grid table: the two passes against the
% two-dimensional form with the outer-product kernel.  Bit for bit on whole
% numbers (but for 'ereflect', whose edge taps are weighted by sqrt(2));
% to rounding on real ones.  'extend' continues the image along
% one axis and then the other, which differs from its two-dimensional form
% where a window hangs over two edges at once, but not on a plane, which
% both continue exactly (its expand is checked against the library alone).
boundaries = boundary_names();
for b = 1:numel(boundaries)
  extend = strcmp(boundaries{b}, 'extend');
  cases = grid_cases(boundaries{b});
  for n = 1:size(cases, 1)
    [sz, ks, start, step, stop] = cases{n, :};
    if isempty(stop)
      stop = sz;
    end
    for kind = {'integer', 'real'}
      I = test_data(sz(1), sz(2), n, kind{1});
      if extend
        I = 3 * (1:sz(1))' - 2 * (1:sz(2)) + I(1);
      end
      u = test_data(ks(1), 1, 60 + n, kind{1});
      v = test_data(1, ks(2), 70 + n, kind{1});
      grid = {'Boundary', boundaries{b}, 'Start', start, 'Step', step, 'Stop', stop};
      label = sprintf('%s, grid %d (%s)', boundaries{b}, n, kind{1});
      exactness = kind{1};
      if strcmp(boundaries{b}, 'ereflect')
        exactness = 'real';
      end
      R2 = convReduce(I, u * v, grid{:});
      failures = kind_failures(failures, ['reduce ' label], convReduce(I, {u, v}, grid{:}), R2, ...
                         exactness);
      if ~extend
        X = test_data(size(R2, 1), size(R2, 2), 80 + n, kind{1});
        E2 = convExpand(X, u * v, grid{:}, 'OutputSize', sz);
        failures = kind_failures(failures, ['expand ' label], ...
                           convExpand(X, {u, v}, grid{:}, 'OutputSize', sz), E2, exactness);
      end
    end
  end
end

% Complex images and pages as their parts and pages one by one, 'Into'
% added into, and 'Mode' 'convolution' as the reversed vectors.
I = test_data(9, 8, 5, 'real') + 1i * test_data(9, 8, 6, 'real');
pages = cat(3, real(I), imag(I), -real(I));
u = test_data(3, 1, 7, 'real');
v = test_data(1, 4, 8, 'real');
opts = {'Boundary', 'reflect2', 'Step', [2 3]};
R = convReduce(I, {u, v}, opts{:});
if ~same_bits(real(R), convReduce(real(I), {u, v}, opts{:})) ...
   || ~same_bits(imag(R), convReduce(imag(I), {u, v}, opts{:}))
  failures{end + 1} = 'complex image: not its two parts';
end
R = convReduce(pages, {u, v}, opts{:});
for k = 1:3
  if ~same_bits(R(:, :, k), convReduce(pages(:, :, k), {u, v}, opts{:}))
    failures{end + 1} = sprintf('pages: page %d is not the call on it', k);
  end
end
if ~same_bits(convReduce(real(I), {u, v}, opts{:}, 'Mode', 'convolution'), ...
              convReduce(real(I), {flipud(u), fliplr(v)}, opts{:}))
  failures{end + 1} = 'convolution: not the reversed vectors';
end
X = test_data(5, 3, 9, 'integer');
Y = test_data(9, 8, 10, 'integer');
E = convExpand(X, {[1; 2; -1], [2 1 3 1]}, opts{:}, 'Into', Y);
if ~same_bits(E, Y + convExpand(X, {[1; 2; -1], [2 1 3 1]}, opts{:}, 'OutputSize', [9 8]))
  failures{end + 1} = 'Into: not added into';
end

% A bad cell: the identifier and the message.
I = reshape(1:30, 5, 6);
rejected = {
  @() convReduce(I, {[1 2 1]}),               'badKernel',     'convReduce: a KERNEL given as a cell must hold two vectors, {u, v} (got 1 elements)'
  @() convExpand(I, {1, 2, 3}),               'badKernel',     'convExpand: a KERNEL given as a cell must hold two vectors, {u, v} (got 3 elements)'
  @() convReduce(I, {ones(2), 1}),            'badKernel',     'convReduce: KERNEL{1} must be a vector (got 2x2)'
  @() convReduce(I, {1, ones(1, 1, 3)}),      'badKernel',     'convReduce: KERNEL{2} must be a vector (got 1x1x3)'
  @() convReduce(I, {[], 1}),                 'empty',         'convReduce: KERNEL{1} must not be empty'
  @() convExpand(I, {1, zeros(1, 0)}),        'empty',         'convExpand: KERNEL{2} must not be empty'
  @() convReduce(I, {1, [1 1i]}),             'complexKernel', 'convReduce: KERNEL{2} must be real, not complex (filter with its real and imaginary parts in two calls and combine the results)'
  @() convReduce(I, {'ab', 1}),               'badClass',      'convReduce: KERNEL{1} must be numeric or logical (got char)'
  @() convReduce(I, {1, {1}}),                'badClass',      'convReduce: KERNEL{2} must be numeric or logical (got cell)'
  @() convReduce(I, {sparse([1 2]), 1}),      'badClass',      'convReduce: KERNEL{1} must be full, not sparse'
  @() convReduce(I, {ones(6, 1), 1}, 'Boundary', 'ereflect'), 'kernelTooLarge', 'convReduce: KERNEL (6x1) must not be larger than IMAGE (5x6) with ''Boundary'' ''ereflect''; zero, repeat, reflect1, reflect2, extend, circular and a number allow it'
};
for n = 1:size(rejected, 1)
  [f, identifier, message] = rejected{n, :};
  try
    f();
    failures{end + 1} = sprintf('no error for: %s', message);
  catch err
    if ~strcmp(err.message, message) || ~strcmp(err.identifier, ['mexconv:' message(1:10) ':' identifier])
      failures{end + 1} = sprintf('expected "%s" (%s), got "%s" (%s)', message, identifier, ...
                                  err.message, err.identifier);
    end
  end
end
finish_checks(failures);
