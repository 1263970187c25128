function failures = batch_differences(levels, collapsed, serial_levels, serial_images)
% BATCH_DIFFERENCES  Where a batch's pyramids and collapsed images differ from the serial calls
%   FAILURES = BATCH_DIFFERENCES(LEVELS, COLLAPSED, SERIAL_LEVELS, SERIAL_IMAGES)
%   compares, image by image, every level and every collapsed image bit for
%   bit and returns one message per difference (none when all agree).
failures = {};
for n = 1:numel(serial_images)
  if ~same_bits(collapsed{n}, serial_images{n})
    failures{end + 1} = sprintf('image %d: the collapsed image differs', n);
  end
  for k = 1:numel(serial_levels{n})
    if ~same_bits(levels{n}{k}, serial_levels{n}{k})
      failures{end + 1} = sprintf('image %d, level %d differs', n, k);
    end
  end
end
end
