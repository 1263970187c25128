function same = same_bits(a, b)
  % True when a and b have the same size and the same bit patterns, so that
  % -0 differs from +0 (isequal treats them as equal).
  same = isequal(size(a), size(b)) ...
         && isequal(typecast(double(a(:)), 'uint64'), typecast(double(b(:)), 'uint64'));
end
