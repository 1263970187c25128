% A result larger than the memory the test allows: Octave's
% mxCreateDoubleMatrix raises an Octave error from inside the gateway. Like
% any error it must end the call (unwinding through the module), assign
% nothing, be caught by try/catch, and leave colDots working.
1;

failures = {};
fprintf('0x40000\n');
R = 'untouched';
try
  R = colDots(zeros(0, 40000));
  failures{end + 1} = 'a 40000x40000 result was created within the memory limit';
catch
end
if ~strcmp(R, 'untouched')
  failures{end + 1} = 'the failed call assigned a result';
end
if ~same_bits(colDots([1 2; 3 4]), [10 14; 14 20])
  failures{end + 1} = 'colDots fails after the error';
end

finish_checks(failures);
