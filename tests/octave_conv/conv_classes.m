% convReduce and convExpand on the arrays people have, against the double
% call: every class of the image and of the kernel (the result single for a
% single image, each sample the double result rounded once, else double),
% complex images against two real calls, pages against a loop over pages,
% and 'Into' of the result's class with pages and complex parts.
1;

function failures = check(failures, label, R, expected)
  if ~strcmp(class(R), class(expected)) || iscomplex(R) ~= iscomplex(expected)
    failures{end + 1} = sprintf('%s: %s%s result, expected %s%s', label, ...
                                ifelse_text(iscomplex(R)), class(R), ...
                                ifelse_text(iscomplex(expected)), class(expected));
  elseif ~same_bits(real(R), real(expected)) || ~same_bits(imag(R), imag(expected))
    failures{end + 1} = sprintf('%s: differs in the bits', label);
  end
end

function t = ifelse_text(is_complex)
  t = '';
  if is_complex
    t = 'complex ';
  end
end

failures = {};
classes = {'double', 'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', ...
           'int64', 'uint64', 'logical'};
% name, the call, its image-like argument (whole numbers in -9..9)
calls = {
  'convReduce', @(x, k) convReduce(x, k, 'Boundary', 'reflect2', 'Step', [2 1]), test_data(7, 6, 1, 'integer')
  'convExpand', @(x, k) convExpand(x, k, 'Boundary', 'repeat', 'Step', 2),        test_data(4, 3, 2, 'integer')
  'circular',   @(x, k) convReduce(x, k, 'Boundary', 'circular', 'Start', -1),    test_data(5, 4, 3, 'integer')
};
K = test_data(3, 2, 4, 'integer');
for c = 1:rows(calls)
  [name, f, X] = calls{c, :};
  % Every class of the image with a double kernel, and of the kernel with a
  % double image: the same as the call on double() of the arguments.
  for n = 1:numel(classes)
    x = as_class(X, classes{n});
    expected = f(double(x), K);
    if strcmp(classes{n}, 'single')
      expected = single(expected);
    end
    failures = check(failures, sprintf('%s, %s image', name, classes{n}), f(x, K), expected);
    k = as_class(K, classes{n});
    failures = check(failures, sprintf('%s, %s kernel', name, classes{n}), f(X, k), ...
                     f(X, double(k)));
  end

  % Real samples: a single image gives each double result rounded once.
  x = single(test_data(rows(X), columns(X), 5, 'real'));
  k = test_data(3, 2, 6, 'real');
  failures = check(failures, [name ', single rounding'], f(x, k), single(f(double(x), k)));

  % A complex image: the real and imaginary parts' results, bit for bit.
  Y = test_data(rows(X), columns(X), 7, 'real');
  failures = check(failures, [name ', complex'], f(complex(x, single(Y)), k), ...
                   complex(f(x, k), f(single(Y), k)));
  failures = check(failures, [name ', complex double'], f(complex(double(x), Y), k), ...
                   complex(f(double(x), k), f(Y, k)));

  % Pages: 3 pages, and 2 x 2 pages of a four-dimensional array, each as
  % its own call.
  for dims = {3, [2 2]}
    P = reshape(test_data(rows(X), columns(X) * prod(dims{1}), 8, 'real'), ...
                [size(X) dims{1}]);
    R = f(P, k);
    first = f(P(:, :, 1), k);
    expected = zeros([size(first) dims{1}]);
    for p = 1:prod(dims{1})
      expected(:, :, p) = f(P(:, :, p), k);
    end
    failures = check(failures, sprintf('%s, pages %s', name, mat2str(dims{1})), R, expected);
  end
end

% int64 and uint64 beyond 2^53 round to the nearest double, as double() does.
big = [int64(2)^53 + 1, -int64(2)^62 - 1; intmax('int64'), intmin('int64')];
failures = check(failures, 'int64 beyond 2^53', convReduce(big, 1), double(big));
failures = check(failures, 'uint64 beyond 2^53', convReduce(uint64(big), 1), double(uint64(big)));

% 'Into' of the result's class, with pages and complex parts: the same as
% adding into each page, part by part.
S = test_data(3, 2, 9, 'real');
J = test_data(6, 4, 10, 'real');
expand = @(s, varargin) convExpand(s, K, 'Boundary', 'zero', 'Step', 2, varargin{:});
failures = check(failures, 'single Into', expand(single(S), 'Into', single(J)), ...
                 single(expand(double(single(S)), 'Into', double(single(J)))));
failures = check(failures, 'complex Into, real SMALL', expand(S, 'Into', complex(J, -J)), ...
                 complex(expand(S, 'Into', J), -J));
failures = check(failures, 'real Into, complex SMALL', expand(complex(S, 2 * S), 'Into', J), ...
                 complex(expand(S, 'Into', J), expand(2 * S)));
SP = cat(3, S, -S, 3 * S);
JP = cat(3, J, 2 * J, -J);
failures = check(failures, 'Into with pages', expand(SP, 'Into', JP), ...
                 cat(3, expand(S, 'Into', J), expand(-S, 'Into', 2 * J), expand(3 * S, 'Into', -J)));
failures = check(failures, 'pages, no Into', expand(SP), cat(3, expand(S), expand(-S), expand(3 * S)));
if ~isequal(size(convReduce(ones(5, 4, 0), 1)), [5 4 0])
  failures{end + 1} = 'an image of no pages does not give a result of no pages';
end
finish_checks(failures);
