function images = batch_images(count)
  % BATCH_IMAGES  COUNT deterministic test images of varied, partly odd
  %   sizes (64 to 100 samples per axis, enough for five levels), uniform in
  %   (-1, 1), where the order of every sum shows in the last bits; the
  %   first carries -0 and the second whole numbers up to 2^40.
  state = rand('state');
  images = cell(1, count);
  for n = 1:count
    rand('state', n);
    images{n} = 2 * rand(64 + mod(7 * n, 37), 64 + mod(11 * n, 29)) - 1;
  end
  rand('state', state);
  images{1}(1:3:end) = -0;
  images{2} = round(images{2} * 2^40);
end
