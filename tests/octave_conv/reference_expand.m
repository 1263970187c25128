function R = reference_expand(S, K, boundary, start, step, stop, out_size, into)
  % convExpand written out, added into `into`.  Each sample of S adds the
  % kernel (centre tap floor(n/2) + 1), scaled by it, around its grid point,
  % keeping what lands inside the output, and then, by treatment:
  %   zero, circular  nothing more: what lands outside is dropped, or
  %       (circular) the sample adds around every periodic copy of itself;
  %   reflect1, reflect2, extend, repeat  a sample whose window touches or
  %       crosses an edge adds around its images past that edge as well
  %       (sample_images), where they reach back inside;
  %   dont-compute  only samples whose window lies inside add anything;
  %   qreflect2, ereflect  the transpose of convReduce: each tap goes where
  %       the reduce reads it from (reflect2's fold; ereflect's kernel).
  % A window touches the first edge when it starts at or before the first
  % sample, else the last edge when it ends at or past the last sample (a
  % kernel one tap long touches neither from inside); a window as long as
  % the output thus counts as touching the first edge only, and with an even
  % kernel the window that ends one sample before the last is not at the
  % edge although its mirror image reaches back by one tap.
  [rows, cols] = grid_positions(start, step, stop);
  centre = floor(size(K) / 2);
  R = into;
  switch boundary
    case 'dont-compute'
      for j = 1:numel(cols)
        for i = 1:numel(rows)
          first = [rows(i) cols(j)] - centre;
          if all(first >= 1) && all(first + size(K) - 1 <= out_size)
            R = add_kernel(R, S(i, j) * K, first);
          end
        end
      end
    case 'qreflect2'
      for j = 1:numel(cols)
        for i = 1:numel(rows)
          first = [rows(i) cols(j)] - centre;
          R = add_folded(R, S(i, j) * K, first);
        end
      end
    case 'ereflect'
      for j = 1:numel(cols)
        for i = 1:numel(rows)
          first = [rows(i) cols(j)] - centre;
          [W, ar, ac] = reference_ereflect_kernel(K, first(1), first(2), out_size);
          R = add_kernel(R, S(i, j) * W, [ar ac]);
        end
      end
    case {'zero', 'circular'}
      R = R + scatter_padded(S, K, boundary, rows, cols, out_size);
    otherwise
      for j = 1:numel(cols)
        for i = 1:numel(rows)
          R = add_with_images(R, S(i, j), K, boundary, [rows(i) cols(j)]);
        end
      end
  end
end

% Adds v * K around the grid point p and around its images past the edges.
function R = add_with_images(R, v, K, boundary, p)
  centre = floor(size(K) / 2);
  [row_at, row_weight, row_edge] = sample_images(p(1), rows(K), rows(R), boundary);
  [col_at, col_weight, col_edge] = sample_images(p(2), columns(K), columns(R), boundary);
  R = add_kernel(R, v * K, p - centre);
  for n = 1:numel(row_at)
    R = add_kernel(R, row_weight(n) * v * K, [row_at(n) p(2)] - centre);
  end
  for n = 1:numel(col_at)
    R = add_kernel(R, col_weight(n) * v * K, [p(1) col_at(n)] - centre);
  end
  % Past a corner: the images of the images, except for extend, whose
  % image through the corner is -v (neither on an edge sample), 2v at every
  % place past the corner (the corner sample itself), or nothing.
  corner_weight = 1;
  if strcmp(boundary, 'extend')
    if row_edge ~= col_edge
      corner_weight = 0;
    elseif ~row_edge
      corner_weight = -1;
    else
      corner_weight = 2;
    end
  elseif strcmp(boundary, 'repeat') && ~(row_edge && col_edge)
    corner_weight = 0;
  end
  for a = 1:numel(row_at)
    for b = 1:numel(col_at)
      R = add_kernel(R, corner_weight * v * K, [row_at(a) col_at(b)] - centre);
    end
  end
end

% The images past an edge of the sample at position p along an axis of
% extent N, for a kernel n taps long: their positions and weights, and
% whether the sample is the edge sample itself.  Only a sample whose window
% touches an edge has images, past that edge.
%   reflect1  its mirror about the edge sample (none for the edge sample)
%   reflect2  its mirror about the point half a sample past the edge
%   extend    -1 at its mirror about the edge sample; the edge sample
%             itself 2 at every place past the edge
%   repeat    the edge sample alone, 1 at every place past the edge
function [at, weight, on_edge] = sample_images(p, n, N, boundary)
  at = [];
  weight = [];
  first = p - floor(n / 2);
  low = first < 1 || (n > 1 && first == 1);
  high = ~low && n > 1 && first + n - 1 >= N;
  on_edge = (low && p == 1) || (high && p == N);
  if ~low && ~high
    return;
  end
  if low
    edge = 1;
    outward = -1;
  else
    edge = N;
    outward = 1;
  end
  past = edge + outward * (1:n);
  switch boundary
    case 'reflect1'
      if ~on_edge
        at = 2 * edge - p;
        weight = 1;
      end
    case 'reflect2'
      at = 2 * edge + outward - p;
      weight = 1;
    case 'extend'
      if on_edge
        at = past;
        weight = 2 * ones(1, n);
      else
        at = 2 * edge - p;
        weight = -1;
      end
    case 'repeat'
      if on_edge
        at = past;
        weight = ones(1, n);
      end
  end
end

% Adds A with its first element at row first(1), column first(2) of R,
% dropping what falls outside.
function R = add_kernel(R, A, first)
  r = first(1) + (0:rows(A) - 1);
  c = first(2) + (0:columns(A) - 1);
  in_r = r >= 1 & r <= rows(R);
  in_c = c >= 1 & c <= columns(R);
  R(r(in_r), c(in_c)) = R(r(in_r), c(in_c)) + A(in_r, in_c);
end

% Adds each element of A, laid from `first`, onto the sample that
% reflect2 reads in its place.
function R = add_folded(R, A, first)
  for b = 1:columns(A)
    for a = 1:rows(A)
      p = [first(1) + a - 1, first(2) + b - 1];
      p = [mirror2(p(1), rows(R)), mirror2(p(2), columns(R))];
      R(p(1), p(2)) = R(p(1), p(2)) + A(a, b);
    end
  end
end

function p = mirror2(p, n)
  if p < 1
    p = 1 - p;
  elseif p > n
    p = 2 * n + 1 - p;
  end
end

function R = scatter_padded(S, K, boundary, rows_at, cols_at, out_size)
  M = out_size(1);
  N = out_size(2);
  U = zeros(M, N);
  outside = [];
  for j = 1:numel(cols_at)
    for i = 1:numel(rows_at)
      p = [rows_at(i) cols_at(j)];
      if strcmp(boundary, 'circular')
        p = mod(p - 1, [M N]) + 1;
      end
      if all(p >= 1) && all(p <= [M N])
        U(p(1), p(2)) = U(p(1), p(2)) + S(i, j);
      elseif all(p > -size(K)) && all(p <= [M N] + size(K))
        outside(end + 1, :) = [p S(i, j)];  % its window may reach inside
      end
    end
  end
  % Every sample whose window can reach the output lies less than a
  % kernel's extent past its edges.
  row_span = 1 - 2 * rows(K):M + 2 * rows(K);
  col_span = 1 - 2 * columns(K):N + 2 * columns(K);
  C = padded_array(U, row_span, col_span, boundary);
  for n = 1:rows(outside)
    row = outside(n, 1) - row_span(1) + 1;
    col = outside(n, 2) - col_span(1) + 1;
    C(row, col) = C(row, col) + outside(n, 3);
  end
  centre = floor(size(K) / 2);
  R = zeros(M, N);
  [pr, pc] = find(C);
  for n = 1:numel(pr)
    first = [row_span(pr(n)) col_span(pc(n))] - centre;
    R = add_kernel(R, C(pr(n), pc(n)) * K, first);
  end
end
