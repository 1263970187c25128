function R = coldots_reference(A)
  % The column inner products written as a plain sequential loop: every sum
  % starts at +0 and adds one rounded product at a time, rows in order.
  [len, width] = size(A);
  R = zeros(width);
  for i = 1:width
    for k = i:width
      s = 0;
      for l = 1:len
        s = s + A(l, i) * A(l, k);
      end
      R(k, i) = s;
      R(i, k) = s;
    end
  end
end
