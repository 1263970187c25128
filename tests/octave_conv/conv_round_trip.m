% The multi-scale round trip of docs/functions.md: reduce a ramp by 2 with the
% 5-tap binomial kernel, expand back (the kernel times 4, since only one
% sample in four is set), subtract.  Away from the edges the detail is
% exactly 0 (the kernel pair reproduces straight lines), and a flat image of
% whole numbers comes back exactly, edges included (one of pi to rounding);
% at the edges reflect1 mirrors the ramp into a bend, which the detail
% keeps.  Then the page's adjoint check: <A(x), y> = <x, At(y)> for a
% transpose pair, not for the default reflect1 pair.  Prints the figures the
% page states.
1;
failures = {};
k = [1 4 6 4 1] / 16;
K = k' * k;
img = (1:16)' + (1:16) * 2;
small = convReduce(img, K, 'Step', 2);
up = convExpand(small, 4 * K, 'Step', 2, 'OutputSize', size(img));
detail = img - up;
fprintf('size(small) = %d x %d\n', size(small));
fprintf('largest |detail| inside: %g\n', max(max(abs(detail(5:12, 5:12)))));
fprintf('detail(1:3, 1:3) =\n');
fprintf('  %8.4f %8.4f %8.4f\n', detail(1:3, 1:3).');
flat = convExpand(convReduce(ones(16), K, 'Step', 2), 4 * K, 'Step', 2, 'OutputSize', [16 16]);
fprintf('flat image back exactly: %d\n', same_bits(flat, ones(16)));
round_trip = @(img) convExpand(convReduce(img, K, 'Step', 2), 4 * K, 'Step', 2, ...
                               'OutputSize', size(img));
flat_pi = round_trip(pi * ones(16));
fprintf('pi * ones(16) back: %d samples differ, by at most %g\n', nnz(flat_pi ~= pi), ...
       max(abs(flat_pi(:) - pi)));
x = 1 + test_data(16, 16, 1, 'real');   % positive, so that the sums do not cancel
y = 1 + test_data(8, 8, 2, 'real');
B = ones(3) / 9;
fprintf('<A(x), y> - <x, At(y)>, relative:');
for pair = {'zero', 'zero'; 'reflect2', 'qreflect2'; 'reflect1', 'reflect1'}.'
  A = @(x) convReduce(x, B, 'Boundary', pair{1}, 'Step', 2);
  At = @(y) convExpand(y, B, 'Boundary', pair{2}, 'Step', 2, 'OutputSize', [16 16]);
  lhs = sum(sum(A(x) .* y));
  fprintf(' %s %.4f', pair{2}, abs(lhs - sum(sum(x .* At(y)))) / abs(lhs));
end
fprintf('\n');

if ~isequal(size(small), [8 8]) || any(any(detail(5:12, 5:12)))
  failures{end + 1} = 'the detail of a ramp is not 0 away from the edges';
end
if ~same_bits(flat, ones(16)) || ~same_bits(round_trip(3 * ones(16)), 3 * ones(16))
  failures{end + 1} = 'a flat image of whole numbers does not come back exactly';
end
if max(abs(flat_pi(:) - pi)) > 2 * eps(pi)
  failures{end + 1} = 'a flat image of pi does not come back to within two units in the last place';
end
% Each sample of small is the kernel's weighted mean of the image around
% (2i - 1, 2j - 1); inside, that is the ramp itself.
if ~same_bits(small(3:6, 3:6), img(5:2:11, 5:2:11))
  failures{end + 1} = 'reduce does not keep the ramp at its grid points';
end
finish_checks(failures);
