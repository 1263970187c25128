function G = impyramid_gaussian(I, levels)
% The Gaussian levels by impyramid 'reduce', level by level.
G = cell(levels, 1);
G{1} = I;
for k = 1:levels - 1
  G{k + 1} = impyramid(G{k}, 'reduce');
end
end
