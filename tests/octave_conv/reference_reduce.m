function R = reference_reduce(I, K, boundary, start, step, stop)
  % convReduce written out: at each grid point, the kernel centred on it
  % (centre tap floor(n/2) + 1), read against the image continued past its
  % edges, summed from +0 one product at a time in column-major tap order,
  % as the library sums interior windows.  'dont-compute' gives 0 for a
  % window that hangs over an edge; 'ereflect' builds its adjusted kernel
  % (reference_ereflect_kernel).
  [rows, cols] = grid_positions(start, step, stop);
  [kr, kc] = size(K);
  centre = floor([kr kc] / 2);
  R = zeros(numel(rows), numel(cols));
  for j = 1:numel(cols)
    for i = 1:numel(rows)
      r0 = rows(i) - centre(1);
      c0 = cols(j) - centre(2);
      if strcmp(boundary, 'ereflect')
        [W, ar, ac] = reference_ereflect_kernel(K, r0, c0, size(I));
        R(i, j) = dot_in_order(W, I(ar:ar + kr - 1, ac:ac + kc - 1));
        continue;
      end
      if strcmp(boundary, 'dont-compute')
        inside = r0 >= 1 && c0 >= 1 && r0 + kr - 1 <= rows_of(I) && c0 + kc - 1 <= columns(I);
        if ~inside
          R(i, j) = 0;
          continue;
        end
        boundary_read = 'zero';
      else
        boundary_read = boundary;
      end
      window = padded_array(I, r0:r0 + kr - 1, c0:c0 + kc - 1, boundary_read);
      R(i, j) = dot_in_order(K, window);
    end
  end
end

function n = rows_of(I)
  n = size(I, 1);
end

function s = dot_in_order(K, W)
  s = 0;
  for t = 1:numel(K)
    s = s + W(t) * K(t);
  end
end
