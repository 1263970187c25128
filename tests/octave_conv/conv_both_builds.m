% The Octave-native build and the MEX module side by side in one session:
% convReduceMex and convExpandMex are the packaged MEX modules under other
% names (their gateways do not depend on the name they are called by), and
% every call of the table must give the same class, size and bits through
% both.  The arguments cover what the native layer handles itself: every
% class, complex values (split into parts and joined again), pages, a range
% and a diagonal matrix (which Octave keeps in forms of their own), scalars,
% results left unset and filled with zeros, small and large, and kernels
% given as a cell of two vectors (whose elements the native layer
% describes when the gateway asks for them).
1;
rand('seed', 5);
I = rand(37, 29) - 0.5;
S = rand(8, 6) - 0.5;
K = rand(5, 3) - 0.5;
P = rand(11, 9, 3);
L = rand(1030, 1030); % results past 8 MiB, which the native layer creates apart
calls = {
  % function     arguments
  'Reduce',      {I, K}
  'Reduce',      {I, K, 'Step', 2, 'Boundary', 'zero'}
  'Reduce',      {I, K, 'Step', [3 2], 'Boundary', 'circular', 'Start', [-4 7]}
  'Reduce',      {I, K, 'Boundary', 'dont-compute'}
  'Reduce',      {single(I), K}
  'Reduce',      {int16(I * 1000), K}
  'Reduce',      {uint8(I > 0), single(K)}
  'Reduce',      {I > 0, K}
  'Reduce',      {complex(I, fliplr(I)), K, 'Step', 2}
  'Reduce',      {complex(single(I), 1), K}
  'Reduce',      {P, K, 'Step', 2}
  'Reduce',      {1:40, [1 2 1] / 4}
  'Reduce',      {eye(9), K}
  'Reduce',      {7, 2}
  'Reduce',      {I, {K(:, 1), K(1, :)}, 'Step', 2}
  'Reduce',      {int8(I * 100), {int16([1 2 1]), single([1; -1])}, 'Boundary', 'circular'}
  'Expand',      {S, K, 'Step', 2}
  'Expand',      {S, K, 'Step', 2, 'Boundary', 'circular'}
  'Expand',      {S, K, 'Step', 2, 'Into', rand(16, 12)}
  'Expand',      {single(S), K, 'Step', [2 3]}
  'Expand',      {complex(S, fliplr(S)), K, 'Step', 2}
  'Expand',      {S, K, 'Step', 2, 'Into', complex(rand(16, 12), 1)}
  'Expand',      {rand(4, 3, 2), K, 'Step', 3}
  'Expand',      {S, {1:4, [2 1 2]}, 'Step', 2, 'Into', rand(16, 12)}
  'Reduce',      {L, K}
  'Expand',      {L(1:515, 1:515), K, 'Step', 2}
  'Expand',      {L(1:515, 1:515), K, 'Step', 2, 'Into', L}
};
% Same class, size, complexity and bit patterns of both parts.
function same = same_result(a, b)
  same = strcmp(class(a), class(b)) && iscomplex(a) == iscomplex(b) ...
         && same_bits(real(a), real(b)) && same_bits(imag(a), imag(b));
end

failures = {};
for n = 1:rows(calls)
  native = feval(['conv' calls{n, 1}], calls{n, 2}{:});
  module = feval(['conv' calls{n, 1} 'Mex'], calls{n, 2}{:});
  if ~same_result(native, module)
    failures{end + 1} = sprintf('call %d (conv%s): the builds differ', n, calls{n, 1});
  end
end
% An error ends the call in both, with the same text after the name.
for name = {'convReduce', 'convReduceMex'}
  try
    feval(name{1}, I, K, 'Step', 0);
    failures{end + 1} = sprintf('%s: no error for Step 0', name{1});
  catch err
    if isempty(strfind(err.message, [name{1} ': ''Step'' must be at least 1 (got 0)']))
      failures{end + 1} = sprintf('%s raised: %s', name{1}, err.message);
    end
  end
end
finish_checks(failures);
