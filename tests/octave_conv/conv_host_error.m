% A result larger than Octave can give memory for: the gateway raises its
% own error, with the same text and identifier from both builds, the call
% ends cleanly, and the next call works.  Run with a capped address space.
1;
failures = {};
calls = {
  @() convReduce(ones(5), ones(3), 'Boundary', 'zero', 'Start', -20000, 'Stop', 20000), ...
  'mexconv:convReduce:outOfMemory', 'convReduce: out of memory for the 40001x40001 result (12800640008 bytes)'
  @() convExpand(1, ones(3), 'Boundary', 'zero', 'OutputSize', 40000, 'Start', 7, 'Stop', 7), ...
  'mexconv:convExpand:outOfMemory', 'convExpand: out of memory for the 40000x40000 result (12800000000 bytes)'
};
for n = 1:rows(calls)
  [call, identifier, message] = calls{n, :};
  try
    call();
    failures{end + 1} = sprintf('no error for %s', func2str(call));
  catch err
    if ~strcmp(err.message, message) || ~strcmp(err.identifier, identifier)
      failures{end + 1} = sprintf('%s raised %s: %s', func2str(call), err.identifier, err.message);
    end
  end
end
if ~isequal(convReduce(magic(3), 1), magic(3))
  failures{end + 1} = 'the call after the error does not work';
end
finish_checks(failures);
