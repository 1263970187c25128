function picture = pyramid_picture()
% PYRAMID_PICTURE  The picture docs/pyramid.png: a zone plate and its pyramids
%
% picture = pyramid_picture() returns the picture as a uint8 grey image:
% on top, a 256 x 256 zone plate (rings whose frequency grows from the
% centre outwards, to 0.7 of the sampling limit in the corners) and its
% Gaussian levels side by side, each losing the rings that its coarser grid
% cannot hold; below each level its Laplacian level, the detail it holds
% beyond the next one, mid-grey for 0; the last level's place holds the
% low-pass residual.  Made by gaussianPyramid and laplacianPyramid with
% their defaults.  `make docs` writes it to docs/pyramid.png, and a test
% compares the two pixel by pixel.
n = 256;
[x, y] = meshgrid((0:n - 1) - n / 2);
plate = 0.5 + 0.5 * cos(pi * (x .^ 2 + y .^ 2) / (2 * n));
G = gaussianPyramid(plate);
L = laplacianPyramid(plate);

gap = 6;
widths = cellfun(@(level) size(level, 2), G);
picture = 255 * ones(2 * n + 3 * gap, sum(widths) + (numel(G) + 1) * gap);
column = gap + 1;
for k = 1:numel(G)
  [rows, cols] = size(G{k});
  detail = 0.5 + L{k};
  if k == numel(G)
    detail = L{k};
  end
  picture(gap + (1:rows), column + (0:cols - 1)) = grey(G{k});
  picture(n + 2 * gap + (1:rows), column + (0:cols - 1)) = grey(detail);
  column = column + cols + gap;
end
picture = uint8(picture);
end

function levels = grey(values)
% Values in [0, 1] as grey levels 0 to 255, clipped.
levels = round(255 * min(max(values, 0), 1));
end
