function [W, ar, ac] = reference_ereflect_kernel(K, r0, c0, image_size)
  % The kernel 'ereflect' applies to the window whose first tap lies at row
  % r0, column c0 (1-based) of an image of image_size, written out: the
  % window is moved inside the image (to row ar, column ac), every tap is
  % folded about the edge sample onto the sample it reads (summed in
  % column-major tap order), the taps on the edge row and then the edge
  % column are multiplied by sqrt(2) where the window touches or crosses
  % that edge, and the whole kernel is divided by norm(W) / norm(K).
  [kr, kc] = size(K);
  [ar, row_to, edge_row] = axis_fold(r0, kr, image_size(1));
  [ac, col_to, edge_col] = axis_fold(c0, kc, image_size(2));
  W = zeros(kr, kc);
  for b = 1:kc
    for a = 1:kr
      W(row_to(a), col_to(b)) = W(row_to(a), col_to(b)) + K(a, b);
    end
  end
  if edge_row
    W(edge_row, :) = W(edge_row, :) * sqrt(2);
  end
  if edge_col
    W(:, edge_col) = W(:, edge_col) * sqrt(2);
  end
  W = W ./ (sqrt(sum_of_squares(W)) / sqrt(sum_of_squares(K)));
end

% Along one axis of n taps over an image of extent N, for a window whose
% first tap is at o: where the window is laid (at), where each tap lands
% in it (to), and the window's edge element (0 when it touches no edge).
% A window touches an edge when it lies flush with or crosses it: it starts
% at or before the first sample, or (kernels above one tap) ends at or past
% the last one; a window that does both counts as touching the first.
function [at, to, edge] = axis_fold(o, n, N)
  if n == 1
    low = o < 1;
    high = false;
  else
    low = o <= 1;
    high = ~low && o + n - 1 >= N;
  end
  if low
    at = 1;
    edge = 1;
  elseif high
    at = N - n + 1;
    edge = n;
  else
    at = o;
    edge = 0;
  end
  to = zeros(1, n);
  for a = 1:n
    q = o + a - 1;
    if q < 1
      q = 2 - q;
    elseif q > N
      q = 2 * N - q;
    end
    to(a) = q - at + 1;
  end
end

function s = sum_of_squares(W)
  s = 0;
  for t = 1:numel(W)
    s = s + W(t) * W(t);
  end
end
