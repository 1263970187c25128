function A = test_data(rows, cols, seed, kind)
  % Deterministic test matrices. kind "integer": whole numbers in -9..9, so
  % that every sum of products is exact whatever its order; kind "real":
  % uniform in (-1, 1), where the order of a sum shows in its last bits.
  state = rand('state');
  rand('state', seed);
  if strcmp(kind, 'integer')
    A = floor(rand(rows, cols) * 19) - 9;
  else
    A = 2 * rand(rows, cols) - 1;
  end
  rand('state', state);
end
