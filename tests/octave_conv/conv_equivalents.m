% The table of equivalents in docs/functions.md, row by row: filter2 and conv2 in
% their three shapes, imfilter with 0, 'symmetric', 'replicate' and
% 'circular' padding, and impyramid, for odd and even kernels, given as a
% matrix and as a cell {u, v} of two vectors.  Bit for bit
% on whole numbers (every sum is exact), to rounding on real numbers.
1;
pkg load image

failures = {};
k5 = [1 4 6 4 1] / 16;
for kind = {'integer', 'real'}
  for kernel_size = {[3 3], [4 2], [2 5]}
    I = test_data(9, 8, 1, kind{1});
    X = test_data(7, 8, 2, kind{1});
    RGB = reshape(test_data(9, 24, 4, kind{1}), 9, 8, 3);
    K = test_data(kernel_size{1}(1), kernel_size{1}(2), 3, kind{1});
    % The separable kernel {u, v} of the same size, u(:) * v(:).'.
    u = K(:, 1);
    v = K(end, :);
    Kuv = u(:) * v(:).';
    %  what                          theirs                           ours
    rows_of_table = {
      'filter2 same',              @() filter2(K, I, 'same'),       @() convReduce(I, K, 'Boundary', 0, 'Shape', 'same')
      'filter2 valid',             @() filter2(K, I, 'valid'),      @() convReduce(I, K, 'Boundary', 0, 'Shape', 'valid')
      'filter2 full',              @() filter2(K, I, 'full'),       @() convReduce(I, K, 'Boundary', 0, 'Shape', 'full')
      'conv2 same',                @() conv2(I, K, 'same'),         @() convReduce(I, K, 'Boundary', 0, 'Shape', 'same', 'Mode', 'convolution')
      'conv2 of SMALL, same',      @() conv2(X, K, 'same'),         @() convExpand(X, K, 'Boundary', 0, 'Shape', 'same')
      'conv2 of SMALL, full',      @() conv2(X, K, 'full'),         @() convExpand(X, K, 'Boundary', 0, 'Shape', 'full')
      'imfilter 0',                @() imfilter(I, K),              @() convReduce(I, K, 'Boundary', 0, 'Shape', 'same')
      'imfilter 0 conv',           @() imfilter(I, K, 'conv'),      @() convReduce(I, K, 'Boundary', 0, 'Shape', 'same', 'Mode', 'convolution')
      'imfilter replicate',        @() imfilter(I, K, 'replicate'), @() convReduce(I, K, 'Boundary', 'replicate', 'Shape', 'same')
      'imfilter circular',         @() imfilter(I, K, 'circular'),  @() convReduce(I, K, 'Boundary', 'circular', 'Shape', 'same')
      'imfilter symmetric',        @() imfilter(I, K, 'symmetric'), @() convReduce(I, K, 'Boundary', 'symmetric', 'Shape', 'same')
      'filter2 of SMALL, same',    @() filter2(K, X, 'same'),       @() convExpand(X, K, 'Boundary', 0, 'Shape', 'same', 'Mode', 'correlation')
      'filter2 of SMALL, full',    @() filter2(K, X, 'full'),       @() convExpand(X, K, 'Boundary', 0, 'Shape', 'full', 'Mode', 'correlation')
      'imfilter, RGB pages',       @() imfilter(RGB, K, 'replicate'), @() convReduce(RGB, K, 'Boundary', 'replicate', 'Shape', 'same')
      'filter2 same, {u, v}',      @() filter2(Kuv, I, 'same'),     @() convReduce(I, {u, v}, 'Boundary', 0, 'Shape', 'same')
      'conv2(u, v) full',          @() conv2(u, v, I, 'full'),      @() convReduce(I, {u, v}, 'Boundary', 0, 'Shape', 'full', 'Mode', 'convolution')
      'conv2(u, v) of SMALL, same', @() conv2(u, v, X, 'same'),     @() convExpand(X, {u, v}, 'Boundary', 0, 'Shape', 'same')
      'imfilter replicate, {u, v}', @() imfilter(I, Kuv, 'replicate'), @() convReduce(I, {u, v}, 'Boundary', 'replicate', 'Shape', 'same')
      'impyramid reduce',          @() impyramid(I, 'reduce'),      @() convReduce(I, k5' * k5, 'Boundary', 'replicate', 'Step', 2)
      'impyramid expand',          @() impyramid(X, 'expand'),      @() convExpand(X, 4 * (k5' * k5), 'Boundary', 0, 'Step', 2, 'OutputSize', 2 * size(X) - 1)
    };
    if all(size(K) <= size(X) - size(K) + 1)
      rows_of_table(end + 1, :) = {'conv2 of SMALL, valid', @() conv2(X, K, 'valid'), ...
                                   @() convExpand(X, K, 'Boundary', 0, 'Shape', 'valid')};
    end
    for n = 1:rows(rows_of_table)
      [what, theirs, ours] = rows_of_table{n, :};
      expected = theirs();
      R = ours();
      label = sprintf('%s, %s kernel (%s)', what, mat2str(size(K)), kind{1});
      failures = reference_failures(failures, label, R, expected, ...
                                    repmat(strcmp(kind{1}, 'integer'), size(R)));
    end
  end
end
finish_checks(failures);
