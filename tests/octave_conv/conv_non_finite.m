% NaN and Inf as padding gives them: under every treatment that continues
% the image, a NaN or an Inf reaches exactly the results whose window on
% the padded image reads it under a non-zero tap of the kernel (for
% convExpand: whose window the sample or one of its images past the edge
% reaches under one), and every other result is the padded filter2 of the
% image with that sample set to 0, bit for bit.  The kernels have taps
% that the folds at the edges cancel; the samples lie in corners, on edges,
% one sample inside them, and inside.  The two-dimensional and the {u, v}
% forms, convReduce and convExpand.
1;

% Which results of filter2(K, P, 'valid') read a non-finite sample of P
% under a non-zero tap.
function R = reached(K, P)
  R = filter2(double(K ~= 0), double(~isfinite(P)), 'valid') > 0;
end

% The image read at the rows r and columns c, padded by BOUNDARY; the {u, v}
% form continues along the rows first and then the result along the
% columns (they differ past the corners for 'extend' alone).
function P = padded(I, r, c, boundary, separable)
  if separable
    P = padded_array(padded_array(I, r, 1:columns(I), boundary), 1:numel(r), c, boundary);
  else
    P = padded_array(I, r, c, boundary);
  end
end

% Every result of R is non-finite where EXPECTED_REACH is true (NaN where the
% sample was a NaN), and the bits of FINITE elsewhere.
function failures = check(failures, label, R, expected_reach, finite, special)
  if ~isequal(size(R), size(finite))
    failures{end + 1} = sprintf('%s: size %s, expected %s', label, mat2str(size(R)), ...
                                mat2str(size(finite)));
    return;
  end
  if ~isequal(~isfinite(R), expected_reach)
    failures{end + 1} = sprintf('%s: non-finite at %s, expected at %s', label, ...
                                mat2str(find(~isfinite(R))'), mat2str(find(expected_reach)'));
  elseif isnan(special) && ~isequal(isnan(R), expected_reach)
    failures{end + 1} = sprintf('%s: not NaN where the NaN reaches', label);
  elseif ~same_bits(R(~expected_reach), finite(~expected_reach))
    failures{end + 1} = sprintf('%s: the other results differ', label);
  end
end

failures = {};
kernels = {[-1 1 0], [1 0 -1], [1 -2 1], [0 1 -1], [0 2 -1], [1 -1], ...
           [1 0 -1; 2 0 -2; 1 0 -1], [1 -2 1; 0 0 0; -1 2 -1], [1 0; 0 -1]};
pairs = {{[1 0 -1], [-1 1 0]}, {[1 -2 1], [0 2 -1]}, {[1 -1], [0 1 -1 2]}};
image_size = [7 6];
places = [1 1; 7 6; 1 6; 1 3; 2 1; 7 2; 4 6; 2 2; 6 5; 4 3];
specials = [NaN Inf -Inf];

% convReduce over every grid position.
treatments = {'zero', 'repeat', 'reflect1', 'reflect2', 'qreflect2', 'extend', 'circular'};
forms = [kernels, pairs];
for t = 1:numel(treatments)
  boundary = treatments{t};
  for f = 1:numel(forms)
    separable = iscell(forms{f});
    if separable
      K = forms{f}{1}(:) * forms{f}{2}(:).';
    else
      K = forms{f};
    end
    centre = floor(size(K) / 2);
    r = (1:image_size(1)) - centre(1);
    r = r(1):r(end) + rows(K) - 1;
    c = (1:image_size(2)) - centre(2);
    c = c(1):c(end) + columns(K) - 1;
    for p = 1:rows(places)
      I0 = test_data(image_size(1), image_size(2), 10 * f + p, 'integer');
      finite = filter2(K, padded(I0, r, c, boundary, separable), 'valid');
      for special = specials
        I = I0;
        I(places(p, 1), places(p, 2)) = special;
        label = sprintf('reduce %s, kernel %s, %g at %s', boundary, ...
                        mat2str(K), special, mat2str(places(p, :)));
        failures = check(failures, label, convReduce(I, forms{f}, 'Boundary', boundary), ...
                         reached(K, padded(I, r, c, boundary, separable)), finite, special);
      end
    end
  end
end

% convExpand with steps 1 and 2: the reach of a sample is where the
% reference expand of it alone, with generic taps in place of the
% kernel's non-zero ones (no sum of them cancels), is not zero.  The {u, v}
% form but under 'extend', whose corners the reference writes for the
% two-dimensional form.
rand('state', 3);
out_size = [9 8];
for t = 1:numel(treatments)
  boundary = treatments{t};
  for f = 1:numel(forms)
    separable = iscell(forms{f});
    if separable && strcmp(boundary, 'extend')
      continue;
    end
    if separable
      K = forms{f}{1}(:) * forms{f}{2}(:).';
    else
      K = forms{f};
    end
    generic = (K ~= 0) .* (1 + rand(size(K)));
    for step = {[1 1], [2 2]}
      [grid_rows, grid_cols] = grid_positions([1 1], step{1}, out_size);
      expand = @(X, W) reference_expand(X, W, boundary, [1 1], step{1}, out_size, ...
                                        out_size, zeros(out_size));
      for p = 1:rows(places)
        at = min(places(p, :), [numel(grid_rows) numel(grid_cols)]);
        S0 = test_data(numel(grid_rows), numel(grid_cols), 10 * f + p, 'integer');
        one = zeros(size(S0));
        one(at(1), at(2)) = 1;
        expected_reach = expand(one, generic) ~= 0;
        finite = expand(S0, K);
        for special = specials
          S = S0;
          S(at(1), at(2)) = special;
          label = sprintf('expand %s, kernel %s, step %s, %g at %s', boundary, mat2str(K), ...
                          mat2str(step{1}), special, mat2str(at));
          R = convExpand(S, forms{f}, 'Boundary', boundary, 'Step', step{1}, ...
                         'Into', zeros(out_size));
          failures = check(failures, label, R, expected_reach, finite, special);
        end
      end
    end
  end
end
finish_checks(failures);
