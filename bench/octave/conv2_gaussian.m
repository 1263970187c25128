function G = conv2_gaussian(I, levels, k, separable)
% The Gaussian levels by conv2 of the image mirrored about its edge samples
% (two samples each side for the 5-tap k), every second row and column kept.
G = cell(levels, 1);
G{1} = I;
for n = 1:levels - 1
  F = blur(mirror(G{n}), k, separable);
  G{n + 1} = F(1:2:end, 1:2:end);
end
end

function P = mirror(A)
[m, n] = size(A);
P = A([3 2 1:m m-1 m-2], [3 2 1:n n-1 n-2]);
end

function F = blur(P, k, separable)
if separable
  F = conv2(k, k, P, 'valid');
else
  F = conv2(P, k' * k, 'valid');
end
end
