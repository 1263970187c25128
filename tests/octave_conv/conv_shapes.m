% 'Shape' against filter2 and conv2, which define the three shapes: for odd
% and even kernels on a 7 x 6 and a 1 x 9 image, with steps 1 and [2 3]
% (convReduce keeps every Step-th sample of filter2's result; convExpand is
% conv2 of SMALL upsampled by Step), and 'Mode' 'convolution' against conv2.
% Bit for bit on whole numbers (every sum is exact in any order), to
% rounding on real numbers.
1;

failures = {};
kernel_sizes = {[1 1], [2 3], [4 4], [5 5], [3 1], [1 4]};
image_sizes = {[7 6], [1 9]};
shapes = {'same', 'valid', 'full'};
for i = 1:numel(image_sizes)
  for k = 1:numel(kernel_sizes)
    for kind = {'integer', 'real'}
      I = test_data(image_sizes{i}(1), image_sizes{i}(2), 10 * i + k, kind{1});
      K = test_data(kernel_sizes{k}(1), kernel_sizes{k}(2), 20 + k, kind{1});
      for s = 1:numel(shapes)
        shape = shapes{s};
        for step = {[1 1], [2 3]}
          st = step{1};
          label = sprintf('%s, %s kernel on %s image, step %s (%s)', shape, ...
                          mat2str(size(K)), mat2str(size(I)), mat2str(st), kind{1});
          % The library's kernel may not be larger than the image, nor than
          % convExpand's output; filter2 and conv2 have no such limit.
          if all(size(K) <= size(I))
            F = filter2(K, I, shape);
            failures = kind_failures(failures, ['reduce ' label], ...
                               convReduce(I, K, 'Boundary', 0, 'Shape', shape, 'Step', st), ...
                               F(1:st(1):end, 1:st(2):end), kind{1});
            C = conv2(I, K, shape);
            failures = kind_failures(failures, ['convolution ' label], ...
                               convReduce(I, K, 'Boundary', 0, 'Shape', shape, 'Step', st, ...
                                          'Mode', 'convolution'), ...
                               C(1:st(1):end, 1:st(2):end), kind{1});
          end
          C = conv2(upsampled(I, st), K, shape);
          if all(size(K) <= size(C))
            failures = kind_failures(failures, ['expand ' label], ...
                               convExpand(I, K, 'Boundary', 0, 'Shape', shape, 'Step', st), ...
                               C, kind{1});
          end
        end
      end
    end
  end
end

% With another boundary the shape's grid is used where the treatment allows
% it: 'full' with 'repeat' is filter2 of the image padded by edge repeats.
I = test_data(7, 6, 3, 'integer');
K = test_data(2, 3, 4, 'integer');
P = I([1 1 1:7 7 7], [1 1 1:6 6 6]);
F = filter2(K, P, 'valid');
failures = kind_failures(failures, 'full with repeat', ...
                   convReduce(I, K, 'Boundary', 'replicate', 'Shape', 'full'), ...
                   F(2:end - 1, 1:end), 'integer');
finish_checks(failures);
