function same = same_levels(A, B)
  % True when the cell arrays A and B hold as many levels, each of the same
  % class and the same bits (real and imaginary parts alike).
  same = numel(A) == numel(B);
  for k = 1:min(numel(A), numel(B))
    same = same && strcmp(class(A{k}), class(B{k})) && iscomplex(A{k}) == iscomplex(B{k}) ...
           && same_bits(real(A{k}), real(B{k})) && same_bits(imag(A{k}), imag(B{k}));
  end
end
