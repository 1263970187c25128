function cases = grid_cases(boundary)
  % The table of sampling grids the reduce and expand tests run for one
  % boundary treatment: image (or output) size, kernel size, Start, Step
  % and Stop (empty for the default, the image's size).  Steps 1 and 2 and
  % uneven ones, odd and even kernels, a kernel as long as the image, a
  % one-tap axis, grids that start and stop at the edges and inside them,
  % one that ends in the low band.  Treatments that allow grid points
  % outside the image add grids that start before and stop past it, one of
  % them as far out as positions may lie.
  %          size     kernel   Start     Step     Stop
  cases = {[7 6],    [3 3],   [1 1],    [1 1],   [];
           [8 9],    [4 2],   [1 1],    [2 2],   [];
           [9 8],    [5 4],   [2 3],    [2 3],   [8 7];
           [6 7],    [2 5],   [3 2],    [1 1],   [6 7];
           [5 6],    [5 3],   [1 1],    [1 2],   [];
           [6 5],    [1 3],   [1 1],    [2 1],   [];
           [7 7],    [5 5],   [1 1],    [1 1],   [1 2];
           [10 9],   [4 4],   [2 1],    [3 2],   [10 8]};
  if any(strcmp(boundary, {'zero', 'dont-compute', 'repeat', 'circular'}))
    cases(end + 1, :) = {[7 8], [3 4], [-2 0], [2 3], [10 11]};
    cases(end + 1, :) = {[6 5], [1 3], [-3 -1], [1 2], [6 8]};
    % Far outside, at the limit of the positions: one grid point inside.
    cases(end + 1, :) = {[5 4], [3 2], [1 - 2^29, -2^28], [2^28, 2^27 + 1], [2^29, 2^28]};
  end
  if strcmp(boundary, 'circular')
    cases(end + 1, :) = {[3 2], [5 4], [-7 -4], [1 1], [5 3]};
    cases(end + 1, :) = {[4 5], [3 2], [2 1], [3 2], [20 17]};
  end
end
