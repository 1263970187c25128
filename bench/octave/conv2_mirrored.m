function F = conv2_mirrored(A, k, separable)
% conv2 of A mirrored about its edge samples (two samples each side, for a
% 5-tap k), 'valid', so that F has the size of A: with the 5 x 5 kernel
% k' * k, or as two 5-tap passes when separable is true.
[m, n] = size(A);
P = A([3 2 1:m m-1 m-2], [3 2 1:n n-1 n-2]);
if separable
  F = conv2(k, k, P, 'valid');
else
  F = conv2(P, k' * k, 'valid');
end
end
