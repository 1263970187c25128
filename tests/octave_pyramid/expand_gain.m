function gain = expand_gain(G, kernel, boundary, step)
  % The gain of bringing the levels of the Gaussian pyramid G up: the
  % largest absolute row sum of the matrix of each expand that
  % laplacianPyramid and laplacianCollapse make (a vector kernel as the
  % separable one), at least 1.  Built column by column from unit samples,
  % so for small levels only.
  if isvector(kernel)
    kernel = kernel(:) * kernel(:).';
  end
  if isscalar(step)
    step = [step step];
  end
  gain = 1;
  for k = 1:numel(G) - 1
    fine = size(G{k});
    coarse = size(G{k + 1});
    X = zeros(prod(fine), prod(coarse));
    for j = 1:prod(coarse)
      unit = zeros(coarse);
      unit(j) = 1;
      X(:, j) = reshape(convExpand(unit, kernel * prod(step), 'Boundary', boundary, ...
                                   'Step', step, 'OutputSize', fine), [], 1);
    end
    gain = max(gain, max(sum(abs(X), 2)));
  end
end
