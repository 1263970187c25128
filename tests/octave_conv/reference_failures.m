function failures = reference_failures(failures, label, R, expected, exact)
  % FAILURES with what tells the result R from the reference EXPECTED
  % appended, each message starting with LABEL: a size that differs (then
  % nothing else is compared); bit patterns that differ where the logical
  % mask EXACT (of R's size) is true; a difference beyond rounding anywhere.
  if ~isequal(size(R), size(expected))
    failures{end + 1} = sprintf('%s: size %s, expected %s', label, mat2str(size(R)), ...
                                mat2str(size(expected)));
    return;
  end
  if any(exact(:)) && ~same_bits(R(exact), expected(exact))
    failures{end + 1} = sprintf('%s: differs in the bits, largest difference %g', label, ...
                                max(abs(R(exact) - expected(exact))));
  end
  if max(abs(R(:) - expected(:))) > 1e-13 * max([1; abs(expected(:))])
    failures{end + 1} = sprintf('%s: differs by %g', label, max(abs(R(:) - expected(:))));
  end
end
