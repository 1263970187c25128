function I = laplacian_two_arrays(I, levels, k)
% A Laplacian pyramid and its collapse as the pyramid functions made them
% before each level became one call adding into a copy: every detail
% G{n} - convExpand(...) and every collapse step L{n} + convExpand(...) as
% the expand into a fresh array, then the difference or the sum in another
% (the default boundary and step, the 5-tap k as two passes).
G = gaussianPyramid(I, 'Levels', levels, 'Kernel', k);
up = {2 * k(:), 2 * k};
for n = 1:levels - 1
  G{n} = G{n} - convExpand(G{n + 1}, up, 'Boundary', 'reflect1', 'Step', 2, ...
                           'OutputSize', size(G{n}));
end
I = G{levels};
for n = levels - 1:-1:1
  I = G{n} + convExpand(I, up, 'Boundary', 'reflect1', 'Step', 2, 'OutputSize', size(G{n}));
end
end
