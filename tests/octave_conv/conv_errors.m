% Every rejected input of convReduce and convExpand, with the identifier
% and the message it raises; all in one Octave session, which must survive
% them all.  Then a
% few inputs that look odd but are valid.
1;
I = reshape(1:30, 5, 6);
K = ones(3, 3);
S = ones(3, 2);
big = 2^30;
rejected = {
  % call                                                  identifier        message
  @() convReduce(I),                                      'notEnoughInputs', 'convReduce: needs IMAGE and KERNEL (convReduce() prints the usage)'
  @() convExpand(S),                                      'notEnoughInputs', 'convExpand: needs SMALL and KERNEL (convExpand() prints the usage)'
  @() convReduce('abcde', K),                             'badClass',       'convReduce: IMAGE must be numeric or logical (got char)'
  @() convReduce({I}, K),                                 'badClass',       'convReduce: IMAGE must be numeric or logical (got cell)'
  @() convReduce(struct('a', I), K),                      'badClass',       'convReduce: IMAGE must be numeric or logical (got struct)'
  @() convReduce(I, 'abc'),                               'badClass',       'convReduce: KERNEL must be numeric or logical (got char)'
  @() convReduce(sparse(I), K),                           'badClass',       'convReduce: IMAGE must be a full matrix, not sparse'
  @() convReduce(I, sparse(K)),                           'badClass',       'convReduce: KERNEL must be a full matrix, not sparse'
  @() convReduce(I, complex(K, 1)),                       'complexKernel',  'convReduce: KERNEL must be real, not complex (filter with its real and imaginary parts in two calls and combine the results)'
  @() convExpand(S, single(K) * 1i),                      'complexKernel',  'convExpand: KERNEL must be real, not complex (filter with its real and imaginary parts in two calls and combine the results)'
  @() convReduce(I, ones(3, 3, 2)),                       'badDimensions',  'convReduce: KERNEL must be a matrix, not an array of 3 dimensions'
  @() convExpand(int8(S), K, 'Into', int8(ones(3, 2))),   'badInto',        'convExpand: ''Into'' must be of the result''s class, double (got int8)'
  @() convExpand(S, K, 'Into', sparse(ones(6, 4))),       'badClass',       'convExpand: ''Into'' must be a full matrix, not sparse'
  @() convExpand(S, K, 'Into', single(ones(3, 2))),       'badInto',        'convExpand: ''Into'' must be of the result''s class, double (got single)'
  @() convExpand(single(S), K, 'Into', ones(3, 2)),       'badInto',        'convExpand: ''Into'' must be of the result''s class, single (got double)'
  @() convExpand(S, K, 'Into', int16(ones(3, 2))),        'badInto',        'convExpand: ''Into'' must be of the result''s class, double (got int16)'
  @() convExpand(ones(3, 2, 2), K, 'Into', ones(3, 2)),   'badInto',        'convExpand: ''Into'' is 3x2 but the result is 3x2x2'
  @() convExpand(S, K, 'Into', ones(3, 2, 2)),            'badInto',        'convExpand: ''Into'' is 3x2x2 but the result is 3x2'
  @() convReduce(zeros(0, 3), K, 'Shape', 'full'),       'empty',          'convReduce: IMAGE is 0x3, empty, but the grid has 2x5 points to compute'
  @() convReduce([], K, 'Boundary', 'circular', 'Start', 1, 'Stop', 2), 'empty', 'convReduce: IMAGE is 0x0, empty, but the grid has 2x2 points to compute'
  @() convReduce(I, zeros(0, 3)),                         'empty',          'convReduce: KERNEL must not be empty'
  @() convExpand(S, [], 'Boundary', 'circular'),          'empty',          'convExpand: KERNEL must not be empty'
  @() convReduce(I, ones(6, 1), 'Boundary', 'ereflect'),  'kernelTooLarge', 'convReduce: KERNEL (6x1) must not be larger than IMAGE (5x6) with ''Boundary'' ''ereflect''; zero, repeat, reflect1, reflect2, extend, circular and a number allow it'
  @() convExpand(S, ones(2, 5), 'Step', 2),               'kernelTooLarge', 'convExpand: KERNEL (2x5) must not be larger than the output (6x4) with ''Boundary'' ''reflect1''; zero, circular and a number allow it'
  @() convReduce(I, K, 'Step', 0),                        'badStep',        'convReduce: ''Step'' must be at least 1 (got 0)'
  @() convReduce(I, K, 'Step', [2 -1]),                   'badStep',        'convReduce: ''Step'' must be at least 1 (got -1)'
  @() convReduce(I, K, 'Step', 1.5),                      'badStep',        'convReduce: ''Step'' must hold whole numbers of magnitude at most 536870912 (got 1.5)'
  @() convReduce(I, K, 'Step', NaN),                      'badStep',        'convReduce: ''Step'' must hold whole numbers of magnitude at most 536870912 (got NaN)'
  @() convReduce(I, K, 'Stop', [Inf 6]),                  'badStop',        'convReduce: ''Stop'' must hold whole numbers of magnitude at most 536870912 (got Inf)'
  @() convReduce(I, K, 'Start', -big),                    'badStart',       'convReduce: ''Start'' must hold whole numbers of magnitude at most 536870912 (got -1073741824)'
  @() convReduce(I, K, 'Step', 2^29 + 1),                 'badStep',        'convReduce: ''Step'' must hold whole numbers of magnitude at most 536870912 (got 536870913)'
  @() convReduce(I, K, 'Step', [1 2 3]),                  'badStep',        'convReduce: ''Step'' must be [rows cols] or one scalar for both (got 3 elements)'
  @() convReduce(I, K, 'Start', []),                      'badStart',       'convReduce: ''Start'' must be [rows cols] or one scalar for both (got 0 elements)'
  @() convReduce(I, K, 'Step', int32(0)),                 'badStep',        'convReduce: ''Step'' must be at least 1 (got 0)'
  @() convReduce(I, K, 'Step', single(1.5)),              'badStep',        'convReduce: ''Step'' must hold whole numbers of magnitude at most 536870912 (got 1.5)'
  @() convExpand(S, K, 'OutputSize', true),               'badOutputSize',  'convExpand: ''OutputSize'' must be real numeric (got logical)'
  @() convReduce(I, K, 'Start', 'ab'),                    'badStart',       'convReduce: ''Start'' must be real numeric (got char)'
  @() convReduce(I, K, 'Stop', [1 2] * 1i),               'badStop',        'convReduce: ''Stop'' must be real numeric (got complex double)'
  @() convReduce(I, K, 'Start', [0 1], 'Boundary', 'qreflect2'), 'gridOutside', 'convReduce: with ''Boundary'' ''qreflect2'' the grid''s rows must lie in 1..5, inside IMAGE (they run from 0 to 5); only dont-compute, zero, repeat, reflect1, reflect2, extend, circular and a number allow positions outside'
  @() convReduce(I, K, 'Boundary', 'ereflect', 'Start', [1 2], 'Step', 5, 'Stop', [5 20]), 'gridOutside', 'convReduce: with ''Boundary'' ''ereflect'' the grid''s columns must lie in 1..6, inside IMAGE (they run from 2 to 17); only dont-compute, zero, repeat, reflect1, reflect2, extend, circular and a number allow positions outside'
  @() convExpand(S, K, 'Boundary', 'ereflect', 'OutputSize', [6 4], 'Start', [1 0], 'Stop', [6 3]), 'gridOutside', 'convExpand: with ''Boundary'' ''ereflect'' the grid''s columns must lie in 1..4, inside the output (they run from 0 to 3); only dont-compute, zero, repeat, circular and a number allow positions outside'
  @() convReduce(I, ones(1, 3), 'Boundary', 'dont-compute', 'Stop', [6 6]), 'gridOutside', 'convReduce: with a one-row KERNEL the grid''s rows must be at most 5, the rows of IMAGE (the last is 6)'
  @() convReduce(I, ones(4, 3), 'Boundary', 'qreflect2', 'Shape', 'same'), 'gridOutside', 'convReduce: with ''Boundary'' ''qreflect2'' the grid''s rows must lie in 1..5, inside IMAGE (they run from 2 to 6 (''Shape'' ''same'' with an even KERNEL centres it half a sample later than ours: put a zero row or column before KERNEL and leave ''Shape'' out instead)); only dont-compute, zero, repeat, reflect1, reflect2, extend, circular and a number allow positions outside'
  @() convReduce(I, K, 'Boundary', 'ereflect', 'Shape', 'full'), 'gridOutside', 'convReduce: with ''Boundary'' ''ereflect'' the grid''s rows must lie in 1..5, inside IMAGE (they run from 0 to 6 (set by ''Shape'' ''full'')); only dont-compute, zero, repeat, reflect1, reflect2, extend, circular and a number allow positions outside'
  @() convExpand(S, K, 'Shape', 'valid', 'Boundary', 'reflect2', 'Step', 3), 'gridOutside', 'convExpand: with ''Boundary'' ''reflect2'' the grid''s rows must lie in 1..7, inside the output (they run from 0 to 6 (set by ''Shape'' ''valid'')); only dont-compute, zero, repeat, circular and a number allow positions outside'
  @() convReduce(I, K, 'Boundary', 'bogus'),              'badBoundary',    'convReduce: unknown ''Boundary'' ''bogus''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', 'zero '),              'badBoundary',    'convReduce: unknown ''Boundary'' ''zero ''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', 'predict'),            'badBoundary',    'convReduce: unknown ''Boundary'' ''predict''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', repmat('x', 1, 80)),   'badBoundary',    'convReduce: unknown ''Boundary'' ''(a text of 80 characters)''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', [0 0]),                'badBoundary',    'convReduce: a number as ''Boundary'' must be a real scalar (the padding value)'
  @() convExpand(S, K, 'Boundary', 1i),                   'badBoundary',    'convExpand: a number as ''Boundary'' must be a real scalar (the padding value)'
  @() convReduce(I, K, 'Class', 'int8'),                  'badClass',       'convReduce: unknown ''Class'' ''int8''; valid classes are double, single, same'
  @() convExpand(S, K, 'Class', 1),                       'badOption',      'convExpand: the value of ''Class'' must be a character row vector'
  @() convReduce(I > 3, K, 'Class', 'same'),              'badClass',       'convReduce: ''Class'' ''same'' needs a numeric argument, not logical (use ''double'')'
  @() convExpand(S, K, 'Class', 'single', 'Into', ones(3, 2)), 'badInto',   'convExpand: ''Into'' must be of the result''s class, single (got double)'
  @() convExpand(int8(S), K, 'Class', 'same', 'Into', ones(3, 2)), 'badInto', 'convExpand: ''Into'' must be of the result''s class, int8 (got double)'
  % A name is compared over its whole length: a NUL anywhere in it (which
  % would end a C string) makes it unknown, shown as \0.
  @() convReduce(I, K, 'Boundary', [char(0) 'zero']),     'badBoundary',    'convReduce: unknown ''Boundary'' ''\0zero''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', ['zero' char(0) 'x']), 'badBoundary',    'convReduce: unknown ''Boundary'' ''zero\0x''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, 'Boundary', ['zero' char(0)]),     'badBoundary',    'convReduce: unknown ''Boundary'' ''zero\0''; valid boundaries are dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect, circular, replicate, symmetric and a number'
  @() convReduce(I, K, [char(0) 'Step'], 2),              'badOption',      'convReduce: unknown option ''\0Step''; valid options are Boundary, Step, Start, Stop, Shape, Mode, Class'
  @() convReduce(I, K, ['Step' char(0) 'junk'], 2),       'badOption',      'convReduce: unknown option ''Step\0junk''; valid options are Boundary, Step, Start, Stop, Shape, Mode, Class'
  @() convExpand(S, K, ['Step' char(0)], 2),              'badOption',      'convExpand: unknown option ''Step\0''; valid options are Boundary, Step, Start, Stop, Shape, Mode, OutputSize, Into, Class'
  @() convReduce(I, K, 'Shape', ['same' char(0)]),        'badShape',       'convReduce: unknown ''Shape'' ''same\0''; valid shapes are same, valid, full'
  @() convReduce(I, K, 'Mode', ['conv' char([0 200])]),   'badMode',        'convReduce: unknown ''Mode'' ''conv\0\xC8''; valid modes are correlation, convolution'
  @() convReduce(I, K, 'Boundary', {'zero'}),             'badOption',      'convReduce: the value of ''Boundary'' must be a character row vector'
  @() convReduce(I, K, 'Shape', 'middle'),                'badShape',       'convReduce: unknown ''Shape'' ''middle''; valid shapes are same, valid, full'
  @() convReduce(I, K, 'Shape', 'same', 'Start', 2),      'badShape',       'convReduce: ''Shape'' sets the grid: it cannot be given with ''Start'''
  @() convReduce(I, K, 'Stop', 4, 'Shape', 'full'),       'badShape',       'convReduce: ''Shape'' sets the grid: it cannot be given with ''Stop'''
  @() convExpand(S, K, 'Shape', 'full', 'OutputSize', 5), 'badShape',       'convExpand: ''Shape'' sets the grid: it cannot be given with ''OutputSize'''
  @() convReduce(I, K, 'Mode', 'convolve'),               'badMode',        'convReduce: unknown ''Mode'' ''convolve''; valid modes are correlation, convolution'
  @() convExpand(S, K, 'Mode', 'same'),                   'badMode',        'convExpand: unknown ''Mode'' ''same''; valid modes are correlation, convolution'
  @() convReduce(I, K, 'Size', 2),                        'badOption',      'convReduce: unknown option ''Size''; valid options are Boundary, Step, Start, Stop, Shape, Mode, Class'
  @() convReduce(I, K, 'OutputSize', [5 6]),              'badOption',      'convReduce: unknown option ''OutputSize''; valid options are Boundary, Step, Start, Stop, Shape, Mode, Class'
  @() convExpand(S, K, 'Edge', 'zero'),                   'badOption',      'convExpand: unknown option ''Edge''; valid options are Boundary, Step, Start, Stop, Shape, Mode, OutputSize, Into, Class'
  @() convReduce(I, K, 2, 2),                             'badOption',      'convReduce: argument 3 (an option name) must be a character row vector'
  @() convReduce(I, K, 'Step', 2, ['St'; 'ep'], 2),       'badOption',      'convReduce: argument 5 (an option name) must be a character row vector'
  @() convReduce(I, K, 'Step'),                           'missingValue',   'convReduce: option ''Step'' has no value'
  @() convExpand(S, K, 'Step', 2, 'OutputSize', [6 5]),   'sizeMismatch',   'convExpand: SMALL is 3x2 but the grid (Start, Step, Stop) has 3x3 points'
  @() convExpand(S, K, 'OutputSize', [6 4]),              'sizeMismatch',   'convExpand: SMALL is 3x2 but the grid (Start, Step, Stop) has 6x4 points'
  @() convExpand(S, K, 'Into', ones(6, 4), 'OutputSize', [6 5]), 'badInto', 'convExpand: ''Into'' is 6x4 but the result is 6x5'
  @() convExpand(S, K, 'OutputSize', [6 4 1]),            'badOutputSize',  'convExpand: ''OutputSize'' must be [rows cols] or one scalar for both (got 3 elements)'
  @() convExpand(S, K, 'OutputSize', -1),                 'badOutputSize',  'convExpand: ''OutputSize'' must be at least 0 (got -1)'
  @() convExpand(S, K, 'Step', 2^28),                     'tooLarge',       'convExpand: the output would be 805306368x536870912, more than an int can count'
  @() convReduce(I, K, 'Boundary', 'zero', 'Start', -2^29, 'Stop', 2^29), 'tooLarge', 'convReduce: the grid has 1073741825 x 1073741825 points, more than an int can count'
};
failures = {};
for n = 1:rows(rejected)
  [call, mnemonic, message] = rejected{n, :};
  call_text = func2str(call);
  identifier = sprintf('mexconv:%s:%s', call_text(5:14), mnemonic);
  try
    call();
    failures{end + 1} = sprintf('no error for: %s', func2str(call));
  catch err
    if ~strcmp(err.message, message)
      failures{end + 1} = sprintf('%s\n  raised:   %s\n  expected: %s', func2str(call), ...
                                  err.message, message);
    end
    if ~strcmp(err.identifier, identifier)
      failures{end + 1} = sprintf('%s: identifier %s, expected %s', func2str(call), ...
                                  err.identifier, identifier);
    end
  end
end

% Two outputs are one too many.
try
  [a, b] = convReduce(I, K);
  failures{end + 1} = 'no error for two outputs';
catch err
  if ~strcmp(err.message, 'convReduce: returns one output, not 2')
    failures{end + 1} = sprintf('two outputs: %s', err.message);
  end
end

% Valid although unusual: names and treatments in any case, a scalar for
% both axes, an empty grid, a kernel larger than the image when circular.
R = convReduce(I, K, 'bOuNdArY', 'ZERO', 'STEP', 2);
if ~same_bits(R, convReduce(I, K, 'Boundary', 'zero', 'Step', [2 2]))
  failures{end + 1} = 'option names or the treatment name depend on their case';
end
if ~isequal(size(convReduce(I, K, 'Start', [4 1], 'Stop', [3 6])), [0 6])
  failures{end + 1} = 'an empty grid does not give an empty result';
end
for b = {'circular', 'zero', 'repeat', 'reflect1', 'reflect2', 'extend', 3}
  if ~isequal(size(convReduce(I, ones(7, 9), 'Boundary', b{1})), [5 6])
    failures{end + 1} = sprintf('%s refuses a kernel larger than the image', num2str(b{1}));
  end
end
if ~isequal(convExpand(zeros(0, 2), K, 'OutputSize', [6 4], 'Start', [7 1], 'Step', 2), zeros(6, 4))
  failures{end + 1} = 'an empty grid does not leave the output as it is';
end
% 'ereflect' rescales an edge kernel to the norm of the kernel it came
% from: taps that cancel at the edge leave no norm (NaN there), an all-zero
% kernel none anywhere.
R = convReduce(magic(5), [1 0 -1], 'Boundary', 'ereflect');
if ~all(all(isnan(R(:, [1 5])))) || any(any(isnan(R(:, 2:4))))
  failures{end + 1} = 'ereflect with [1 0 -1] is not NaN on the edge columns alone';
end
if ~all(all(isnan(convReduce(magic(5), zeros(3), 'Boundary', 'ereflect'))))
  failures{end + 1} = 'ereflect with an all-zero kernel is not NaN everywhere';
end
% Empty results are empty arrays of the class and size filter2 and conv2
% give: an empty image, a 'valid' kernel larger than the signal, an empty
% grid or output, under any treatment.
empty_results = {
  @() convReduce([], K),                                         zeros(0, 0)
  @() convReduce(zeros(0, 3, 2), K),                             zeros(0, 3, 2)
  @() convReduce(zeros(0, 3), K, 'Boundary', 'circular'),        zeros(0, 3)
  @() convReduce(single(zeros(4, 0)), K, 'Shape', 'same'),       single(zeros(4, 0))
  @() convReduce(I, ones(7, 9), 'Boundary', 'zero', 'Shape', 'valid'), filter2(ones(7, 9), I, 'valid')
  @() convReduce(I, ones(7, 2), 'Shape', 'valid', 'Class', 'single'), single(filter2(ones(7, 2), I, 'valid'))
  @() convReduce(int8(I), K, 'Class', 'same', 'Start', [4 1], 'Stop', [3 6]), int8(zeros(0, 6))
  @() convExpand(S, K, 'Shape', 'valid', 'Boundary', 'zero'),    conv2(S, K, 'valid')
  @() convExpand(S, ones(4, 1), 'Shape', 'valid', 'Boundary', 'reflect2'), conv2(S, ones(4, 1), 'valid')
  @() convExpand(zeros(0, 2), K, 'OutputSize', [0 2]),           zeros(0, 2)
  @() convExpand(zeros(3, 0), 1, 'Shape', 'full'),               zeros(3, 0)
  @() convExpand(zeros(3, 0), 1, 'Shape', 'same'),               zeros(3, 0)
  @() convExpand(zeros(0, 2), K, 'Shape', 'valid'),              zeros(0, 0)
  @() convExpand(zeros(3, 0), K, 'Shape', 'full'),               zeros(5, 2)
  @() convExpand(single(zeros(0, 4)), K, 'Boundary', 'circular', 'OutputSize', [0 4]), single(zeros(0, 4))
};
for n = 1:rows(empty_results)
  [call, expected] = empty_results{n, :};
  R = call();
  if ~isequal(size(R), size(expected)) || ~strcmp(class(R), class(expected))
    failures{end + 1} = sprintf('%s: %s %s, expected %s %s', func2str(call), class(R), ...
                                mat2str(size(R)), class(expected), mat2str(size(expected)));
  end
end
% The boundary names of imfilter and padarray are the same treatments.
for alias = {'symmetric', 'reflect2'; 'replicate', 'repeat'; 0, 'zero'; int8(0), 'zero'}.'
  if ~same_bits(convReduce(I, K, 'Boundary', alias{1}), convReduce(I, K, 'Boundary', alias{2}))
    failures{end + 1} = sprintf('''Boundary'' %s is not %s', num2str(alias{1}), alias{2});
  end
end
finish_checks(failures);
