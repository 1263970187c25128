function G = conv2_gaussian(I, levels, k, separable)
% The Gaussian levels by conv2 of the image mirrored about its edge samples
% (two samples each side for the 5-tap k), every second row and column kept.
G = cell(levels, 1);
G{1} = I;
for n = 1:levels - 1
  F = conv2_mirrored(G{n}, k, separable);
  G{n + 1} = F(1:2:end, 1:2:end);
end
end
