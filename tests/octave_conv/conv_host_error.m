% A result larger than Octave can give memory for: the error is raised
% inside the gateway, the call ends cleanly, and the next call works.  Run
% with a capped address space.
1;
failures = {};
calls = {@() convReduce(ones(5), ones(3), 'Boundary', 'zero', 'Start', -20000, 'Stop', 20000), ...
         @() convExpand(1, ones(3), 'Boundary', 'zero', 'OutputSize', 40000, 'Start', 7, ...
                        'Stop', 7)};
for n = 1:numel(calls)
  try
    calls{n}();
    failures{end + 1} = sprintf('no error for %s', func2str(calls{n}));
  catch err
    % Octave's MEX layer raises its own error; the native build's layer
    % refuses the array and the gateway says so.
    if isempty(regexp(err.message, '^conv(Reduce|Expand): .*(allocate|cannot create)', 'once'))
      failures{end + 1} = sprintf('%s raised: %s', func2str(calls{n}), err.message);
    end
  end
end
if ~isequal(convReduce(magic(3), 1), magic(3))
  failures{end + 1} = 'the call after the error does not work';
end
finish_checks(failures);
