function P = padded_array(I, r, c, boundary)
  % The image I read at the rows r and columns c (1-based vectors, possibly
  % outside I), continued past its edges by the named treatment, written out
  % directly:
  %   zero       0 outside (a number X: X outside)
  %   repeat     the nearest edge sample (the corner sample beyond a corner)
  %   reflect1   mirror about the edge sample:        c b | a b c d | c b
  %   reflect2   mirror about half a sample past it:  b a | a b c d | d c
  %              (both folded again and again where they reach further
  %              than the image is long)
  %   extend     2*edge - the mirror about the edge sample; beyond a corner
  %              2*corner - the sample mirrored through the corner
  %   circular   periodic tiling
  % qreflect2 reads as reflect2.
  [M, N] = size(I);
  r = r(:);
  c = c(:).';
  if isnumeric(boundary)
    % A number X: X outside, as padarray(I, n, X) pads.
    P = repmat(boundary, numel(r), numel(c));
    in_r = r >= 1 & r <= M;
    in_c = c >= 1 & c <= N;
    P(in_r, in_c) = I(r(in_r), c(in_c));
    return;
  end
  switch boundary
    case 'zero'
      P = zeros(numel(r), numel(c));
      in_r = r >= 1 & r <= M;
      in_c = c >= 1 & c <= N;
      P(in_r, in_c) = I(r(in_r), c(in_c));
    case 'repeat'
      P = I(clamp(r, M), clamp(c, N));
    case 'reflect1'
      P = I(mirror1(r, M), mirror1(c, N));
    case {'reflect2', 'qreflect2'}
      P = I(mirror2(r, M), mirror2(c, N));
    case 'circular'
      P = I(mod(r - 1, M) + 1, mod(c - 1, N) + 1);
    case 'extend'
      er = clamp(r, M);
      ec = clamp(c, N);
      mr = mirror1(r, M);
      mc = mirror1(c, N);
      out_r = repmat(r < 1 | r > M, 1, numel(c));
      out_c = repmat(c < 1 | c > N, numel(r), 1);
      P = I(er, ec);
      edge = I(er, ec);
      across_r = I(mr, ec);
      across_c = I(er, mc);
      across_rc = I(mr, mc);
      P(out_r & ~out_c) = 2 * edge(out_r & ~out_c) - across_r(out_r & ~out_c);
      P(~out_r & out_c) = 2 * edge(~out_r & out_c) - across_c(~out_r & out_c);
      P(out_r & out_c) = 2 * edge(out_r & out_c) - across_rc(out_r & out_c);
    otherwise
      error('padded_array: no padding for ''%s''', boundary);
  end
end

function p = clamp(p, n)
  p = min(max(p, 1), n);
end

% Mirrored again and again, as padarray folds a reach longer than the
% image: period 2n - 2 about the edge samples (one sample repeats itself),
% period 2n about half a sample past them.
function p = mirror1(p, n)
  if n == 1
    p(:) = 1;
    return;
  end
  q = mod(p - 1, 2 * n - 2);
  p = min(q, 2 * n - 2 - q) + 1;
end

function p = mirror2(p, n)
  q = mod(p - 1, 2 * n);
  p = min(q, 2 * n - 1 - q) + 1;
end
