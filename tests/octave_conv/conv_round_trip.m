% The multi-scale round trip of the README: reduce a ramp by 2 with the
% 5-tap binomial kernel, expand back (the kernel times 4, since only one
% sample in four is set), subtract.  Away from the edges the detail is
% exactly 0 (the kernel pair reproduces straight lines), and a flat image
% comes back exactly, edges included; at the edges reflect1 mirrors the
% ramp into a bend, which the detail keeps.  Prints what the README shows.
1;
failures = {};
k = [1 4 6 4 1] / 16;
K = k' * k;
img = (1:16)' + (1:16) * 2;
small = convReduce(img, K, "Step", 2);
up = convExpand(small, 4 * K, "Step", 2, "OutputSize", size(img));
detail = img - up;
printf("size(small) = %d x %d\n", size(small));
printf("largest |detail| inside: %g\n", max(max(abs(detail(5:12, 5:12)))));
printf("detail(1:3, 1:3) =\n");
printf("  %8.4f %8.4f %8.4f\n", detail(1:3, 1:3).');
flat = convExpand(convReduce(ones(16), K, "Step", 2), 4 * K, "Step", 2, "OutputSize", [16 16]);
printf("flat image back exactly: %d\n", same_bits(flat, ones(16)));

if !isequal(size(small), [8 8]) || any(any(detail(5:12, 5:12)))
  failures{end + 1} = "the detail of a ramp is not 0 away from the edges";
end
if !same_bits(flat, ones(16))
  failures{end + 1} = "a flat image does not come back exactly";
end
% Each sample of small is the kernel's weighted mean of the image around
% (2i - 1, 2j - 1); inside, that is the ramp itself.
if !same_bits(small(3:6, 3:6), img(5:2:11, 5:2:11))
  failures{end + 1} = "reduce does not keep the ramp at its grid points";
end
finish_checks(failures);
