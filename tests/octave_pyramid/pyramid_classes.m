% Pyramids of every image class, complex images and arrays of pages:
% - integer and logical images give the double levels of double(I), single
%   images single levels, bit for bit as convReduce and convExpand return
%   them, and the round trip keeps the class (exact on 8-bit images);
% - a complex image gives the levels of its real and imaginary parts;
% - each page of an RGB image or a stack gives the levels of that page alone.
failures = {};
base = test_data(37, 29, 1, 'real');
bytes = floor(256 * (base + 1) / 2);
opts = {'Boundary', 'repeat'};

% {image, class of the levels, the same image in double (each page on its own)}
cases = {
  uint8(bytes), 'double', bytes
  int16(bytes - 128), 'double', bytes - 128
  uint64(bytes), 'double', bytes
  bytes > 128, 'double', double(bytes > 128)
  single(base), 'single', []
  base + 1i * test_data(37, 29, 2, 'real'), 'double', []
  single(base) - 2i * single(base), 'single', []
  cat(3, base, 2 * base, bytes), 'double', []
  reshape(test_data(20, 64, 3, 'real'), 20, 16, 2, 2), 'double', []
  uint8(cat(3, bytes, 255 - bytes)), 'double', []
  };
for c = 1:size(cases, 1)
  [I, levelClass, asDouble] = cases{c, :};
  G = gaussianPyramid(I, opts{:});
  L = laplacianPyramid(I, opts{:});
  J = laplacianCollapse(L, opts{:});
  name = sprintf('case %d (%s %s%s)', c, mat2str(size(I)), class(I), complex_word(I));
  extents = size(I);
  for k = 1:numel(G)
    levelSize = size(G{k});
    if ~isa(G{k}, levelClass) || ~isa(L{k}, levelClass) || ~isequal(size(L{k}), levelSize) ...
       || ~isequal(levelSize(3:end), extents(3:end)) || iscomplex(G{k}) ~= iscomplex(I)
      failures{end + 1} = sprintf('%s: level %d is %s %s', name, k, mat2str(levelSize), class(G{k}));
    end
  end
  if ~isempty(asDouble) && ~(same_levels(G, gaussianPyramid(asDouble, opts{:})) ...
                             && same_levels(L, laplacianPyramid(asDouble, opts{:})))
    failures{end + 1} = sprintf('%s: not the levels of the double image', name);
  end
  if ~isreal(I)
    if ~same_levels(cellfun(@real, G, 'UniformOutput', false), gaussianPyramid(real(I), opts{:})) ...
       || ~same_levels(cellfun(@imag, L, 'UniformOutput', false), laplacianPyramid(imag(I), opts{:}))
      failures{end + 1} = sprintf('%s: not the levels of the real and imaginary parts', name);
    end
  end
  if ndims(I) > 2
    for p = 1:prod(extents(3:end))
      pageG = gaussianPyramid(I(:, :, p), opts{:});
      pageL = laplacianPyramid(I(:, :, p), opts{:});
      if ~same_levels(cellfun(@(g) g(:, :, p), G, 'UniformOutput', false), pageG) ...
         || ~same_levels(cellfun(@(l) l(:, :, p), L, 'UniformOutput', false), pageL)
        failures{end + 1} = sprintf('%s: page %d is not the pyramid of the page alone', name, p);
      end
    end
  end
  magnitude = max(abs(double(I(:))));
  if ~isa(J, levelClass) || ~isequal(size(J), size(I)) ...
     || max(abs(double(J(:)) - double(I(:)))) > numel(G) * eps(levelClass) * magnitude
    failures{end + 1} = sprintf('%s: the round trip does not give the image back', name);
  end
  if isinteger(I) && ~same_bits(J, double(I))
    failures{end + 1} = sprintf('%s: the round trip of an integer image is not exact', name);
  end
end
finish_checks(failures);
