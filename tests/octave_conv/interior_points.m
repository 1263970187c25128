function inside = interior_points(image_size, kernel_size, start, step, stop, boundary)
  % The grid points whose window lies wholly inside the image and away from
  % its edges (touching none), where the library sums the taps in the order
  % of the reference.  With 'ereflect' a window flush with an edge is
  % already reweighted, so only these points keep the kernel as it is.
  % 'circular' treats a window flush with an edge as interior too.
  [rows, cols] = grid_positions(start, step, stop);
  centre = floor(kernel_size / 2);
  inside = false(numel(rows), numel(cols));
  for j = 1:numel(cols)
    for i = 1:numel(rows)
      first = [rows(i) cols(j)] - centre;
      last = first + kernel_size - 1;
      inside(i, j) = all(first >= 1) && all(last <= image_size);
    end
  end
end
