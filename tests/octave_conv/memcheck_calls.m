function memcheck_calls(rounds)
% memcheck_calls  Calls convReduce, convExpand and colDots that fail, ROUNDS times over
%
% memcheck_calls(ROUNDS)
%
% Each round makes every call of the table below once, each rejected with
% an error from inside the gateway, and four calls that succeed, all with
% complex arguments (which a MEX layer converts to separate parts).  The
% failing calls cover the layer's allocations on the way to the error:
% complex arguments and texts it splits or converts, an 'Into' array of the
% wrong size far larger than the result, a grid the library refuses, a
% kernel cell whose elements it describes.  Run
% under a leak checker, a layer that failed to free what a call made would
% lose memory in proportion to ROUNDS.  Fails when a call of the table
% succeeds or a call that should succeed fails.
I = reshape(1:30, 5, 6);
K = ones(3, 3);
S = ones(3, 2);
large_into = zeros(1000, 1000);
large_complex_into = complex(zeros(300, 300), 1);
failing = {
  @() convReduce(I)
  @() convReduce({I}, K)
  @() convReduce(sparse(I), K)
  @() convReduce(I, complex(K, 1))
  @() convReduce(complex(I, I), K, 'Boundary', 'bogus')
  @() convReduce(I, K, 'Boundary', repmat('x', 1, 80))
  @() convReduce(I, ones(6, 1), 'Boundary', 'ereflect')
  @() convReduce(I, {complex([1 2], 1), 1})
  @() convExpand(S, {[1 2 1], ones(2)})
  @() convReduce(single(I), K, 'Start', [0 1], 'Boundary', 'qreflect2')
  @() convReduce(int16(I), K, 'Step', 1.5)
  @() convReduce(I, K, 'Size', 2)
  @() convReduce(I, K, 'Boundary', 'zero', 'Start', -2^29, 'Stop', 2^29)
  @() convExpand(S, K, 'Into', large_into)
  @() convExpand(complex(S, S), K, 'Into', large_complex_into)
  @() convExpand(S, K, 'Into', int8(S))
  @() convExpand(S, K, 'Step', 2^28)
  @() convExpand(S, K, 'OutputSize', -1)
  @() colDots()
  @() colDots(single(I))
  @() colDots(sparse(I))
  @() colDots(ones(2, 2, 2))
};
for round = 1:rounds
  for n = 1:numel(failing)
    failed = false;
    try
      failing{n}();
    catch
      failed = true;
    end
    if ~failed
      error('no error for: %s', func2str(failing{n}));
    end
  end
  small = convReduce(complex(I, I), K, 'Step', 2, 'Boundary', 'circular');
  convExpand(small, {[1 2 1], int8([1 1 1])}, 'Step', 2, 'Into', complex(ones(5, 6), 1), ...
             'Boundary', 'circular');
  convReduce(complex(single(cat(3, I, I)), 1), K);
  colDots(complex(I, I));
end
fprintf('%d failing calls and %d that succeed\n', rounds * numel(failing), 4 * rounds);
end
