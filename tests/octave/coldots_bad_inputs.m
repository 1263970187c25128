% colDots called with what a user may have at hand: no input, and inputs of
% every class but double, sparse among them. Each call must end with an error
% that names colDots and says what it expects, assign nothing and print
% nothing; a complex input is accepted and contributes its real part alone.
1;

failures = {};
% Octave puts the function name before the message.
expects = 'colDots: expects a full double matrix (real or complex)';
bad = {
  'no input',  {},                        [expects ' as its input; it got none']
  'char',      {'abc'},                   [expects '; the input is of class char']
  'logical',   {logical([1 0; 1 1])},     [expects '; the input is of class logical']
  'int8',      {int8([1 2])},             [expects '; the input is of class int8']
  'uint16',    {uint16([1; 2])},          [expects '; the input is of class uint16']
  'int32',     {int32([1 2; 3 4])},       [expects '; the input is of class int32']
  'uint64',    {uint64(7)},               [expects '; the input is of class uint64']
  'single',    {single([1 2; 3 4])},      [expects '; the input is of class single']
  'cell',      {{1, 2}},                  [expects '; the input is of class cell']
  'struct',    {struct('a', 1)},          [expects '; the input is of class struct']
  'sparse',    {sparse([1 0; 0 2])},      [expects '; the input is sparse']
  'bool sparse', {sparse([true false])},  [expects '; the input is of class logical']
  '3-d',       {ones(2, 2, 2)},           [expects '; the input has 3 dimensions']
  '4-d',       {ones(1, 3, 1, 2)},        [expects '; the input has 4 dimensions']
};
for n = 1:rows(bad)
  R = 'untouched';
  try
    R = colDots(bad{n, 2}{:});
    failures{end + 1} = [bad{n, 1} ': no error'];
  catch err
    if ~strcmp(err.message, bad{n, 3})
      failures{end + 1} = [bad{n, 1} ': the error is ''' err.message ''''];
    end
  end
  if ~strcmp(R, 'untouched')
    failures{end + 1} = [bad{n, 1} ': the failed call assigned a result'];
  end
end

if ~same_bits(colDots([1 2; 3 4] + [5 -6; 7 8] * i), [10 14; 14 20])
  failures{end + 1} = 'a complex input does not give its real part''s result';
end
if ~same_bits(colDots([1 2; 3 4]), [10 14; 14 20])
  failures{end + 1} = 'colDots fails after the errors';
end

finish_checks(failures);
