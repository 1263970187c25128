function I = conv2_laplacian(I, levels, k, separable)
% A Laplacian pyramid made with conv2 and put back together: each coarse
% level spread on a zero grid of the finer level's size (every second row
% and column), mirrored about the edge samples, convolved with the 5-tap k
% times 2 along each axis.
G = conv2_gaussian(I, levels, k, separable);
for n = 1:levels - 1
  G{n} = G{n} - expand_to(G{n + 1}, size(G{n}), 2 * k, separable);
end
I = G{levels};
for n = levels - 1:-1:1
  I = G{n} + expand_to(I, size(G{n}), 2 * k, separable);
end
end

function E = expand_to(coarse, fineSize, k, separable)
U = zeros(fineSize);
U(1:2:end, 1:2:end) = coarse;
E = conv2_mirrored(U, k, separable);
end
