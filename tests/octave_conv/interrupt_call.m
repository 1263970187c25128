function interrupt_call(call)
% interrupt_call  Makes a call that runs far longer than the test waits
%
% interrupt_call(CALL) prints 'calling' and makes the call CALL names;
% interrupt-call sends Octave SIGINT during it.  As the call unwinds, a
% cleanup prints 'unwound at T' (T from time()); 'finished' is printed
% only if the call returned.
%   'bands'    convReduce of 10 pages of 1024 x 1024 with a 63 x 63 kernel:
%              bands of output rows
%   'outputs'  convReduce with a 3000 x 3000 kernel on a 3000 x 3000 grid
%              (8e13 multiply-adds): pieces of one output row
%   'pages'    convExpand of 40 pages of 256 x 256 samples with a 63 x 63
%              kernel, step 2: whole pages
done = onCleanup(@() fprintf('unwound at %.6f\n', time()));
switch call
  case 'bands'
    image = ones(1024, 1024, 10);
    fprintf('calling\n');
    fflush(stdout);
    R = convReduce(image, ones(63));
  case 'outputs'
    fprintf('calling\n');
    fflush(stdout);
    R = convReduce(1, ones(3000), 'Boundary', 'circular', 'Stop', [3000 3000]);
  case 'pages'
    small = ones(256, 256, 40);
    fprintf('calling\n');
    fflush(stdout);
    R = convExpand(small, ones(63), 'Step', 2);
end
fprintf('finished %d\n', numel(R));
end
