function I = impyramid_laplacian(I, levels)
% A Laplacian pyramid made with impyramid and put back together: each
% 'expand' (2m - 1 samples from m) padded by its last row and column to the
% finer level's size.
G = impyramid_gaussian(I, levels);
for k = 1:levels - 1
  G{k} = G{k} - expand_to(G{k + 1}, size(G{k}));
end
I = G{levels};
for k = levels - 1:-1:1
  I = G{k} + expand_to(I, size(G{k}));
end
end

function E = expand_to(coarse, fineSize)
E = impyramid(coarse, 'expand');
E = padarray(E, fineSize - size(E), 'replicate', 'post');
end
